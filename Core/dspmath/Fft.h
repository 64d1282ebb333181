// The discrete Fourier transform of a block of real samples.
//
//   std::array<std::byte, kFftHandleBytes> memory;
//   FftHandle* handle;
//   if (GetFftHandle(handle, memory, nullptr, nullptr, kDefaultFftKey) == 0) ExecuteFft(*handle, in, out);
#pragma once

#include <cstddef>
#include <span>

#include "dspmath/FftSpecRegistry.h"

// Transforms the first N = handle.size samples of in into out; the two may be the same or overlap.
//   out[k]     = 1/N sum x[n] cos(2 pi k n / N)   for k = 0 ... N/2
//   out[N - k] = 1/N sum x[n] sin(2 pi k n / N)   for k = 1 ... N/2 - 1
// Powers of two may run on any number of threads. A mixed size works in its spec's memory, so it runs on one
// thread at a time.
void ExecuteFft(const FftHandle& handle, std::span<const float> in, std::span<float> out);

// Copies count 32-bit words between buffers that may overlap.
void CopyWords(const void* source, void* destination, size_t count);
