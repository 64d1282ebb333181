#pragma once

#include <windows.h>
#include <unknwn.h>

#include <atomic>
#include <string>

// What is known of the module that this code is linked into.
struct Module {
  static inline HMODULE handle = nullptr;
  // Objects, references to class objects and client locks: the DLL may go when there are none.
  static inline std::atomic<long> locks = 0;
  // Set while the process exits. Other DLLs may be gone by then, so their objects must not be called.
  static inline bool processIsEnding = false;
};

// Keeps the DLL loaded for as long as it lives.
class ModuleLock {
 public:
  ModuleLock() { ++Module::locks; }
  ~ModuleLock() { --Module::locks; }
  ModuleLock(const ModuleLock&) = delete;
  ModuleLock& operator=(const ModuleLock&) = delete;
};

// The full path of a module (null: the process's executable), however long; empty on failure.
std::wstring GetModulePath(HMODULE module);

// Keeps the module that implements a COM object loaded until the process ends.
void PinModuleOf(IUnknown& object);

// Null when the module has no such export.
template <class Function>
Function FindExport(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}
