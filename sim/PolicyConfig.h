#pragma once

#include "sim/DeviceEnumerator.h"

// Nine methods that the machine does not offer stand before the one that it does.
struct ISimulatedPolicyConfig : IUnknown {
  STDMETHOD(GetMixFormat)() { return E_NOTIMPL; }
  STDMETHOD(GetDeviceFormat)() { return E_NOTIMPL; }
  STDMETHOD(SetDeviceFormat)() { return E_NOTIMPL; }
  STDMETHOD(GetProcessingPeriod)() { return E_NOTIMPL; }
  STDMETHOD(SetProcessingPeriod)() { return E_NOTIMPL; }
  STDMETHOD(GetShareMode)() { return E_NOTIMPL; }
  STDMETHOD(SetShareMode)() { return E_NOTIMPL; }
  STDMETHOD(GetPropertyValue)() { return E_NOTIMPL; }
  STDMETHOD(SetPropertyValue)() { return E_NOTIMPL; }
  STDMETHOD(SetDefaultEndpoint)(LPCWSTR id, ERole role) = 0;
};
__CRT_UUID_DECL(ISimulatedPolicyConfig, 0x568B9108, 0x44BF, 0x40B4, 0x90, 0x06, 0x86, 0xAF, 0xE5, 0xB5, 0xA6,
                0x20)

namespace sim {

// Windows' policy-configuration class, which changes the default endpoint.
class PolicyConfig : public Unknown<ISimulatedPolicyConfig> {
 public:
  explicit PolicyConfig(DeviceEnumerator& enumerator) : enumerator_(enumerator) {}

  STDMETHODIMP SetDefaultEndpoint(LPCWSTR id, ERole role) override {
    Device* device = enumerator_.Find(id);
    if (!device) return E_INVALIDARG;
    enumerator_.SetDefault(*device, role);
    return S_OK;
  }

 private:
  DeviceEnumerator& enumerator_;
};

}  // namespace sim
