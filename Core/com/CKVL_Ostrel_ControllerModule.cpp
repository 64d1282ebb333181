#include "com/CKVL_Ostrel_ControllerModule.h"

#include "com/Registration.h"
#include "model/Text.h"
#include "platform/ComBoundary.h"
#include "platform/Module.h"

HRESULT CKVL_Ostrel_ControllerModule::GetClassObject(REFCLSID clsid, REFIID iid, void** object) const {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (const ClassEntry& entry : GetClassTable()) {
    if (entry.factory && entry.clsid == clsid) return entry.factory->QueryInterface(iid, object);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CKVL_Ostrel_ControllerModule::CanUnloadNow() const { return Module::locks == 0 ? S_OK : S_FALSE; }

HRESULT CKVL_Ostrel_ControllerModule::RegisterServer() const {
  return ComBoundary([&] {
    for (const ClassEntry& entry : GetClassTable()) RegisterComClass(entry, perUser_);
    RegisterTypeLibrary(perUser_);
    return S_OK;
  });
}

HRESULT CKVL_Ostrel_ControllerModule::UnregisterServer() const {
  return ComBoundary([&] {
    HRESULT result = S_OK;
    const auto keepFirstFailure = [&](HRESULT step) { result = FAILED(result) ? result : step; };
    for (const ClassEntry& entry : GetClassTable()) keepFirstFailure(UnregisterComClass(entry, perUser_));
    keepFirstFailure(UnregisterTypeLibrary(perUser_));
    return result;
  });
}

HRESULT CKVL_Ostrel_ControllerModule::Install(bool install, const wchar_t* commandLine) {
  if (commandLine && EqualsIgnoringCase(commandLine, L"user")) perUser_ = true;
  if (!install) return UnregisterServer();
  const HRESULT result = RegisterServer();
  if (FAILED(result)) UnregisterServer();
  return result;
}
