#pragma once

#include <mmdeviceapi.h>
#include <devicetopology.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "offload/intel/Transfers.h"
#include "platform/ComPtr.h"

// An open event, or null. The driver is told its value again when the channel goes, which may be long after
// the object that opened it.
using SharedEvent = std::shared_ptr<void>;

// The channel to the post-processing module of a Skylake DSP: kernel-streaming properties of the wave filter
// behind a render endpoint. When no module is found the object still exists, and every request is E_FAIL.
class QMXAPOIntelDriverInterface_SKL {
 public:
  // Searches the endpoints whose ids start with the given one, and registers the event with the module.
  QMXAPOIntelDriverInterface_SKL(HRESULT& result, SharedEvent changeEvent, std::wstring_view renderDeviceId);
  ~QMXAPOIntelDriverInterface_SKL() { UnregisterChangeEvent(); }
  QMXAPOIntelDriverInterface_SKL(const QMXAPOIntelDriverInterface_SKL&) = delete;
  QMXAPOIntelDriverInterface_SKL& operator=(const QMXAPOIntelDriverInterface_SKL&) = delete;

  // What the search saw last. False, with the outputs untouched, when it saw nothing.
  bool GetAPIVersion(uint8_t& major, uint8_t& minor) const;
  bool GetModuleInfo(ModuleInfo& info) const;

  // Each request below, the parameter blocks' too, has one HRESULT, which is at once the driver's status
  // and the outcome: what the driver returned, or E_FAIL, with nothing sent, while no wave filter is bound.
  HRESULT GetModuleInstantiated(uint8_t& instantiated);
  HRESULT GetModuleStatus(uint8_t& enabled, uint8_t setDefault);
  HRESULT SetModuleStatus(uint8_t enable, uint8_t setDefault);

  // A block shorter than the buffer fills only its start, and received, where given, takes its length. A
  // reply without data, with more than the buffer holds, or with fewer than leastBytes is E_FAIL. After any
  // failure the buffer and received are as they were.
  HRESULT GetParameterBlock(uint32_t parameterId, std::span<std::byte> buffer, uint8_t setDefault,
                            size_t leastBytes = 1, size_t* received = nullptr);
  // More than kMaxParameterBytes are not sent.
  HRESULT SetParameterBlock(uint32_t parameterId, std::span<const std::byte> data, uint8_t setDefault);

 private:
  struct Property;
  using ApiVersion = std::array<uint8_t, 5>;

  HRESULT LocateOffloadModule(std::wstring_view renderDeviceId);
  bool PinHoldsModule(IKsControl& waveFilter, uint32_t pinId);
  std::vector<std::byte> ReadModuleList(IKsControl& waveFilter);
  HRESULT Adopt(ComPtr<IKsControl> waveFilter);

  HRESULT RegisterChangeEvent();
  void UnregisterChangeEvent();

  HRESULT GetByte(const Property& property, uint8_t& out, uint8_t setDefault);
  HRESULT Send(IKsControl* waveFilter, const Property& property, std::span<std::byte> data,
               ULONG* returned = nullptr, uint32_t parameterId = 0, uint8_t setDefault = 0) const;

  SharedEvent changeEvent_;
  bool eventRegistered_ = false;
  ComPtr<IKsControl> waveFilter_;
  uint32_t pinId_ = 0;
  uint32_t moduleType_ = 0;  // SFX, MFX or EFX
  std::optional<ApiVersion> apiVersion_;
  ModuleInfo moduleInfo_;
};
