#pragma once

#include <map>
#include <string>

#include "KVL_Ostrel_Controller.h"

// A mode's public controls under the names that the processing library gives them, read through the
// COM interfaces since the mode may be a client's own object. A control without a name is left out.
// Returns what asking for the enumerator returned, or a failure, with no controls, when the mode cannot
// hand over all of them: no enumerator, no control, a Next that fails, or a named control whose value
// cannot be read.
HRESULT CollectPublicControls(IKVLOperatingMode& mode, std::map<std::wstring, LONG>& controls);
