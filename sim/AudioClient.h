#pragma once

#include "sim/AudioEngine.h"

namespace sim {

// One shared-mode stream of an engine: a loopback stream with a capture client, or a render stream with a
// render client. A call that the fault plan strikes finds the device gone.
class AudioClient : public Unknown<IAudioClient> {
 public:
  explicit AudioClient(AudioEngine& engine) : engine_(engine) {}

  STDMETHODIMP GetMixFormat(WAVEFORMATEX** format) override;
  STDMETHODIMP GetDevicePeriod(REFERENCE_TIME* usual, REFERENCE_TIME* minimum) override;
  STDMETHODIMP Initialize(AUDCLNT_SHAREMODE mode, DWORD flags, REFERENCE_TIME duration,
                          REFERENCE_TIME periodicity, const WAVEFORMATEX* format, LPCGUID session) override;
  STDMETHODIMP GetBufferSize(UINT32* frames) override;
  STDMETHODIMP GetService(REFIID iid, void** service) override;
  STDMETHODIMP Start() override;
  STDMETHODIMP Stop() override;
  STDMETHODIMP_(ULONG) Release() override;

  STDMETHODIMP GetStreamLatency(REFERENCE_TIME*) override { return E_NOTIMPL; }
  STDMETHODIMP GetCurrentPadding(UINT32*) override { return E_NOTIMPL; }
  STDMETHODIMP IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX*, WAVEFORMATEX**) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP Reset() override { return E_NOTIMPL; }
  STDMETHODIMP SetEventHandle(HANDLE) override { return E_NOTIMPL; }

 private:
  // The result of a call that needs an initialised stream, unless its own work fails.
  HRESULT StreamState();

  AudioEngine& engine_;
  AudioEngine::StreamRecord* record_ = nullptr;  // null until initialised
  UINT32 bufferFrames_ = 0;
};

}  // namespace sim
