#include "offload/intel/skylake/FilterPresets.h"

namespace {

struct PresetShape {
  bool filterEnable;
  int32_t iirOrder;
  int32_t firOrder;
  int32_t hpfHertz;  // 0 for none
};

constexpr int32_t kHpfOrder = 6;
constexpr int32_t kNoFir = FilterDescriptor::kNoFir;

// In the order of FilterPreset.
constexpr PresetShape kPresets[] = {
    {false, 8, 56, 0},     // Default
    {true, 6, kNoFir, 0},  // IirOnly
    {true, 8, 56, 0},      // IirFir
    {true, 2, 49, 0},      // Fir50
    {true, 2, 256, 0},     // Fir257
    {false, 0, 0, 100},    // HpfA
    {false, 0, 0, 200},    // HpfB
};

// Zeros, but for a shift and a 1.0 at the start of every stride: each section's b0, or the first tap, and at
// the end the gain.
Coefficients PassThrough(size_t words, size_t stride) {
  constexpr int32_t kShift = 2, kOne = 1 << 30;
  Coefficients filter(words);
  for (size_t start = 0; start < words; start += stride) {
    filter[start] = kShift;
    filter[start + 1] = kOne;
  }
  return filter;
}

}  // namespace

FilterDescriptor GetFilterTableDescriptor(FilterPreset preset, uint32_t rateInKHz) {
  const PresetShape& shape = kPresets[static_cast<size_t>(preset)];
  FilterDescriptor descriptor;
  descriptor.filterEnable = shape.filterEnable;
  for (FilterDescriptor::Channel& channel : descriptor.channels) {
    channel.iirOrder = shape.iirOrder;
    channel.firOrder = shape.firOrder;
    channel.iir = PassThrough(channel.IirWords(), kSectionWords);
    channel.fir = PassThrough(channel.FirWords(), channel.FirWords() - 2);
  }
  if (shape.hpfHertz != 0) {
    const int32_t sampleRate = rateInKHz == 32 ? 32000 : rateInKHz == 44 ? 44100 : 48000;
    descriptor.hpfEnable = true;
    descriptor.hpfOrder = kHpfOrder;
    descriptor.hpfCoefficients = DesignHighPass(shape.hpfHertz, kHpfOrder, sampleRate).value();
  }
  return descriptor;
}

FilterDescriptor SelectCustomFilterPreset(uint32_t kind, uint32_t rateInKHz) {
  return GetFilterTableDescriptor(
      kind < std::size(kPresets) ? static_cast<FilterPreset>(kind) : FilterPreset::Default, rateInKHz);
}
