#pragma once

#include "com/CKVLAPOSystem.h"
#include "com/HeadsetDetection.h"
#include "model/KVLAPOConfigurationFile.h"
#include "model/KVLAPOModeSelector.h"

// One endpoint that carries the enhancement: its description, its configuration and its current mode.
class CKVLCOMEndpointInfo : public IKVLEndpointInfo5 {
 public:
  using Interfaces = InterfaceMap<IKVLEndpointInfo, IKVLEndpointInfo2, IKVLEndpointInfo3, IKVLEndpointInfo4,
                                  IKVLEndpointInfo5>;

  static ComPtr<CKVLCOMEndpointInfo> CreateInstanceFor(CKVLAPOSystem& system);
  // Loads the record's configuration file with the plain or the DSP modes.
  KVLAPOConfigurationFile::LoadResult ApplyEndpoint(const KVLAPOEndpointInfo& record,
                                                    KVLAPOEndpointConfig kind);

  const CKVLAPOSystem& GetSystem() const { return *owner_.Get(); }
  const KVLAPOEndpointInfo& GetRecord() const { return record_; }
  // SetConfig reloads it, so children copy what they need.
  const KVLAPOConfigurationFile& GetConfiguration() const { return configuration_; }
  bool IsDemoMode() const;

  STDMETHODIMP get_FriendlyName(BSTR* name) override;
  STDMETHODIMP get_ConfigFile(BSTR* path) override;
  STDMETHODIMP get_RegistryPath(BSTR* path) override;
  STDMETHODIMP GetOpModeEnumerator(IKVLAPOOpModeEnumerator** enumerator) override;
  STDMETHODIMP SetDefault() override;
  STDMETHODIMP put_OpMode(IKVLOperatingMode* mode) override;
  STDMETHODIMP get_OpMode(IKVLOperatingMode** mode) override;
  STDMETHODIMP GetConfig(KVLAPOEndpointConfig* kind) override;
  STDMETHODIMP SetConfig(KVLAPOEndpointConfig kind) override;
  STDMETHODIMP GetQCDSPInterface(IKVLAPOQCDSP** dsp) override;
  STDMETHODIMP get_config_enum(IKVLAPOConfigEnumerator** enumerator) override;
  STDMETHODIMP get_AnalysisData(IAnalysisData** analysis) override;
  STDMETHODIMP get_EndpointProp(QMXAPOEndpointProperty property, ULONG* value) override;
  STDMETHODIMP get_HeadsetConnected(LONG* connected) override;
  STDMETHODIMP GetIntelInterface(IQMXAPOIntelDSP** dsp) override;

 private:
  ComPtr<CKVLAPOSystem> owner_;
  KVLAPOEndpointInfo record_;
  KVLAPOModeSelector selector_;
  KVLAPOConfigurationFile configuration_;
  HeadsetDetection headset_;
};
