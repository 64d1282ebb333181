/*
 * Supplies the audio that clients find on an endpoint. The constructor hooks the engine into the
 * device, so that each activation of IAudioClient makes a new client bound to this engine. Play
 * appends synthesised packets to the list that capture clients read, and ToBytes gives the mix
 * format in the layout that clients receive and send back.
 */
#include "sim/AudioEngine.h"

#include <cmath>
#include <numbers>

#include "sim/AudioClient.h"
#include "sim/Machine.h"

namespace sim {
namespace {

// Follows every packet, so that a client that reads too far shows it in its results.
constexpr float kBeyondThePacket = 1e6f;

}  // namespace

Bytes MixFormat::ToBytes() const {
  // Stereo at 32 bits gives 2 * 32 / 8 = 8 bytes a frame, and at 48000 Hz 384000 bytes a second.
  const WORD frameBytes = channels * bits / 8;
  Bytes bytes;
  Write<WORD>(bytes, 0, extensible ? 0xFFFE : isFloat ? 3 : 1);
  Write<WORD>(bytes, 2, channels);
  Write<DWORD>(bytes, 4, sampleRate);
  Write<DWORD>(bytes, 8, sampleRate * frameBytes);
  Write<WORD>(bytes, 12, frameBytes);
  Write<WORD>(bytes, 14, bits);
  Write<WORD>(bytes, 16, extensible ? 22 : 0);
  if (extensible) {
    Write<WORD>(bytes, 18, bits);
    // Sets one speaker bit for each channel from the lowest up: 2 channels give 3, 6 channels give
    // 0x3F.
    Write<DWORD>(bytes, 20, (1u << channels) - 1);
    Write(bytes, 24,
          ParseGuid(isFloat ? L"{00000003-0000-0010-8000-00AA00389B71}"
                            : L"{00000001-0000-0010-8000-00AA00389B71}"));
  }
  return bytes;
}

AudioEngine::AudioEngine(Device& endpoint, FaultPlan& faultPlan, MixFormat mixFormat)
    : faults(faultPlan), format(mixFormat) {
  endpoint.OnActivate(__uuidof(IAudioClient), [this](void** object) {
    return Make<AudioClient>(*this)->QueryInterface(__uuidof(IAudioClient), object);
  });
}

void AudioEngine::Play(const std::vector<Tone>& tones, int packetCount, UINT32 packetFrames, DWORD flags) {
  for (int count = 0; count < packetCount; ++count) {
    std::vector<float> samples;
    for (UINT32 frame = 0; frame < packetFrames; ++frame) {
      // The frame counter runs on across packets and calls, so a tone has no jump in phase where
      // packets meet.
      const double radiansPerHertz = 2 * std::numbers::pi * framesPlayed_++ / format.sampleRate;
      for (size_t channel = 0; channel < format.channels; ++channel) {
        const Tone tone = channel < tones.size() ? tones[channel] : Tone{};
        samples.push_back(tone.amplitude * std::sin(tone.frequency * radiansPerHertz + tone.phase));
      }
    }
    // This sample is not counted in the packet's frames: 480 stereo frames come with 961 floats.
    samples.push_back(kBeyondThePacket);
    packets.push_back({packetFrames, flags, std::move(samples)});
  }
}

}  // namespace sim
