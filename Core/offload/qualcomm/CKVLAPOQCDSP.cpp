#include "offload/qualcomm/CKVLAPOQCDSP.h"

#include <algorithm>
#include <numeric>

#include "offload/PublicControls.h"
#include "offload/qualcomm/QCProof.h"

namespace {

constexpr wchar_t kProcessEnable[] = L"TOVIMAR-Process Enable";
constexpr wchar_t kMainTech[] = L"TOVIMAR-Main Tech";
constexpr wchar_t kHpfEnable[] = L"TOVIMAR-HPF Enable";
constexpr wchar_t kPeqEnable[] = L"TOVIMAR-Link PEQ Enable";
constexpr wchar_t kHardLimiterEnable[] = L"TOVIMAR-Hard Limiter Enable";
constexpr wchar_t kBassEnable[] = L"TOVIMAR-KDHD Enable";

constexpr int32_t kMainTechZelmahdx = 1;
constexpr int32_t kMainTechQnhp = 4;

_KVLTovimarDeviceType ReadFormFactor(IMMDevice* device) {
  // PKEY_AudioEndpoint_FormFactor, which MinGW's libraries do not define.
  constexpr PROPERTYKEY kFormFactor = {
      {0x1DA5D803, 0xD492, 0x4EDD, {0x8C, 0x23, 0xE0, 0xC0, 0xFF, 0xEE, 0x7F, 0x0E}}, 0};
  ComPtr<IPropertyStore> store;
  UniquePropVariant value;
  if (!device || FAILED(device->OpenPropertyStore(STGM_READ, &store)) ||
      FAILED(store->GetValue(kFormFactor, &value))) {
    return KVL_TOVIMAR_RESERVED;
  }
  return value.vt == VT_UI4 && value.ulVal == Headphones ? KVL_TOVIMAR_HEADSET : KVL_TOVIMAR_SPEAKER;
}

}  // namespace

ComPtr<CKVLAPOQCDSP> CKVLAPOQCDSP::CreateForEndpoint(CKVLCOMEndpointInfo& endpoint) {
  const auto dsp = ComObject<CKVLAPOQCDSP>::Create();
  ThrowIfFailed(dsp->Init(endpoint));
  return dsp;
}

HRESULT CKVLAPOQCDSP::Init(CKVLCOMEndpointInfo& endpoint) {
  owner_ = &endpoint;
  controls_.values.clear();
  HRESULT status = E_FAIL;
  channel_.emplace(status);
  if (FAILED(status)) return E_NOTIMPL;
  demo_ = endpoint.IsDemoMode();
  formFactor_ = ReadFormFactor(endpoint.GetRecord().device.Get());
  return S_OK;
}

STDMETHODIMP CKVLAPOQCDSP::WriteControls(IKVLOperatingMode* mode) {
  if (!mode) return E_POINTER;
  return ComBoundary([&] {
    ThrowIfFailed(CollectPublicControls(*mode, controls_.values));
    flags_ = 0;
    return controls_.values.empty() ? E_FAIL : SendControls();
  });
}

STDMETHODIMP CKVLAPOQCDSP::get_EndpointFormFactor(_KVLTovimarDeviceType* type) {
  if (!type) return E_POINTER;
  *type = formFactor_;
  return S_OK;
}

STDMETHODIMP CKVLAPOQCDSP::put_EndpointFormFactor(_KVLTovimarDeviceType type) {
  if (!IsBelow(type, KVL_TOVIMAR_DEVICE_COUNT)) return E_INVALIDARG;
  formFactor_ = type;
  return S_OK;
}

