#pragma once

#include "com/ClassTable.h"

// The registry entries of a class and of the type library, for the machine or for the current user.
// Registering throws HResultError.

void RegisterComClass(const ClassEntry& entry, bool perUser);
void RegisterTypeLibrary(bool perUser);

// A class that is not registered is no failure.
HRESULT UnregisterComClass(const ClassEntry& entry, bool perUser);
HRESULT UnregisterTypeLibrary(bool perUser);
