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
  // Set by our detach when the process exits.
  static inline bool detachedAtExit = false;

  // Whether the process is exiting: our detach said so, or the loader is detaching at exit, which it does
  // for a DLL that was initialised after ours before it comes to ours. Other threads have been ended by
  // then, perhaps halfway through a call of ours, and other DLLs may be gone, so a last release then
  // destroys nothing and leaves it all to the process. It takes no lock itself, so any detach may ask it.
  static bool ProcessIsEnding();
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
