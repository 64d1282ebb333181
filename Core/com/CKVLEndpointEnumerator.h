#pragma once

#include "com/CKVLAPOSystem.h"
#include "model/KVLAPOEndpointInfo.h"

// A snapshot of the endpoints whose configuration file loads.
class CKVLEndpointEnumerator : public IKVLEndpointEnumerator {
 public:
  using Interfaces = InterfaceMap<IKVLEndpointEnumerator>;

  static ComPtr<CKVLEndpointEnumerator> CreateInstanceFor(CKVLAPOSystem& system);

  STDMETHODIMP Next(IKVLEndpointInfo** endpoint) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP GetEndpointFromDevice(BSTR deviceId, IKVLEndpointInfo** endpoint) override;

 protected:
  HRESULT FinalConstruct();

 private:
  const KVLAPOEndpointInfo* FindEndpointByDeviceId(const wchar_t* deviceId) const;
  HRESULT MakeEndpointInfo(const KVLAPOEndpointInfo& record, IKVLEndpointInfo** endpoint);

  ComPtr<CKVLAPOSystem> owner_;
  std::vector<KVLAPOEndpointInfo> endpoints_;
  size_t cursor_ = 0;
};
