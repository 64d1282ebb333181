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
// A section whose poles lie on or outside the unit circle is what its zeros leave of it: where they cancel
// the poles exactly, or so nearly that its own impulse response is silent after the shortest measurement,
// it becomes the plain gain b0 (b1 = b2 = a1 = a2 = 0) and is measured and scaled as that gain. So no
// section with such poles is left in a cascade that is returned.
//
// Returns false, and leaves the cascade unusable, if its response is not finite, is all zero or does not die
// away, or at once if a section with such poles is not silent on its own after the shortest measurement.
[[nodiscard]] bool ScaleCascadeL1(BiquadCascade cascade, size_t sections, std::span<float> work);
