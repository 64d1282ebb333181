#pragma once

#include <windows.h>

#include "model/KVLProperty.h"

// One property as a registry value of its own name.

// Integers and booleans become REG_DWORD, byte vectors REG_BINARY and everything else REG_SZ.
bool WriteRegistryValue(HKEY key, const KVLProperty& property);

// Gives a long, a byte vector or a wide text (of a multi-string, the first). After a failure the
// property is as it was.
bool ReadRegistryValue(HKEY key, KVLProperty& property);
