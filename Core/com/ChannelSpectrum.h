#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "dspmath/Fft.h"

struct SpectrumPoint {
  double magnitude;
  uint32_t frequency;  // Hz
};

// The magnitude of the point nearest to a frequency, the upper one on a tie; 0 without points.
double MagnitudeNear(std::span<const SpectrumPoint> points, uint32_t frequency);

// The coarse spectrum of one channel of a stream. It allocates only when it is made.
class ChannelSpectrum {
 public:
  explicit ChannelSpectrum(uint32_t sampleRate);
  ChannelSpectrum(const ChannelSpectrum&) = delete;
  ChannelSpectrum& operator=(const ChannelSpectrum&) = delete;

  // Queues one channel of a packet of interleaved frames. Every packet gives a new spectrum: one that
  // completes no block is padded with zeros until it does.
  void AddPacket(std::span<const float> samples, size_t channelCount, size_t channel);

  // The newest spectrum by rising frequency, valid until the next call. Each is handed out once: the
  // result is empty until another packet has come.
  std::span<const SpectrumPoint> Take();

 private:
  static constexpr size_t kBlockSize = kDefaultFftKey.size;
  using Block = std::array<float, kBlockSize>;

  void CompleteBlock();

  const uint32_t sampleRate_;
  std::array<std::byte, kFftHandleBytes> fftMemory_;
  FftHandle* fft_ = nullptr;
  Block queue_{};
  size_t queued_ = kBlockSize;  // the stream begins with a block of zeros
  // Nobody can see an older block, so only this one is transformed, and only when it is asked for.
  Block newestBlock_{};
  bool taken_ = true;
  std::vector<SpectrumPoint> points_;
};
