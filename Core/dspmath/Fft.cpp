#include "dspmath/Fft.h"

#include <cstring>

#include "dspmath/FftPow2.h"
#include "dspmath/FftPrimeFactor.h"

void ExecuteFft(const FftHandle& handle, std::span<const float> in, std::span<float> out) {
  const std::span<float> data = out.first(handle.size);
  if (in.data() != out.data()) CopyWords(in.first(handle.size).data(), data.data(), handle.size);

  switch (handle.size) {
    case 160:
      return RealFft160(handle, data);
    case 240:
      return RealFft240(handle, data);
    case 320:
      return RealFft320(handle, data);
    case 480:
      return RealFft480(handle, data);
    default:
      if (IsPow2FftSize(handle.size)) RealFftPow2(*handle.swapList, data);
  }
}

void CopyWords(const void* source, void* destination, size_t count) {
  std::memmove(destination, source, count * sizeof(uint32_t));
}
