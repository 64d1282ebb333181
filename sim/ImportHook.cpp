#include "sim/ImportHook.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace sim {
namespace {

template <class Part>
Part* At(HMODULE module, size_t offset) {
  return reinterpret_cast<Part*>(reinterpret_cast<char*>(module) + offset);
}

}  // namespace

void** ImportHook::FindSlot(HMODULE module, const char* name) {
  const auto* headers = At<IMAGE_NT_HEADERS>(module, At<IMAGE_DOS_HEADER>(module, 0)->e_lfanew);
  const DWORD imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  for (const auto* library = At<IMAGE_IMPORT_DESCRIPTOR>(module, imports); library->Name; ++library) {
    const auto* names = At<ULONGLONG>(module, library->OriginalFirstThunk);
    for (size_t i = 0; names[i]; ++i) {
      if (!IMAGE_SNAP_BY_ORDINAL(names[i]) &&
          std::strcmp(At<char>(module, names[i] + offsetof(IMAGE_IMPORT_BY_NAME, Name)), name) == 0) {
        return At<void*>(module, library->FirstThunk) + i;
      }
    }
  }
  throw std::runtime_error(std::string("the module does not import ") + name);
}

void* ImportHook::Exchange(void* function) {
  DWORD protection = 0;
  VirtualProtect(slot_, sizeof(*slot_), PAGE_READWRITE, &protection);
  void* previous = std::exchange(*slot_, function);
  VirtualProtect(slot_, sizeof(*slot_), protection, &protection);
  return previous;
}

}  // namespace sim
