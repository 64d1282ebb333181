#pragma once

#include <unknwn.h>

#include <atomic>

// The class object of one creatable class. It lives as long as the module; the references that
// clients hold to it count as module locks, and its own count is of those references alone.
class ClassFactory final : public IClassFactory {
 public:
  using Creator = HRESULT (*)(IUnknown* outer, REFIID iid, void** object);

  explicit constexpr ClassFactory(Creator creator) : creator_(creator) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  STDMETHODIMP LockServer(BOOL lock) override;

 private:
  Creator creator_;
  std::atomic<ULONG> references_ = 0;
};
