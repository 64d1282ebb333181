#pragma once

#include <windows.h>
#include <wtypes.h>

#include <string>

// "HLVSND-" is an alias of the control prefix "ORVO-". Both functions replace its first occurrence,
// wherever it stands, and say whether there was one.

bool MapControlPrefix(std::string& text);

// After a replacement `text` is a new BSTR that the caller frees. The old one is not freed.
bool MapControlPrefixBstr(BSTR& text);
