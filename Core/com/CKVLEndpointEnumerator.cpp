#include "com/CKVLEndpointEnumerator.h"

#include "com/CKVLCOMEndpointInfo.h"
#include "model/KVLAPOEndpointTools.h"

ComPtr<CKVLEndpointEnumerator> CKVLEndpointEnumerator::CreateInstanceFor(CKVLAPOSystem& system) {
  const auto enumerator = ComObject<CKVLEndpointEnumerator>::Create();
  enumerator->owner_ = &system;
  return enumerator;
}

HRESULT CKVLEndpointEnumerator::FinalConstruct() {
  KVLAPOEndpointTools().EnumerateEndpoints(endpoints_);
  std::erase_if(endpoints_, [](const KVLAPOEndpointInfo& record) {
    return record.configFilePath.empty() ||
           KVLAPOConfigurationFile().Load(record.configFilePath, kKVLAPO_EPCfg_None, APOLocation::PreBlue) !=
               KVLAPOConfigurationFile::kLoaded;
  });
  return S_OK;
}

STDMETHODIMP CKVLEndpointEnumerator::Next(IKVLEndpointInfo** endpoint) {
  if (!endpoint) return E_POINTER;
  *endpoint = nullptr;
  if (cursor_ == endpoints_.size()) return S_FALSE;
  return ComBoundary([&] { return MakeEndpointInfo(endpoints_[cursor_++], endpoint); });
}

STDMETHODIMP CKVLEndpointEnumerator::Reset() {
  cursor_ = 0;
  return S_OK;
}

STDMETHODIMP CKVLEndpointEnumerator::GetEndpointFromDevice(BSTR deviceId, IKVLEndpointInfo** endpoint) {
  if (!deviceId || !endpoint) return E_POINTER;
  *endpoint = nullptr;
  return ComBoundary([&] {
    const KVLAPOEndpointInfo* record = FindEndpointByDeviceId(deviceId);
    return record ? MakeEndpointInfo(*record, endpoint) : E_INVALIDARG;
  });
}

const KVLAPOEndpointInfo* CKVLEndpointEnumerator::FindEndpointByDeviceId(const wchar_t* deviceId) const {
  for (const KVLAPOEndpointInfo& record : endpoints_) {
    if (EqualsIgnoringCase(GetDeviceId(*record.device.Get()), deviceId)) return &record;
  }
  return nullptr;
}

HRESULT CKVLEndpointEnumerator::MakeEndpointInfo(const KVLAPOEndpointInfo& record,
                                                 IKVLEndpointInfo** endpoint) {
  const auto object = CKVLCOMEndpointInfo::CreateInstanceFor(*owner_.Get());
  if (object->ApplyEndpoint(record, kKVLAPO_EPCfg_None) != KVLAPOConfigurationFile::kLoaded) return E_FAIL;
  return object.CopyTo(endpoint);
}
