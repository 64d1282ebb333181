#pragma once

#include <map>
#include <string>

#include "KVL_Ostrel_Controller.h"

// A mode's public controls under the names that the processing library gives them, read through the
// COM interfaces since the mode may be a client's own object. A control without a name or without a
// value is left out. Returns what asking for the enumerator returned, or a failure, with no controls, when
// the mode cannot hand over all of them: no enumerator, no control, or a Next that fails.
HRESULT CollectPublicControls(IKVLOperatingMode& mode, std::map<std::wstring, LONG>& controls);
