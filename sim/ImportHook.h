#pragma once

#include <windows.h>

namespace sim {

// While it lives, one module's calls to an imported function go to a replacement. The module must
// stay loaded for that long.
class ImportHook {
 public:
  template <class Function>
  ImportHook(HMODULE module, const char* name, Function* replacement) : slot_(FindSlot(module, name)) {
    original_ = Exchange(reinterpret_cast<void*>(replacement));
  }
  ~ImportHook() { Exchange(original_); }
  ImportHook(const ImportHook&) = delete;
  ImportHook& operator=(const ImportHook&) = delete;

 private:
  static void** FindSlot(HMODULE module, const char* name);
  void* Exchange(void* function);

  void** slot_;
  void* original_;
};

}  // namespace sim
