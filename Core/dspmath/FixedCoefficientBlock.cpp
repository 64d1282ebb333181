/*
 * Packs each section, then the overall gain, as a shift followed by fixed-point words. Every group
 * gets its own shift from its largest magnitude, so a large coefficient costs precision only
 * within its section.
 */
#include "dspmath/FixedCoefficientBlock.h"

#include <algorithm>
#include <cmath>

namespace {

// Writes the shift that suits the largest of the values, then the values.
template <FixedWord Word>
void PackWithShift(std::span<const float> values, std::span<Word> out) {
  float largest = 0;
  for (const float value : values) largest = std::max(largest, std::abs(value));
  // The sign is gone by now, so -1 gets the two bits that 1 needs. A gain of 1 thus packs in Q31
  // as {2, 1073741824}.
  const int32_t shift = IntegerBitsFor(largest);
  out[0] = static_cast<Word>(shift);
  for (size_t i = 0; i < values.size(); ++i) out[1 + i] = ToFixedPoint<Word>(values[i], shift);
}

}  // namespace

int32_t IntegerBitsFor(float x) {
  if (x == 0 || !std::isfinite(x)) return 0;
  const float exact = std::log10(std::abs(x)) / std::log10(2.0f) + 1;
  float bits = std::ceil(exact);
  // A positive power of two needs one bit more than its negative.
  if (bits == exact && x > 0) ++bits;
  // Small values stop at 0: 0.1 would give -2.
  return std::max(static_cast<int32_t>(bits), 0);
}

template <FixedWord Word>
void PackCascade(ConstBiquadCascade cascade, size_t sections, FixedCoefficientBlock<Word> out) {
  for (size_t i = 0; i < sections; ++i) PackWithShift(SectionAt(cascade, i), out.subspan(kSectionWords * i));
  PackWithShift({&OverallGain(cascade, sections), 1}, out.subspan(kSectionWords * sections));
}

// The template's body is visible only here, so both word types are instantiated for other callers.
template void PackCascade(ConstBiquadCascade, size_t, Q31Block);
template void PackCascade(ConstBiquadCascade, size_t, Q15Block);

void SectionsToQ31(ConstBiquadCascade cascade, int32_t order, Q31Block out) {
  if (order >= 1) PackCascade(cascade, SectionCount(order), out);
}

void SectionsToQ15(ConstBiquadCascade cascade, int32_t order, Q15Block out) {
  if (order >= 1) PackCascade(cascade, SectionCount(order), out);
}
