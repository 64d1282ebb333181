// The radix-2 kernels of the real FFT. They work in place and leave the output layout of ExecuteFft.
#pragma once

#include <span>

#include "dspmath/FftSpec.h"

// swapList is that of data's size. Scales by 1/size.
void RealFftPow2(const FftSwapList& swapList, std::span<float> data);

// Does not scale.
void RealDft16(std::span<float, 16> data);
