// Where the switches and the levels of BrwSuiteBlock lie, by the names of their controls.
#pragma once

#include <windows.h>
#include <wtypes.h>

#include <cstdint>

namespace QMXAPOIntelDSP_Utils {

// The byte offset of a 32-bit switch or of a 16-bit level; -1 for any other name.
int32_t FindEnableOffset(BSTR name);
int32_t FindLevelOffset(BSTR name);

}  // namespace QMXAPOIntelDSP_Utils
