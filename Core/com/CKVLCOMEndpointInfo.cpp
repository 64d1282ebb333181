#include "com/CKVLCOMEndpointInfo.h"

#include "com/CAnalysisData.h"
#include "com/CKVLAPOConfigEnumerator.h"
#include "com/CKVLAPOOpModeEnumerator.h"
#include "com/CKVLOperatingMode.h"
#include "offload/intel/CQMXAPOIntelDSP.h"
#include "offload/qualcomm/CKVLAPOQCDSP.h"
#include "platform/Registry.h"

ComPtr<CKVLCOMEndpointInfo> CKVLCOMEndpointInfo::CreateInstanceFor(CKVLAPOSystem& system) {
  const auto endpoint = ComObject<CKVLCOMEndpointInfo>::Create();
  endpoint->owner_ = &system;
  return endpoint;
}

KVLAPOConfigurationFile::LoadResult CKVLCOMEndpointInfo::ApplyEndpoint(const KVLAPOEndpointInfo& record,
                                                                       KVLAPOEndpointConfig kind) {
  record_ = record;
  if (!record_.settingsKeyPath.empty()) {
    CreateMachineKey(record_.settingsKeyPath, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY |
                                                  KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY);
  }
  if (record_.configFilePath.empty()) return KVLAPOConfigurationFile::kUnusableFile;
  const auto result = configuration_.Load(record_.configFilePath, kind, APOLocation::PreBlue);
  if (result == KVLAPOConfigurationFile::kLoaded) selector_.Open(record_, configuration_.GetDefaultKey());
  return result;
}

bool CKVLCOMEndpointInfo::IsDemoMode() const {
  const KVLQTVValue* demo = configuration_.GetProperties().Find("CONFIG-Demo");
  return demo && demo->GetValueInt() != 0;
}

STDMETHODIMP CKVLCOMEndpointInfo::get_FriendlyName(BSTR* name) {
  return CopyToBstr(record_.displayName, name);
}

STDMETHODIMP CKVLCOMEndpointInfo::get_ConfigFile(BSTR* path) {
  return CopyToBstr(record_.configFilePath, path);
}

STDMETHODIMP CKVLCOMEndpointInfo::get_RegistryPath(BSTR* path) {
  return CopyToBstr(record_.settingsKeyPath, path);
}

STDMETHODIMP CKVLCOMEndpointInfo::GetOpModeEnumerator(IKVLAPOOpModeEnumerator** enumerator) {
  if (!enumerator) return E_POINTER;
  return ComBoundary([&] { return CKVLAPOOpModeEnumerator::CreateInstanceFor(*this).CopyTo(enumerator); });
}

STDMETHODIMP CKVLCOMEndpointInfo::SetDefault() {
  return ComBoundary(
      [&] { return selector_.SetCurrentMode(configuration_.GetDefaultKey()) ? S_OK : E_FAIL; });
}

STDMETHODIMP CKVLCOMEndpointInfo::put_OpMode(IKVLOperatingMode* mode) {
  if (!mode) return E_POINTER;
  return ComBoundary([&] {
    const std::shared_ptr<const KVLAPOOperatingMode> definition = CKVLOperatingMode::FindLiveDefinition(mode);
    if (!definition) return E_FAIL;
    return selector_.SetCurrentMode(definition->GetKey()) ? S_OK : E_FAIL;
  });
}

STDMETHODIMP CKVLCOMEndpointInfo::get_OpMode(IKVLOperatingMode** mode) {
  if (!mode) return E_POINTER;
  return ComBoundary([&] {
    KVLAPOOperatingModeKey current;
    selector_.GetCurrentMode(current);
    const std::wstring name = current.GetName();
    for (const auto& definition : configuration_.GetOperatingModes()) {
      if (EqualsWideString(definition->GetKey().GetName(), name.c_str())) {
        return CKVLOperatingMode::CreateInstanceFor(*this, definition).CopyTo(mode);
      }
    }
    return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
  });
}

STDMETHODIMP CKVLCOMEndpointInfo::GetConfig(KVLAPOEndpointConfig* kind) {
  if (!kind) return E_POINTER;
  *kind = configuration_.GetEndpointConfig();
  return S_OK;
}

STDMETHODIMP CKVLCOMEndpointInfo::SetConfig(KVLAPOEndpointConfig kind) {
  if (!IsBelow(kind, kKVLAPO_EPCfg_Count)) return E_INVALIDARG;
  return ComBoundary(
      [&] { return ApplyEndpoint(record_, kind) == KVLAPOConfigurationFile::kLoaded ? S_OK : E_FAIL; });
}

STDMETHODIMP CKVLCOMEndpointInfo::GetQCDSPInterface(IKVLAPOQCDSP** dsp) {
  if (!dsp) return E_POINTER;
  *dsp = nullptr;
  return ComBoundary([&] { return CKVLAPOQCDSP::CreateForEndpoint(*this).CopyTo(dsp); });
}

STDMETHODIMP CKVLCOMEndpointInfo::get_config_enum(IKVLAPOConfigEnumerator** enumerator) {
  if (!enumerator) return E_POINTER;
  return ComBoundary([&] { return CKVLAPOConfigEnumerator::CreateInstanceFor(*this).CopyTo(enumerator); });
}

STDMETHODIMP CKVLCOMEndpointInfo::get_AnalysisData(IAnalysisData** analysis) {
  if (!analysis) return E_POINTER;
  *analysis = nullptr;
  return ComBoundary([&] { return CAnalysisData::CreateInstanceFor(*this).CopyTo(analysis); });
}

STDMETHODIMP CKVLCOMEndpointInfo::get_EndpointProp(QMXAPOEndpointProperty property, ULONG* value) {
  if (!value) return E_POINTER;
  if (!IsBelow(property, kQMXAPO_EPProp_Count)) return E_INVALIDARG;
  *value = record_.render ? 0 : 1;
  return S_OK;
}

STDMETHODIMP CKVLCOMEndpointInfo::get_HeadsetConnected(LONG* connected) {
  if (!connected) return E_POINTER;
  *connected = 0;
  return ComBoundary([&] {
    const std::optional<bool> answer = headset_.IsConnected(record_.endpointGuid);
    *connected = answer.value_or(false);
    return answer.has_value() ? S_OK : S_FALSE;
  });
}

STDMETHODIMP CKVLCOMEndpointInfo::GetIntelInterface(IQMXAPOIntelDSP** dsp) {
  if (!dsp) return E_POINTER;
  *dsp = nullptr;
  return ComBoundary([&] { return CQMXAPOIntelDSP::CreateForEndpoint(*this).CopyTo(dsp); });
}
