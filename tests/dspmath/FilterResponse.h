// Measures filters from their coefficients alone, in double precision.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "dspmath/FilterDesign.h"

inline constexpr int32_t kTestRate = 48000;

// The transfer function of sections {b0, b1, b2, a1, a2} followed by a gain.
template <typename Cascade>
std::complex<double> Response(const Cascade& cascade, double frequency, double sampleRate = kTestRate) {
  const std::vector<double> c(cascade.begin(), cascade.end());
  const std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * frequency / sampleRate);
  std::complex<double> response = c.back();
  for (size_t i = 0; i + 1 < c.size(); i += 5) {
    response *= (c[i] + c[i + 1] * z + c[i + 2] * z * z) / (1.0 - c[i + 3] * z - c[i + 4] * z * z);
  }
  return response;
}

template <typename Cascade>
double LevelDb(const Cascade& cascade, double frequency, double sampleRate = kTestRate) {
  return 20 * std::log10(std::abs(Response(cascade, frequency, sampleRate)));
}

// The float design of bands at the test rate.
inline std::vector<float> FloatDesign(const std::vector<BiquadBand>& bands) {
  std::vector<float> cascade(CascadeFloats(bands.size()));
  DesignBiquadBands({static_cast<int32_t>(bands.size()), bands.data(), kTestRate}, cascade);
  return cascade;
}

// The largest difference in level between two cascades from 20 Hz to 20 kHz, or to 45 % of a lower sample
// rate, wherever the second lies above a floor. A level that is not a number counts as the largest.
template <typename First, typename Second>
double LargestDifferenceDb(const First& first, const Second& second, double sampleRate = kTestRate,
                           double floorDb = -INFINITY) {
  const double highest = std::min(20000.0, 0.45 * sampleRate);
  double largest = 0;
  for (double hertz = 20;; hertz = std::min(hertz * 1.01, highest)) {
    const double reference = LevelDb(second, hertz, sampleRate);
    const double difference = std::abs(LevelDb(first, hertz, sampleRate) - reference);
    if (!(reference <= floorDb)) largest = std::isnan(difference) ? INFINITY : std::max(largest, difference);
    if (hertz == highest) return largest;
  }
}

// The largest modulus of the poles of a cascade's sections, the roots of z^2 - a1 z - a2.
template <typename Cascade>
double LargestPole(const Cascade& cascade) {
  const std::vector<double> c(cascade.begin(), cascade.end());
  double largest = 0;
  for (size_t i = 0; i + 1 < c.size(); i += 5) {
    const std::complex<double> root = std::sqrt(std::complex<double>(c[i + 3] * c[i + 3] + 4 * c[i + 4]));
    largest = std::max({largest, std::abs((c[i + 3] + root) / 2.0), std::abs((c[i + 3] - root) / 2.0)});
  }
  return largest;
}

// The cascade that a DSP reads out of a coefficient block.
template <typename Word>
std::vector<double> Unpack(const std::vector<Word>& block) {
  std::vector<double> cascade;
  for (size_t i = 0; i < block.size(); ++i) {
    const int shift = block[i - i % 6];
    if (i % 6 != 0) cascade.push_back(std::ldexp(block[i], shift - 8 * static_cast<int>(sizeof(Word))));
  }
  return cascade;
}
