#include "platform/ClassFactory.h"

#include "platform/ComBoundary.h"
#include "platform/Module.h"

STDMETHODIMP ClassFactory::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid != __uuidof(IUnknown) && iid != __uuidof(IClassFactory)) return E_NOINTERFACE;
  *object = this;
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) ClassFactory::AddRef() {
  ++Module::locks;
  return ++references_;
}

STDMETHODIMP_(ULONG) ClassFactory::Release() {
  // The module's lock goes last: once it is free the host may unload the DLL, this object with it.
  const ULONG references = --references_;
  --Module::locks;
  return references;
}

STDMETHODIMP ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  return ComBoundary([&] { return creator_(outer, iid, object); });
}

STDMETHODIMP ClassFactory::LockServer(BOOL lock) {
  Module::locks += lock ? 1 : -1;
  return S_OK;
}
