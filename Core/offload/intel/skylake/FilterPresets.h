// The built-in filter sets. They have the shapes that the DSP takes, and are tuned for no speaker: the IIR
// and FIR filters pass their input through.
#pragma once

#include "offload/intel/skylake/FilterDescriptor.h"

// The values of CustomFilterTypeTable.
enum class FilterPreset : uint32_t { Default, IirOnly, IirFir, Fir50, Fir257, HpfA, HpfB };

// A rate of 32 or 44 kHz selects 32000 or 44100 Hz; any other, 48000 Hz.
FilterDescriptor GetFilterTableDescriptor(FilterPreset preset, uint32_t rateInKHz);

// Any kind that is no preset selects the default one.
FilterDescriptor SelectCustomFilterPreset(uint32_t kind, uint32_t rateInKHz);
