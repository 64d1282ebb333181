#pragma once

#include "KVL_Ostrel_Controller.h"
#include "platform/ComPtr.h"
#include "platform/Module.h"
#include "sim/Machine.h"
#include "tests/support/Testing.h"

// A BSTR argument, zeros inside it included.
struct Bstr : UniqueBstr {
  explicit Bstr(const std::wstring& text)
      : UniqueBstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  operator BSTR() const { return get(); }
};

// The DLL as it ships, loaded afresh: its caches and channels start empty.
class ControllerDll {
 public:
  ControllerDll();

  static std::wstring Path();
  HMODULE module() const { return library_.get(); }

  // Calls an export.
  template <class... Arguments>
  HRESULT Call(const char* name, Arguments... arguments) const {
    return FindExport<HRESULT (*)(Arguments...)>(module(), name)(arguments...);
  }

  ComPtr<IClassFactory> Factory(REFCLSID clsid) const;

  template <class Interface>
  ComPtr<Interface> Create(REFCLSID clsid) const {
    ComPtr<Interface> object;
    REQUIRE(Factory(clsid)->CreateInstance(nullptr, __uuidof(Interface), &object) == S_OK);
    return object;
  }

 private:
  UniqueLibrary library_;
};

// A client of the DLL on a simulated machine. At its end every object must have been released.
struct Client {
  ~Client() { CHECK(dll.Call("DllCanUnloadNow") == S_OK); }

  // An endpoint with a configuration file of its own.
  sim::Device& AddEndpoint(const std::string& configXml);

  // Each of these starts from a new system object.
  ComPtr<IKVLEndpointEnumerator> Endpoints(const wchar_t* libraryFolder = L"");
  ComPtr<IKVLEndpointInfo5> Open(const sim::Device& device, const wchar_t* libraryFolder = L"");

  sim::Machine machine;
  ControllerDll dll;
};

// What a getter hands out; the getter must succeed.
template <class Object, class Interface, class Result>
auto Get(const ComPtr<Object>& object, HRESULT (Interface::*getter)(Result*)) {
  Result result{};
  REQUIRE((object.Get()->*getter)(&result) == S_OK);
  if constexpr (std::is_same_v<Result, BSTR>) {
    return std::wstring(UniqueBstr(result).get());
  } else if constexpr (std::is_pointer_v<Result>) {
    ComPtr<std::remove_pointer_t<Result>> owner;
    *owner.GetAddressOf() = result;
    return owner;
  } else {
    return result;
  }
}

// Another interface of the object, which it must have.
template <class Interface, class Object>
ComPtr<Interface> As(const ComPtr<Object>& object) {
  ComPtr<Interface> result;
  REQUIRE(object.As(&result) == S_OK);
  return result;
}

ComPtr<IKVLOperatingMode> CurrentMode(const ComPtr<IKVLEndpointInfo5>& endpoint);
ComPtr<IKVLAPOControlEnumerator2> ControlsOf(const ComPtr<IKVLOperatingMode>& mode,
                                             KVLAPOControlType type = kKVLAPO_Cont_Public);
ComPtr<IKVLAPOControl> FindControl(const ComPtr<IKVLOperatingMode>& mode, const std::wstring& name,
                                   KVLAPOControlType type = kKVLAPO_Cont_Public);
