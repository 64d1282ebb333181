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
// Returns false, and leaves the cascade unusable, if its response is not finite, is all zero or does not die
// away. A section whose poles lie on or outside the unit circle, unless its zeros cancel them exactly, is
// refused at once if its own impulse response is not silent after the shortest measurement; one that is
// silent by then is measured with the cascade like any other.
[[nodiscard]] bool ScaleCascadeL1(BiquadCascade cascade, size_t sections, std::span<float> work);
