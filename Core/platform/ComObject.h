#pragma once

#include <atomic>

#include "platform/ComBoundary.h"
#include "platform/ComPtr.h"
#include "platform/Module.h"

// The interfaces that a class answers QueryInterface for, besides IUnknown. Each COM class names
// its own as `using Interfaces = InterfaceMap<...>`.
template <class... Interface>
struct InterfaceMap {
  template <class Class>
  static IUnknown* Find(Class* object, REFIID iid) {
    IUnknown* found = nullptr;
    ((iid == __uuidof(Interface) && (found = static_cast<Interface*>(object))) || ...);
    return found;
  }
};

// Completes a COM class with IUnknown: an interlocked reference count, the module lock and
// aggregation. A class may declare `HRESULT FinalConstruct()` for work that can fail its creation,
// and `void FinalRelease()` for work that must come before its members are destroyed; neither that nor
// the destructor runs for a release while the process exits.
template <class Class>
class ComObject final : ModuleLock, public Class {
 public:
  // Throws when the object cannot be made.
  static ComPtr<Class> Create() {
    // The reference that creation gave passes to the result.
    ComPtr<Class> object;
    *object.GetAddressOf() = &static_cast<Inner*>(CreateInner(nullptr).Detach())->object;
    return object;
  }

  // What a class object does.
  static HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    if (outer && iid != __uuidof(IUnknown)) return CLASS_E_NOAGGREGATION;
    return CreateInner(outer)->QueryInterface(iid, object);
  }

  STDMETHODIMP QueryInterface(REFIID iid, void** object) override {
    return controlling_->QueryInterface(iid, object);
  }
  STDMETHODIMP_(ULONG) AddRef() override { return controlling_->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return controlling_->Release(); }

 private:
  // The IUnknown that never delegates: the object's identity, or what an aggregate holds it by.
  struct Inner final : IUnknown {
    explicit Inner(ComObject& owner) : object(owner) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** result) override {
      if (!result) return E_POINTER;
      IUnknown* found = iid == __uuidof(IUnknown) ? this : Class::Interfaces::Find(&object, iid);
      *result = found;
      if (!found) return E_NOINTERFACE;
      found->AddRef();
      return S_OK;
    }

    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }

    // Once the process is ending, the last release destroys nothing: the exit may have ended a thread
    // halfway through changing the object, and the objects of other DLLs that it holds may be gone. The
    // object and all that it holds are left to the process.
    STDMETHODIMP_(ULONG) Release() override {
      const ULONG left = --references;
      if (left == 0 && !Module::ProcessIsEnding()) delete &object;
      return left;
    }

    ComObject& object;
    std::atomic<ULONG> references = 1;
  };

  explicit ComObject(IUnknown* outer) : inner_(*this), controlling_(outer ? outer : &inner_) {}

  ~ComObject() {
    if constexpr (requires { this->FinalRelease(); }) this->FinalRelease();
  }

  static ComPtr<IUnknown> CreateInner(IUnknown* outer) {
    auto* object = new ComObject(outer);
    ComPtr<IUnknown> inner;
    *inner.GetAddressOf() = &object->inner_;
    if constexpr (requires { object->FinalConstruct(); }) ThrowIfFailed(object->FinalConstruct());
    return inner;
  }

  Inner inner_;
  IUnknown* controlling_;
};
