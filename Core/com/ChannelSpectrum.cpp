#include "com/ChannelSpectrum.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

// A magnitude is that of the bin, over the square root of the block size, times the sample rate over 256.
constexpr double kScalePerHertz = 1.0 / 32 / 256;

double BinMagnitude(std::span<const float> transform, size_t bin) {
  const double real = transform[bin];
  // The first and the last bin have no imaginary part.
  const double imaginary = bin == 0 || bin == transform.size() / 2 ? 0 : transform[transform.size() - bin];
  return std::sqrt(real * real + imaginary * imaginary);
}

}  // namespace

double MagnitudeNear(std::span<const SpectrumPoint> points, uint32_t frequency) {
  if (points.empty()) return 0;
  const auto upper = std::ranges::lower_bound(points, frequency, {}, &SpectrumPoint::frequency);
  if (upper == points.begin()) return upper->magnitude;
  const auto lower = std::prev(upper);
  if (upper == points.end()) return lower->magnitude;
  return (frequency - lower->frequency < upper->frequency - frequency ? lower : upper)->magnitude;
}

ChannelSpectrum::ChannelSpectrum(uint32_t sampleRate) : sampleRate_(sampleRate) {
  if (GetFftHandle(fft_, fftMemory_, nullptr, nullptr, kDefaultFftKey) != 0) {
    throw std::logic_error("the default FFT size is not registered");
  }
  const uint32_t step = sampleRate / kBlockSize;
  if (step == 0) return;
  for (uint32_t frequency = step; frequency < sampleRate / 2; frequency += step) {
    points_.push_back({0, frequency});
  }
}

void ChannelSpectrum::AddPacket(std::span<const float> samples, size_t channelCount, size_t channel) {
  const bool needsPadding = queued_ + samples.size() / channelCount < kBlockSize;
  for (size_t at = channel; at < samples.size(); at += channelCount) {
    if (queued_ == kBlockSize) CompleteBlock();
    queue_[queued_++] = samples[at];
  }
  if (needsPadding || queued_ == kBlockSize) CompleteBlock();
}

void ChannelSpectrum::CompleteBlock() {
  std::fill(std::copy_n(queue_.begin(), queued_, newestBlock_.begin()), newestBlock_.end(), 0.0f);
  queued_ = 0;
  taken_ = false;
}

std::span<const SpectrumPoint> ChannelSpectrum::Take() {
  if (std::exchange(taken_, true)) return {};
  Block transform;
  ExecuteFft(*fft_, newestBlock_, transform);
  for (SpectrumPoint& point : points_) {
    // The points lie a whole number of hertz apart, so they drift away from the bins of the same index.
    const size_t nearestBin = (uint64_t{point.frequency} * kBlockSize + sampleRate_ / 2) / sampleRate_;
    point.magnitude = BinMagnitude(transform, nearestBin) * sampleRate_ * kScalePerHertz;
  }
  return points_;
}
