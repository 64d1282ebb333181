// Scales a cascade so that it cannot overflow in fixed point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "dspmath/BiquadCascade.h"

constexpr size_t ScalingWorkFloats(size_t sections) { return 5 * sections + 384; }

// Divides each section by the L1 norm of the impulse response up to it, so that neither its output nor its
// state can exceed the input's full scale, and moves the removed gain into the overall gain. work holds
// ScalingWorkFloats(sections) floats.
//
// A section with a pole on or outside the unit circle is what its zeros leave of it, where a zero lies on
// each such pole, exactly or within the rounding of the float coefficients, and the section is silent on its
// own after the shortest measurement: the plain gain b0 where both poles are cancelled, the first-order
// section {b0, b1', 0, a1', 0} of the other pole and the other zero where one real pole is. It is measured
// and scaled as that. So no section with such poles is left in a cascade that is returned.
//
// Returns false, and leaves the cascade unusable, if its response is not finite, is all zero or does not die
// away, or at once if a section with such poles has one that no zero cancels, whatever its level, or is not
// silent on its own after the shortest measurement.
[[nodiscard]] bool ScaleCascadeL1(BiquadCascade cascade, size_t sections, std::span<float> work);
