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
  --Module::locks;
  return --references_;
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
