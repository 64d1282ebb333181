// A DLL of a host that keeps COM objects in statics and releases them only as it is detached. Loaded
// before the controller, it is detached after it when the process exits.

#include <windows.h>
#include <unknwn.h>

#include <array>
#include <utility>

namespace {

std::array<IUnknown*, 3> held = {};
// Written as the detach's last step, so that it exists only when the releases have returned.
wchar_t marker[MAX_PATH] = {};

}  // namespace

// Keeps a reference to each object that is not null until the process exits.
extern "C" __declspec(dllexport) void HoldUntilDetach(const wchar_t* markerPath, IUnknown* first,
                                                      IUnknown* second, IUnknown* third) {
  held = {first, second, third};
  for (IUnknown* object : held) {
    if (object) object->AddRef();
  }
  lstrcpynW(marker, markerPath, MAX_PATH);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
  if (reason != DLL_PROCESS_DETACH) return TRUE;
  for (IUnknown*& object : held) {
    if (object) std::exchange(object, nullptr)->Release();
  }
  CloseHandle(CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  return TRUE;
}
