// The real FFT of the sizes 5 * 32, 15 * 16, 5 * 64 and 15 * 32. Each transforms data in place, with the help
// of the spec's work area, and leaves the output layout of ExecuteFft.
#pragma once

#include <span>

#include "dspmath/FftSpec.h"

void RealFft160(const FftSpec& spec, std::span<float> data);
void RealFft240(const FftSpec& spec, std::span<float> data);
void RealFft320(const FftSpec& spec, std::span<float> data);
void RealFft480(const FftSpec& spec, std::span<float> data);
