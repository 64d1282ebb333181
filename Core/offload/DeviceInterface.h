#pragma once

#include "platform/UniqueResource.h"

// Opens, for reading and writing, the first present device of an interface class that lets itself be
// opened. Empty when there is none.
UniqueHandle OpenDeviceInterface(const GUID& interfaceClass);
