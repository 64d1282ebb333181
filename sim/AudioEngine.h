#pragma once

#include <windows.h>
#include <audioclient.h>

#include "sim/Bytes.h"
#include "sim/Device.h"

namespace sim {

struct MixFormat {
  // As a WAVEFORMATEX with its extension.
  Bytes ToBytes() const;

  WORD channels = 2;
  DWORD sampleRate = 48000;
  WORD bits = 32;
  bool isFloat = true;
  bool extensible = true;
};

// A sine in one channel. The default is silence.
struct Tone {
  double frequency = 0;  // Hz
  double amplitude = 0;
  double phase = 0;  // radians, at the engine's first frame
};

// The shared-mode engine of an endpoint. It gives the endpoint audio clients, which must not outlive it.
// Time does not pass here: each started loopback stream finds all packets that were ever played waiting
// for it, in 32-bit floats. Play and capture belong to one thread; a render stream may run on another.
class AudioEngine {
 public:
  struct Packet {
    UINT32 frames;
    DWORD flags;
    std::vector<float> samples;
  };

  // What a client did with the latest stream of one kind.
  struct StreamRecord {
    DWORD flags = 0;
    REFERENCE_TIME duration = 0;
    Bytes format;
    std::atomic<bool> running = false;  // started and not stopped; releasing a stream does not count
  };

  static constexpr REFERENCE_TIME kDefaultPeriod = 100'000;  // 10 ms

  AudioEngine(Device& endpoint, FaultPlan& faultPlan, MixFormat mixFormat = {});
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // Plays one tone for each channel, from channel 0 on, continuing in time where the last packet ended.
  // A packet flagged as silent holds the tones all the same, since its content means nothing.
  void Play(const std::vector<Tone>& tones, int packetCount, UINT32 packetFrames = 480, DWORD flags = 0);

  FaultPlan& faults;
  const MixFormat format;
  std::vector<Packet> packets;

  // So many of the coming IAudioCaptureClient::GetBuffer calls give no packet and return `refusal`.
  long refusedBuffers = 0;
  HRESULT refusal = AUDCLNT_E_BUFFER_ERROR;

  StreamRecord loopback;
  StreamRecord render;
  Bytes rendered;
  // Called on the thread that starts a render stream.
  std::function<void()> onRenderStart;
  // Called at each call into one of its audio clients or capture clients, their releases included.
  std::function<void()> onClientCall;

 private:
  uint64_t framesPlayed_ = 0;
};

}  // namespace sim