HRESULT CKVLAPOQCDSP::SendControls() {
  // In the order of sending. A feature goes out, on or off, when the mode has its trigger control.
  static constexpr std::pair<const wchar_t*, HRESULT (CKVLAPOQCDSP::*)()> kFeatures[] = {
      {kMainTech, &CKVLAPOQCDSP::WriteZELMAHDXControls},
      {kMainTech, &CKVLAPOQCDSP::WriteQNHPControls},
      {kHpfEnable, &CKVLAPOQCDSP::WriteHpfControls},
      {kHardLimiterEnable, &CKVLAPOQCDSP::WriteHardLimiterControls},
      {kPeqEnable, &CKVLAPOQCDSP::WritePeqControls},
  };

  BuildPermutationTable(proofTable_, kQCProofSeed);
  QCControlMessage message;
  if (!demo_) {
    std::ranges::transform(kQCProofIndexes, message.proof.begin(), [&](uint8_t index) {
      return QCControlMessage::ProofPair{index, proofTable_[index]};
    });
  }

  if (controls_.IsOn(kProcessEnable)) flags_ |= QCControlMessage::kProcess;
  // One feature's failure does not keep the others from the DSP.
  bool complete = true;
  for (const auto& [trigger, write] : kFeatures) {
    if (HasControl(trigger) && FAILED((this->*write)())) complete = false;
  }

  message.flags = flags_;
  const HRESULT result = Send(message);
  return FAILED(result) || complete ? result : E_FAIL;
}

void CKVLAPOQCDSP::BuildPermutationTable(ProofTable& table, uint32_t seed) {
  // The values that are not taken yet stay in ascending order behind those that are.
  std::iota(table.begin(), table.end(), uint8_t{0});
  uint32_t state = seed;
  for (auto position = table.begin(); position != table.end(); ++position) {
    const auto chosen = position + state % (table.end() - position);
    std::rotate(position, chosen, chosen + 1);
    state = ScrambleQCProofState(state);
  }
}

HRESULT CKVLAPOQCDSP::WriteZELMAHDXControls() {
  return SendWithSpeakerModels(BuildZelmahdxMessage(controls_), QCControlMessage::kZelmahdx,
                               controls_.Signed(kMainTech) == kMainTechZelmahdx);
}

HRESULT CKVLAPOQCDSP::WriteQNHPControls() {
  return SendWithSpeakerModels(BuildQnhpMessage(controls_), QCControlMessage::kQnhp,
                               controls_.Signed(kMainTech) == kMainTechQnhp);
}

HRESULT CKVLAPOQCDSP::WriteHpfControls() {
  return SendFilter(BuildHpfMessage(controls_), QCControlMessage::kHpf, controls_.IsOn(kHpfEnable));
}

HRESULT CKVLAPOQCDSP::WritePeqControls() {
  return SendFilter(BuildPeqMessage(controls_), QCControlMessage::kPeq, controls_.IsOn(kPeqEnable));
}

HRESULT CKVLAPOQCDSP::WriteHardLimiterControls() {
  return SendFeature(BuildHardLimiterMessage(controls_), QCControlMessage::kHardLimiter,
                     controls_.IsOn(kHardLimiterEnable));
}

template <class Message>
HRESULT CKVLAPOQCDSP::SendFilter(const QCFilterMessage<Message>& filter, QCControlMessage::Flag flag,
                                 bool enabled) {
  // A running filter whose coefficients are zeros would mute the DSP.
  if (enabled && !filter.designed) return E_FAIL;
  return SendFeature(filter.message, flag, enabled);
}

template <class Message>
HRESULT CKVLAPOQCDSP::SendWithSpeakerModels(const QCFilterMessage<Message>& feature,
                                            QCControlMessage::Flag flag, bool enabled) {
  // The models travel with the technology's other settings, so they go out in any case. Only a message that
  // is switched on is used, and a bass enhancement that is on would play nothing through its models.
  const HRESULT result = SendFeature(feature.message, flag, enabled);
  return enabled && controls_.IsOn(kBassEnable) && !feature.designed ? E_FAIL : result;
}

template <class Message>
HRESULT CKVLAPOQCDSP::SendFeature(const Message& message, QCControlMessage::Flag flag, bool enabled) {
  if (enabled) flags_ |= flag;
  return Send(message);
}

template <class Message>
HRESULT CKVLAPOQCDSP::Send(const Message& message) const {
  static_assert(std::has_unique_object_representations_v<Message>, "padding would go out unset");
  if (!channel_) return E_FAIL;
  return channel_->SendParameter(Message::kId, formFactor_, std::as_bytes(std::span(&message, 1)));
}
