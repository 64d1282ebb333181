// Write the two filter blocks of the Skylake DSP, always to its default set, and verify them. Each returns
// the result of the second block, or E_FAIL when an order is out of range.
#pragma once

#include "model/KVLQTVValueList.h"
#include "offload/intel/skylake/FilterDescriptor.h"
#include "offload/intel/skylake/SkylakeTransfers.h"

namespace QMXAPOIntelDSP_SKL {

// The preset that the mode names, or else the high-pass and the equaliser that its controls describe. A
// filter whose controls are missing is switched off; so is one that cannot be built, as a noted failure.
HRESULT SetFilterControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp);

HRESULT SetCustomFilterCoeff(const FilterDescriptor& descriptor, SkylakeTransfers& dsp);

}  // namespace QMXAPOIntelDSP_SKL
