// The floating-point layout of an IIR filter, shared by the designers, the scaling and the packers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Sections of five floats {b0, b1, b2, a1, a2}, then one float, the overall gain. The feedback coefficients
// carry the sign that they have in
//   y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2].
// A first-order section has b2 = a2 = 0.
using BiquadCascade = std::span<float>;
using ConstBiquadCascade = std::span<const float>;

inline constexpr size_t kSectionFloats = 5;
inline constexpr size_t kFeedForwardFloats = 3;
using BiquadSection = std::span<float, kSectionFloats>;

// The sections of a filter of this order; none for a negative one.
constexpr size_t SectionCount(int64_t order) { return order > 0 ? static_cast<size_t>((order + 1) / 2) : 0; }

constexpr size_t CascadeFloats(size_t sections) { return kSectionFloats * sections + 1; }

template <typename Float>
constexpr std::span<Float, kSectionFloats> SectionAt(std::span<Float> cascade, size_t index) {
  return cascade.subspan(kSectionFloats * index).template first<kSectionFloats>();
}

template <typename Float>
constexpr Float& OverallGain(std::span<Float> cascade, size_t sections) {
  return cascade[kSectionFloats * sections];
}
