#pragma once

#include <atomic>
#include <map>
#include <vector>

#include "model/KVLAPOEndpointInfo.h"
#include "model/KVLThreadBasic.h"
#include "platform/CriticalSection.h"

enum KVLAPOEndpointChangeKind : int32_t {
  kKVLAPO_EPChange_Default,
  kKVLAPO_EPChange_Removed,
  kKVLAPO_EPChange_Added,
  kKVLAPO_EPChange_SysFx,
  kKVLAPO_EPChange_None,  // never reported
};

class IKVLAPOEndpointListener {
 public:
  virtual ~IKVLAPOEndpointListener() = default;
  // Called on the watcher thread. Device changes that come close together are reported as the last.
  virtual void OnEndpointChanged(KVLAPOEndpointChangeKind kind) = 0;
};

// Lists the machine's render endpoints and watches them for changes. It is not reference counted:
// its owner decides how long it lives.
class KVLAPOEndpointTools : public IMMNotificationClient, private IKVLThreadBasicWorker {
 public:
  ~KVLAPOEndpointTools() override { StopWatching(); }

  // The active endpoints whose description loads. True when there is any.
  bool EnumerateEndpoints(std::vector<KVLAPOEndpointInfo>& endpoints);
  // For the console role only.
  bool SetDefaultEndpoint(const KVLAPOEndpointInfo& endpoint);
  bool GetDefaultRenderEndpoint(KVLAPOEndpointInfo& endpoint);

  // Every listener but the first also starts, or restarts, the watcher.
  void AddListener(IKVLAPOEndpointListener* listener);
  // The listener is not called after this returns.
  void DisableListener(IKVLAPOEndpointListener* listener);
  void NotifyListeners(KVLAPOEndpointChangeKind kind);

  bool StartWatching();
  bool StopWatching();

  // IMMNotificationClient. Windows calls these on threads of its own, where they must not block.
  STDMETHODIMP QueryInterface(REFIID iid, void** object) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP OnDeviceStateChanged(LPCWSTR id, DWORD state) override;
  STDMETHODIMP OnDeviceAdded(LPCWSTR) override { return S_OK; }
  STDMETHODIMP OnDeviceRemoved(LPCWSTR) override { return S_OK; }
  STDMETHODIMP OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR id) override;
  STDMETHODIMP OnPropertyValueChanged(LPCWSTR id, const PROPERTYKEY key) override;

 private:
  bool Run(KVLThreadBasic& thread, HANDLE stopEvent) override;
  void SignalDeviceChange(KVLAPOEndpointChangeKind kind);

  CriticalSection listenerLock_;
  std::map<IKVLAPOEndpointListener*, bool> listeners_;  // true: active
  UniqueHandle deviceChanged_;
  UniqueHandle systemEffectsChanged_;
  std::atomic<KVLAPOEndpointChangeKind> pendingKind_ = kKVLAPO_EPChange_None;
  KVLThreadBasic watcher_;
};
