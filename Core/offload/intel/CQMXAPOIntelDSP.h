#pragma once

#include "com/CKVLCOMEndpointInfo.h"
#include "offload/intel/skylake/QMXAPOIntelDriverInterface_SKL.h"

enum class IntelDspKind : uint32_t { Broadwell, Skylake, None };

// Pushes settings to an Intel audio DSP. The two channels belong to the process and have no lock: binding
// one object rebinds all others of its kind, and their calls must not overlap.
class CQMXAPOIntelDSP : public IQMXAPOIntelDSP4 {
 public:
  using Interfaces = InterfaceMap<IQMXAPOIntelDSP, IQMXAPOIntelDSP2, IQMXAPOIntelDSP3, IQMXAPOIntelDSP4>;

  // An object on the endpoint's Skylake channel. Throws E_FAIL when it has none.
  static ComPtr<CQMXAPOIntelDSP> CreateForEndpoint(CKVLCOMEndpointInfo& endpoint);

  // Binds the Broadwell channel, or else the Skylake channel of the default endpoint. S_FALSE for neither.
  HRESULT FinalConstruct();

  STDMETHODIMP GetAPIVersion(BYTE* major, BYTE* minor) override;
  STDMETHODIMP GetModuleInfo(BSTR* name, BSTR* version) override;
  STDMETHODIMP ProcessConfigFile(BSTR path, BSTR* errorText, LONG setDefault) override;
  STDMETHODIMP WriteControls(IKVLOperatingMode* mode, BSTR techName, LONG setDefault) override;
  STDMETHODIMP put_APOEnable(LONG enable, LONG setDefault) override;
  STDMETHODIMP get_Property(BSTR name, LONG setDefault, VARIANT* value) override;
  STDMETHODIMP put_Property(BSTR name, LONG setDefault, VARIANT value) override;
  STDMETHODIMP SetPEQ(QMXChannel channel, SAFEARRAY* gainsInDb, SAFEARRAY* q, SAFEARRAY* frequencies,
                      LONG setDefault) override;
  STDMETHODIMP put_dspDeviceId(LPWSTR deviceId) override;
  STDMETHODIMP get_ApoVersion(BSTR* version) override;

 private:
  // Where both have a name, the first wins.
  static KVLQTVValueMap MergeControlMaps(KVLQTVValueMap first, const KVLQTVValueMap& second);
  static HRESULT ReportModuleStatus(uint8_t& enabled);

  HRESULT BindSkylakeDriver(std::wstring_view deviceId);
  void CopyModeControls(const KVLQTVValueMap& values);
  HRESULT SetControlParams(const KVLQTVValueMap& values, bool setDefault);
  HRESULT WriteTechnology(std::wstring_view techName, const KVLQTVValueMap& values, bool setDefault);
  void SignalChange() const;

  IntelDspKind kind_ = IntelDspKind::None;
  ComPtr<CKVLCOMEndpointInfo> endpoint_;
  // What has been written, for the properties whose field depends on several controls.
  KVLQTVValueList controls_;
  SharedEvent changeEvent_;
};
