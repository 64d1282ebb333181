#include "com/PlaybackThread.h"

#include <cstring>

#include "com/HRException.h"
#include "com/MixFormat.h"
#include "platform/ComUninitializeGuard.h"

namespace {

constexpr REFERENCE_TIME kOneSecond = 10'000'000;
constexpr DWORD kWaitStepMs = 5000;

void Require(HRESULT result) {
  if (FAILED(result)) throw HRException(result);
}

void PlaySilence(IMMDevice& device, HANDLE stopEvent) {
  ComPtr<IAudioClient> audioClient;
  FormatMemoryGuard format;
  ComPtr<IAudioRenderClient> renderClient;
  UINT32 frames = 0;
  Require(ActivateDevice(device, audioClient));
  Require(audioClient->GetMixFormat(format.put()));
  Require(audioClient->Initialize(AUDCLNT_SHAREMODE_SHARED, 0, kOneSecond, 0, format.get(), nullptr));
  Require(audioClient->GetBufferSize(&frames));
  Require(audioClient->GetService(__uuidof(IAudioRenderClient), &renderClient));

  // One buffer is enough: a started stream keeps the endpoint running after it has run dry. A buffer of
  // no frames, as at 0 Hz, comes as a null pointer and has nothing to fill.
  if (frames > 0) {
    BYTE* buffer = nullptr;
    Require(renderClient->GetBuffer(frames, &buffer));
    std::memset(buffer, 0, size_t{format->nBlockAlign} * frames);
    renderClient->ReleaseBuffer(frames, 0);
  }
  audioClient->Start();
  while (WaitForSingleObject(stopEvent, kWaitStepMs) == WAIT_TIMEOUT) continue;
}

}  // namespace

bool CAnalysisData::PlaybackThread::Run(KVLThreadBasic&, HANDLE stopEvent) {
  const ComUninitializeGuard apartment(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  try {
    if (device_) PlaySilence(*device_.Get(), stopEvent);
  } catch (const HRException&) {
    // The analysis still works whenever another program plays.
  }
  return true;
}
