// The DLL's entry points.

#include <objbase.h>

#include "com/CKVL_Ostrel_ControllerModule.h"
#include "platform/Module.h"

namespace {

constinit CKVL_Ostrel_ControllerModule server;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
  if (reason == DLL_PROCESS_ATTACH) Module::handle = instance;
  if (reason == DLL_PROCESS_DETACH) Module::detachedAtExit = reserved != nullptr;
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return server.GetClassObject(clsid, iid, object);
}

STDAPI DllCanUnloadNow() { return server.CanUnloadNow(); }

STDAPI DllRegisterServer() { return server.RegisterServer(); }

STDAPI DllUnregisterServer() { return server.UnregisterServer(); }

STDAPI DllInstall(BOOL install, const wchar_t* commandLine) { return server.Install(install, commandLine); }
