#include "com/CAnalysisData.h"

#include <algorithm>
#include <cmath>

#include "com/MixFormat.h"
#include "com/PlaybackThread.h"

namespace {

// A stream may announce a packet that it never hands over, so the drain gives up after so many tries.
constexpr int kMaxFailuresInARow = 8;
constexpr UINT32 kUsualPacketFrames = 480;

// Silence gives negative infinity.
float ToDecibels(double level) { return static_cast<float>(std::min(0.0, 20 * std::log10(level))); }

}  // namespace

ComPtr<CAnalysisData> CAnalysisData::CreateInstanceFor(CKVLCOMEndpointInfo& endpoint) {
  const auto analysis = ComObject<CAnalysisData>::Create();
  analysis->Init(endpoint);
  return analysis;
}

void CAnalysisData::Init(CKVLCOMEndpointInfo& endpoint) {
  owner_ = &endpoint;
  deviceId_ = endpoint.GetRecord().deviceId;
  OpenLoopback();
  for (auto& spectrum : spectra_) spectrum.emplace(sampleRate_);
  StartPlaybackThread();
  audioClient_->Start();
}

void CAnalysisData::FinalRelease() {
  if (audioClient_) audioClient_->Stop();
  owner_.Reset();
  // Terminating a thread inside the audio system would leave that system's locks held.
  thread_.Stop(INFINITE);
}

void CAnalysisData::OpenLoopback() {
  ComPtr<IMMDeviceEnumerator> enumerator;
  ComPtr<IMMDevice> device;
  ThrowIfFailed(CreateDeviceEnumerator(enumerator));
  ThrowIfFailed(enumerator->GetDevice(deviceId_.c_str(), &device));
  ThrowIfFailed(ActivateDevice(*device.Get(), audioClient_));

  FormatMemoryGuard format;
  ThrowIfFailed(audioClient_->GetMixFormat(format.put()));
  ChangePcmToFloat(*format.get());
  if (!IsFloat32(*format.get())) throw HResultError{AUDCLNT_E_UNSUPPORTED_FORMAT};

  REFERENCE_TIME period = 0;
  ThrowIfFailed(audioClient_->GetDevicePeriod(&period, nullptr));
  ThrowIfFailed(audioClient_->Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_LOOPBACK, period, 0,
                                         format.get(), nullptr));
  ThrowIfFailed(audioClient_->GetService(__uuidof(IAudioCaptureClient), &captureClient_));
  sampleRate_ = format->nSamplesPerSec;
  channelCount_ = format->nChannels;
}

void CAnalysisData::StartPlaybackThread() {
  worker_ = std::make_unique<PlaybackThread>(OpenMMDevice(deviceId_));
  thread_.Start(worker_.get());
}

void CAnalysisData::PumpCapture() {
  // Made ahead for a whole buffer, so that it need not grow while a packet is held.
  UINT32 bufferFrames = 0;
  audioClient_->GetBufferSize(&bufferFrames);
  Silence(std::max(bufferFrames, kUsualPacketFrames));

  int failuresInARow = 0;
  UINT32 frames = 0;
  while (failuresInARow < kMaxFailuresInARow && SUCCEEDED(captureClient_->GetNextPacketSize(&frames)) &&
         frames != 0) {
    failuresInARow = DrainPacket() ? 0 : failuresInARow + 1;
  }
}

bool CAnalysisData::DrainPacket() {
  BYTE* data = nullptr;
  UINT32 frames = 0;
  DWORD flags = 0;
  if (FAILED(captureClient_->GetBuffer(&data, &frames, &flags, nullptr, nullptr)) || frames == 0)
    return false;
  const float* samples =
      flags & AUDCLNT_BUFFERFLAGS_SILENT ? Silence(frames) : reinterpret_cast<const float*>(data);
  Analyze({samples, size_t{frames} * channelCount_});
  captureClient_->ReleaseBuffer(frames);
  return true;
}

const float* CAnalysisData::Silence(size_t frames) {
  silenceBuffer_.resize(std::max(silenceBuffer_.size(), frames * channelCount_));
  return silenceBuffer_.data();
}

void CAnalysisData::Analyze(std::span<const float> samples) {
  const std::lock_guard guard(lock_);
  for (size_t channel = 0; channel < spectra_.size(); ++channel) {
    // A mono stream feeds both spectra.
    spectra_[channel]->AddPacket(samples, channelCount_, channel < channelCount_ ? channel : 0);
  }
  for (size_t channel = 0; channel < std::min<size_t>(channelCount_, kMaxChannels); ++channel) {
    float peak = peaks_[channel];
    for (size_t at = channel; at < samples.size(); at += channelCount_) {
      peak = std::max(peak, std::abs(samples[at]));
    }
    peaks_[channel] = peak;
  }
}

STDMETHODIMP CAnalysisData::GetPeaks(FLOAT* peaks) {
  if (!peaks) return E_POINTER;
  const std::lock_guard guard(lock_);
  std::ranges::transform(std::exchange(peaks_, {}), peaks, ToDecibels);
  return S_OK;
}

STDMETHODIMP CAnalysisData::GetSpectralData(USHORT channel, USHORT count, ULONG* frequencies,
                                            FLOAT* magnitudes) {
  if (channel >= kMaxChannels) return E_INVALIDARG;
  if (count > 0 && (!frequencies || !magnitudes)) return E_POINTER;
  return ComBoundary([&] {
    PumpCapture();
    const std::lock_guard guard(lock_);
    std::span<const SpectrumPoint> points;
    if (channel < spectra_.size()) points = spectra_[channel]->Take();
    std::ranges::transform(std::span(frequencies, count), magnitudes,
                           [&](ULONG frequency) { return ToDecibels(MagnitudeNear(points, frequency)); });
    return S_OK;
  });
}
