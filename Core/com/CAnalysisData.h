#pragma once

#include <windows.h>
#include <audioclient.h>

#include <memory>
#include <optional>

#include "com/CKVLCOMEndpointInfo.h"
#include "com/ChannelSpectrum.h"
#include "model/AudioDevices.h"
#include "model/KVLThreadBasic.h"
#include "platform/CriticalSection.h"

// A level meter and a coarse spectrum of what an endpoint plays, both in decibels of at most 0. The
// loopback stream behind them is drained only by GetSpectralData, on the caller's thread.
class CAnalysisData : public IAnalysisData {
 public:
  using Interfaces = InterfaceMap<IAnalysisData>;

  static ComPtr<CAnalysisData> CreateInstanceFor(CKVLCOMEndpointInfo& endpoint);
  void FinalRelease();

  // The peaks of eight channels since the previous call.
  STDMETHODIMP GetPeaks(FLOAT* peaks) override;
  // Only channels 0 and 1 have a spectrum; the others read as silence.
  STDMETHODIMP GetSpectralData(USHORT channel, USHORT count, ULONG* frequencies, FLOAT* magnitudes) override;

 private:
  class PlaybackThread;

  static constexpr size_t kMaxChannels = 8;

  void Init(CKVLCOMEndpointInfo& endpoint);
  void OpenLoopback();
  void StartPlaybackThread();

  void PumpCapture();
  // False when the stream gives no packet.
  bool DrainPacket();
  const float* Silence(size_t frames);
  void Analyze(std::span<const float> samples);

  std::wstring deviceId_;
  ComPtr<CKVLCOMEndpointInfo> owner_;
  ComPtr<IAudioClient> audioClient_;
  ComPtr<IAudioCaptureClient> captureClient_;
  uint32_t sampleRate_ = UINT32_MAX;
  uint32_t channelCount_ = UINT32_MAX;
  std::unique_ptr<IKVLThreadBasicWorker> worker_;
  KVLThreadBasic thread_;
  std::vector<float> silenceBuffer_;

  CriticalSection lock_;  // guards the two below
  std::array<float, kMaxChannels> peaks_{};
  std::array<std::optional<ChannelSpectrum>, 2> spectra_;  // made once the sample rate is known
};
