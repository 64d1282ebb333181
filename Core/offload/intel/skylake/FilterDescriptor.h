#pragma once

#include <array>

#include "dspmath/FixedCoefficientBlock.h"
#include "offload/intel/Coefficients.h"

// One complete filter set of the Skylake DSP: a high-pass for both channels, and an IIR and a FIR filter
// for each.
struct FilterDescriptor {
  static constexpr uint32_t kHighPass = 1;
  static constexpr int32_t kNoFir = -1;

  struct Channel {
    // A FIR filter is a shift, its taps and the gain pair.
    size_t IirWords() const { return iirOrder > 0 ? FixedBlockWords(SectionCount(iirOrder)) : 0; }
    size_t FirWords() const { return firOrder > 0 ? static_cast<size_t>(firOrder) + 4 : 0; }

    int32_t iirOrder = 0;
    int32_t firOrder = 0;  // one less than the taps; 0 means none, too
    Coefficients iir;
    Coefficients fir;
  };

  bool hpfEnable = false;
  int32_t hpfOrder = 0;
  uint32_t hpfType = kHighPass;
  Coefficients hpfCoefficients;

  bool filterEnable = false;  // for the IIR and FIR filters of both channels
  std::array<Channel, 2> channels;
};
