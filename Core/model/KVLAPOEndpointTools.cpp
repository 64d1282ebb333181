#include "model/KVLAPOEndpointTools.h"

#include "model/PolicyConfig.h"
#include "platform/ComUninitializeGuard.h"

namespace {

constexpr PROPERTYKEY kSystemEffectsSwitch = {
    {0x1DA5D803, 0xD492, 0x4EDD, {0x8C, 0x23, 0xE0, 0xC0, 0xFF, 0xEE, 0x7F, 0x0E}}, 5};

struct KVLAPOEndpointDevice {
  ComPtr<IMMDevice> device;
  bool render;
  bool active;
};

// As far as the devices can be asked.
std::vector<KVLAPOEndpointDevice> ListRenderDevices() {
  std::vector<KVLAPOEndpointDevice> devices;
  ComPtr<IMMDeviceEnumerator> enumerator;
  ComPtr<IMMDeviceCollection> collection;
  UINT count = 0;
  if (FAILED(CreateDeviceEnumerator(enumerator)) ||
      FAILED(enumerator->EnumAudioEndpoints(eRender, DEVICE_STATEMASK_ALL, &collection)) ||
      FAILED(collection->GetCount(&count))) {
    return devices;
  }
  for (UINT index = 0; index < count; ++index) {
    ComPtr<IMMDevice> device;
    DWORD state = 0;
    if (FAILED(collection->Item(index, &device)) || FAILED(device->GetState(&state))) break;
    devices.push_back({device, true, state == DEVICE_STATE_ACTIVE});
  }
  return devices;
}

}  // namespace

bool KVLAPOEndpointTools::EnumerateEndpoints(std::vector<KVLAPOEndpointInfo>& endpoints) {
  endpoints.clear();
  for (const KVLAPOEndpointDevice& listed : ListRenderDevices()) {
    KVLAPOEndpointInfo endpoint;
    if (listed.active && endpoint.Attach(listed.device, listed.render)) endpoints.push_back(endpoint);
  }
  return !endpoints.empty();
}

bool KVLAPOEndpointTools::SetDefaultEndpoint(const KVLAPOEndpointInfo& endpoint) {
  ComPtr<IPolicyConfig> policy;
  return SUCCEEDED(
             CoCreateInstance(kPolicyConfigClass, nullptr, CLSCTX_ALL, kPolicyConfigInterface, &policy)) &&
         SUCCEEDED(policy->SetDefaultEndpoint(endpoint.deviceId.c_str(), eConsole));
}

bool KVLAPOEndpointTools::GetDefaultRenderEndpoint(KVLAPOEndpointInfo& endpoint) {
  ComPtr<IMMDeviceEnumerator> enumerator;
  ComPtr<IMMDevice> device;
  return SUCCEEDED(CreateDeviceEnumerator(enumerator)) &&
         SUCCEEDED(enumerator->GetDefaultAudioEndpoint(eRender, eMultimedia, &device)) &&
         endpoint.Attach(device, /*isRender=*/true);
}

void KVLAPOEndpointTools::AddListener(IKVLAPOEndpointListener* listener) {
  // The restart waits for the watcher, which needs the lock and cannot wait for itself.
  std::unique_lock guard(listenerLock_);
  if (!listeners_.empty() && !watcher_.IsCurrentThread()) {
    guard.unlock();
    StartWatching();
    guard.lock();
  }
  listeners_[listener] = true;
}

void KVLAPOEndpointTools::DisableListener(IKVLAPOEndpointListener* listener) {
  const std::lock_guard guard(listenerLock_);
  listeners_[listener] = false;
}

void KVLAPOEndpointTools::NotifyListeners(KVLAPOEndpointChangeKind kind) {
  const std::lock_guard guard(listenerLock_);
  for (const auto& [listener, active] : listeners_) {
    if (listener && active) listener->OnEndpointChanged(kind);
  }
}

bool KVLAPOEndpointTools::StartWatching() {
  StopWatching();
  for (UniqueHandle* event : {&deviceChanged_, &systemEffectsChanged_}) {
    if (!*event) event->reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  }
  ComPtr<IMMDeviceEnumerator> enumerator;
  return deviceChanged_ && systemEffectsChanged_ && SUCCEEDED(CreateDeviceEnumerator(enumerator)) &&
         SUCCEEDED(enumerator->RegisterEndpointNotificationCallback(this)) && watcher_.Start(this);
}

bool KVLAPOEndpointTools::StopWatching() {
  watcher_.Stop();
  ComPtr<IMMDeviceEnumerator> enumerator;
  return SUCCEEDED(CreateDeviceEnumerator(enumerator)) &&
         SUCCEEDED(enumerator->UnregisterEndpointNotificationCallback(this));
}

bool KVLAPOEndpointTools::Run(KVLThreadBasic&, HANDLE stopEvent) {
  const HANDLE events[] = {stopEvent, deviceChanged_.get(), systemEffectsChanged_.get()};
  for (;;) {
    switch (WaitForMultipleObjects(std::size(events), events, FALSE, INFINITE)) {
      case WAIT_OBJECT_0 + 1:
        if (const KVLAPOEndpointChangeKind kind = pendingKind_; kind < kKVLAPO_EPChange_None)
          NotifyListeners(kind);
        break;
      case WAIT_OBJECT_0 + 2:
        NotifyListeners(kKVLAPO_EPChange_SysFx);
        break;
      default:  // told to stop, or a failure that every further wait would meet at once
        return true;
    }
  }
}

void KVLAPOEndpointTools::SignalDeviceChange(KVLAPOEndpointChangeKind kind) {
  pendingKind_ = kind;
  SetEvent(deviceChanged_.get());
}

STDMETHODIMP KVLAPOEndpointTools::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_NOINTERFACE;
  const bool known = iid == __uuidof(IUnknown) || iid == __uuidof(IMMNotificationClient);
  *object = known ? static_cast<IMMNotificationClient*>(this) : nullptr;
  return known ? S_OK : E_NOINTERFACE;
}

STDMETHODIMP KVLAPOEndpointTools::OnDeviceStateChanged(LPCWSTR, DWORD state) {
  const ComUninitializeGuard com(CoInitialize(nullptr));
  if (state == DEVICE_STATE_ACTIVE) {
    SignalDeviceChange(kKVLAPO_EPChange_Added);
  } else if (state == DEVICE_STATE_DISABLED || state == DEVICE_STATE_NOTPRESENT ||
             state == DEVICE_STATE_UNPLUGGED) {
    SignalDeviceChange(kKVLAPO_EPChange_Removed);
  }
  return S_OK;
}

STDMETHODIMP KVLAPOEndpointTools::OnDefaultDeviceChanged(EDataFlow, ERole, LPCWSTR) {
  SignalDeviceChange(kKVLAPO_EPChange_Default);
  return S_OK;
}

STDMETHODIMP KVLAPOEndpointTools::OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY key) {
  if (key.fmtid == kSystemEffectsSwitch.fmtid && key.pid == kSystemEffectsSwitch.pid) {
    SetEvent(systemEffectsChanged_.get());
  }
  return S_OK;
}
