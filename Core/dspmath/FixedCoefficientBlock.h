// Packs floating-point cascades into the coefficient blocks of the DSPs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "dspmath/BiquadCascade.h"
#include "dspmath/FixedPoint.h"

// Six words {shift, b0, b1, b2, a1, a2} for each section, then {shift, gain}. A shift is the number of
// integer bits of the words that follow it.
template <FixedWord Word>
using FixedCoefficientBlock = std::span<Word>;
using Q31Block = FixedCoefficientBlock<int32_t>;
using Q15Block = FixedCoefficientBlock<int16_t>;

inline constexpr size_t kSectionWords = 6;

constexpr size_t FixedBlockWords(size_t sections) { return kSectionWords * sections + 2; }

// The integer bits, sign included, that x needs in two's complement; 0 if x is not finite. The count goes
// through logarithms in single precision, which round it one short at many powers of two from 32 up and just
// above them (not at 1, 2 or 4), and one over just below some. The DSPs' blocks carry these shifts, so they
// stay as they are; a coefficient that is one bit short saturates.
int32_t IntegerBitsFor(float x);

// Writes FixedBlockWords(sections) words: the gain pair even when there is no section.
template <FixedWord Word>
void PackCascade(ConstBiquadCascade cascade, size_t sections, FixedCoefficientBlock<Word> out);

// Pack the cascade of a filter of this order. Below order 1 they write nothing.
void SectionsToQ31(ConstBiquadCascade cascade, int32_t order, Q31Block out);
void SectionsToQ15(ConstBiquadCascade cascade, int32_t order, Q15Block out);
