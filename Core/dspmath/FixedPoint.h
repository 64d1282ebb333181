// Conversion of real numbers to the signed fixed-point words that the DSPs take.
#pragma once

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

template <typename Word>
concept FixedWord = std::same_as<Word, int16_t> || std::same_as<Word, int32_t>;

// Packs value into a word with integerBits integer bits, the sign included: ToFixedPoint<int16_t>(x, 1) is
// Q1.15 and ToFixedPoint<int32_t>(x, 9) is Q9.23. Rounds half away from zero and saturates; NaN gives 0.
// The scale is a power of two, so a float gives the same word as it would if scaled in single precision.
template <FixedWord Word>
Word ToFixedPoint(double value, int integerBits) {
  using Limits = std::numeric_limits<Word>;
  constexpr int kWordBits = Limits::digits + 1;
  if (std::isnan(value)) return 0;
  const double rounded = std::ldexp(value, kWordBits - integerBits) + (value < 0 ? -0.5 : 0.5);
  return static_cast<Word>(std::clamp<double>(rounded, Limits::min(), Limits::max()));
}
