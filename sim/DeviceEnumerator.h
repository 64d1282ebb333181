#pragma once

#include <set>

#include "sim/Device.h"

namespace sim {

// The machine's audio devices, as MMDeviceEnumerator shows them.
class DeviceEnumerator : public Unknown<IMMDeviceEnumerator> {
 public:
  explicit DeviceEnumerator(FaultPlan& faults) : faults_(faults) {}

  // These three tell the registered notification clients.
  void SetState(Device& device, DWORD state);
  void SetDefault(Device& device, ERole role);
  void ChangeProperty(const Device& device, const PROPERTYKEY& key);

  Device* Find(const std::wstring& id) const;

  std::vector<ComPtr<Device>> devices;
  Device* defaultRender[ERole_enum_count] = {};
  std::set<IMMNotificationClient*> clients;

  STDMETHODIMP EnumAudioEndpoints(EDataFlow flow, DWORD stateMask, IMMDeviceCollection** result) override;
  STDMETHODIMP GetDefaultAudioEndpoint(EDataFlow flow, ERole role, IMMDevice** result) override;
  STDMETHODIMP GetDevice(LPCWSTR id, IMMDevice** result) override;
  STDMETHODIMP RegisterEndpointNotificationCallback(IMMNotificationClient* client) override;
  STDMETHODIMP UnregisterEndpointNotificationCallback(IMMNotificationClient* client) override;

 private:
  FaultPlan& faults_;
};

}  // namespace sim
