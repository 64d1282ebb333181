#pragma once

#include <optional>

#include "com/CKVLCOMEndpointInfo.h"
#include "offload/qualcomm/KVLAPOQCDriverInterface.h"
#include "offload/qualcomm/QCFeatures.h"

// Pushes operating modes to the Qualcomm DSP behind one endpoint. An object that a client creates by
// itself has no endpoint and no channel, so its writes fail.
class CKVLAPOQCDSP : public IKVLAPOQCDSP {
 public:
  using Interfaces = InterfaceMap<IKVLAPOQCDSP>;

  // Throws E_NOTIMPL on a machine without the driver.
  static ComPtr<CKVLAPOQCDSP> CreateForEndpoint(CKVLCOMEndpointInfo& endpoint);

  STDMETHODIMP WriteControls(IKVLOperatingMode* mode) override;
  STDMETHODIMP get_EndpointFormFactor(_KVLTovimarDeviceType* type) override;
  STDMETHODIMP put_EndpointFormFactor(_KVLTovimarDeviceType type) override;

 private:
  using ProofTable = std::array<uint8_t, 256>;

  static void BuildPermutationTable(ProofTable& table, uint32_t seed);

  HRESULT Init(CKVLCOMEndpointInfo& endpoint);
  bool HasControl(const std::wstring& name) const { return controls_.values.contains(name); }
  HRESULT SendControls();

  // Each sends one feature's message, and sets its flag when the feature is on.
  HRESULT WriteZELMAHDXControls();
  HRESULT WriteQNHPControls();
  HRESULT WriteHpfControls();
  HRESULT WritePeqControls();
  HRESULT WriteHardLimiterControls();

  template <class Message>
  HRESULT SendFilter(const QCFilterMessage<Message>& filter, QCControlMessage::Flag flag, bool enabled);
  template <class Message>
  HRESULT SendWithSpeakerModels(const QCFilterMessage<Message>& feature, QCControlMessage::Flag flag,
                                bool enabled);
  template <class Message>
  HRESULT SendFeature(const Message& message, QCControlMessage::Flag flag, bool enabled);
  template <class Message>
  HRESULT Send(const Message& message) const;

  ComPtr<CKVLCOMEndpointInfo> owner_;
  std::optional<KVLAPOQCDriverInterface> channel_;
  QCControlMap controls_;
  uint8_t flags_ = 0;
  ProofTable proofTable_ = {};
  _KVLTovimarDeviceType formFactor_ = KVL_TOVIMAR_RESERVED;
  bool demo_ = true;  // the proof pairs go out as zeros
};
