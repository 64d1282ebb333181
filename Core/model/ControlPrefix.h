#pragma once

#include <windows.h>
#include <wtypes.h>

#include <string>

#include "platform/UniqueResource.h"

// "HLVSND-" is an alias of the control prefix "ORVO-". Both functions replace its first occurrence,
// wherever it stands.

// True when there was one.
bool MapControlPrefix(std::string& text);

// The whole of `text`, zeros included, as a new BSTR with the alias replaced; null when it holds none.
UniqueBstr MapControlPrefixBstr(BSTR text);
