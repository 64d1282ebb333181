#pragma once

#include <windows.h>
#include <wrl/client.h>

#include <atomic>
#include <utility>

namespace sim {

using Microsoft::WRL::ComPtr;

// The references that anybody holds to any simulated object. A leak shows as a difference.
inline std::atomic<long> liveReferences = 0;

// IUnknown for a simulated object with the given interfaces. Such objects are made with Make.
template <class First, class... Others>
class Unknown : public First, public Others... {
 public:
  virtual ~Unknown() = default;

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    *object = iid == __uuidof(IUnknown) || iid == __uuidof(First) ? static_cast<First*>(this) : nullptr;
    ((*object = iid == __uuidof(Others) ? static_cast<Others*>(this) : *object), ...);
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

  STDMETHODIMP_(ULONG) AddRef() override {
    ++liveReferences;
    return ++references_;
  }

  STDMETHODIMP_(ULONG) Release() override {
    --liveReferences;
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> references_ = 0;
};

template <class Object, class... Arguments>
ComPtr<Object> Make(Arguments&&... arguments) {
  return new Object(std::forward<Arguments>(arguments)...);
}

// Fills an out-parameter with a counted reference.
template <class Object, class Interface>
HRESULT HandOut(Object* object, Interface** result) {
  *result = object;
  object->AddRef();
  return S_OK;
}

}  // namespace sim
