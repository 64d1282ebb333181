// A DLL of a host that keeps COM objects in statics and releases them only as it is detached. When the
// process exits, it is detached after the controller if it was loaded first, and before it if loaded later.

#include <windows.h>
#include <unknwn.h>

#include <array>
#include <utility>

namespace {

std::array<IUnknown*, 4> held = {};
// Written as the detach's last step, so that it exists only when the releases have returned.
wchar_t marker[MAX_PATH] = {};

}  // namespace

// Keeps a reference to each object that is not null until the process exits.
extern "C" __declspec(dllexport) void HoldUntilDetach(const wchar_t* markerPath, IUnknown* first,
                                                      IUnknown* second, IUnknown* third, IUnknown* fourth) {
  held = {first, second, third, fourth};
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
