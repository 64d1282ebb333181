#include "platform/Module.h"

#include <cstring>

namespace {

using ShutdownQuery = BOOLEAN(NTAPI*)();

// Found as the module loads, as the loader's lock may be held by whoever asks later; null where ntdll
// lacks it. ntdll stays until the process has gone, and a plain pointer outlives our static destructors.
const ShutdownQuery loaderDetachesAtExit =
    FindExport<ShutdownQuery>(GetModuleHandleW(L"ntdll.dll"), "RtlDllShutdownInProgress");

}  // namespace

bool Module::ProcessIsEnding() { return detachedAtExit || (loaderDetachesAtExit && loaderDetachesAtExit()); }

std::wstring GetModulePath(HMODULE module) {
  for (std::wstring path(MAX_PATH, L'\0');; path.resize(2 * path.size())) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) return path.substr(0, length);
  }
}

void PinModuleOf(IUnknown& object) {
  const wchar_t* methodTable = nullptr;
  std::memcpy(&methodTable, static_cast<void*>(&object), sizeof(methodTable));
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN, methodTable,
                     &module);
}
