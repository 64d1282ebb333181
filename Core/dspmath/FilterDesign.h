// Designers of floating-point IIR filters. They keep no state and write only into the caller's memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "dspmath/BiquadCascade.h"

// The one failure result of the designers; 0 is success. Each of them also gives it, and writes nothing,
// when a buffer is too small.
inline constexpr int32_t FilterDesignError = -1000;

// Any other value is allowed in a band and designs a pass-through section.
enum class BiquadType : int32_t {
  Traditional,  // peak or dip in all-pass form
  LowShelf,
  HighShelf,
  LowPass,   // the gain is the level at the corner frequency; Q is not used
  HighPass,  // likewise
  BandPass,
  AllPass,
  Notch,
  PeakingEQ,
  Gain,
};

struct BiquadBand {
  BiquadType type;
  float frequency;  // Hz
  float q;          // the slope of a shelf
  float gain;       // dB
  int32_t invert;   // non-zero reverses the polarity
};

struct BiquadBandSet {
  // Empty for a count of 0 or less.
  std::span<const BiquadBand> Bands() const { return {bands, count > 0 ? static_cast<size_t>(count) : 0}; }

  int32_t count;
  const BiquadBand* bands;
  int32_t sampleRate;
};

// Write CascadeFloats(SectionCount(order)) floats, the first-order section of an odd order first. Fail
// without writing for a cutoff at or above half the sample rate.
int32_t DesignButterworthLowPass(float cutoff, uint32_t order, int32_t sampleRate, BiquadCascade out);
int32_t DesignButterworthHighPass(float cutoff, uint32_t order, int32_t sampleRate, BiquadCascade out);

// Checks nothing: a Q of 0, for one, gives coefficients that are not numbers.
void DesignBiquad(const BiquadBand& band, int32_t sampleRate, BiquadSection out);

// Writes one section for each band and the gain. Fails at the first band at or above half the sample rate.
int32_t DesignBiquadBands(const BiquadBandSet& set, BiquadCascade out);

// The all-pass band that the bass enhancement uses for a speaker that reaches down to this frequency.
BiquadBand SpeakerAllPassBand(double frequency);

// Writes that band's section and the gain, or nothing if the band lies at or above half the sample rate.
void DesignSpeakerAllPass(double frequency, int32_t sampleRate, std::span<float, CascadeFloats(1)> out);

// Writes a first-order section {b, a}, then two resonators {-gain, 2 r cos(theta), -r^2}.
inline constexpr size_t kSpeakerModelFloats = 8;
void DesignSpeakerModel(double frequency, int32_t sampleRate, std::span<float, kSpeakerModelFloats> out);
