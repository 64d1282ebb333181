#include "sim/DeviceEnumerator.h"

namespace sim {
namespace {

constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070490);

class DeviceCollection : public Unknown<IMMDeviceCollection> {
 public:
  DeviceCollection(std::vector<Device*> devices, FaultPlan& faults)
      : devices_(std::move(devices)), faults_(faults) {}

  STDMETHODIMP GetCount(UINT* count) override {
    if (faults_.Fails()) return E_FAIL;
    *count = devices_.size();
    return S_OK;
  }

  STDMETHODIMP Item(UINT index, IMMDevice** result) override {
    if (faults_.Fails()) return E_FAIL;
    return index < devices_.size() ? HandOut(devices_[index], result) : E_INVALIDARG;
  }

 private:
  std::vector<Device*> devices_;
  FaultPlan& faults_;
};

}  // namespace

void DeviceEnumerator::SetState(Device& device, DWORD state) {
  device.state = state;
  for (auto* client : clients) client->OnDeviceStateChanged(device.id.c_str(), state);
}

void DeviceEnumerator::SetDefault(Device& device, ERole role) {
  defaultRender[role] = &device;
  for (auto* client : clients) client->OnDefaultDeviceChanged(eRender, role, device.id.c_str());
}

void DeviceEnumerator::ChangeProperty(const Device& device, const PROPERTYKEY& key) {
  for (auto* client : clients) client->OnPropertyValueChanged(device.id.c_str(), key);
}

Device* DeviceEnumerator::Find(const std::wstring& id) const {
  for (const auto& device : devices) {
    if (device->id == id) return device.Get();
  }
  return nullptr;
}

STDMETHODIMP DeviceEnumerator::EnumAudioEndpoints(EDataFlow flow, DWORD stateMask,
                                                  IMMDeviceCollection** result) {
  if (faults_.Fails()) return E_FAIL;
  std::vector<Device*> matching;
  for (const auto& device : devices) {
    if (device->flow && (flow == eAll || device->flow == flow) && (device->state & stateMask)) {
      matching.push_back(device.Get());
    }
  }
  return Make<DeviceCollection>(matching, faults_).CopyTo(result);
}

STDMETHODIMP DeviceEnumerator::GetDefaultAudioEndpoint(EDataFlow flow, ERole role, IMMDevice** result) {
  if (faults_.Fails()) return E_FAIL;
  return flow == eRender && defaultRender[role] ? HandOut(defaultRender[role], result) : kNotFound;
}

STDMETHODIMP DeviceEnumerator::GetDevice(LPCWSTR id, IMMDevice** result) {
  if (faults_.Fails()) return E_FAIL;
  Device* device = Find(id);
  return device ? HandOut(device, result) : kNotFound;
}

STDMETHODIMP DeviceEnumerator::RegisterEndpointNotificationCallback(IMMNotificationClient* client) {
  if (faults_.Fails()) return E_FAIL;
  clients.insert(client);
  return S_OK;
}

STDMETHODIMP DeviceEnumerator::UnregisterEndpointNotificationCallback(IMMNotificationClient* client) {
  return clients.erase(client) ? S_OK : kNotFound;
}

}  // namespace sim
