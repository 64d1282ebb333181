// Write a mode's controls to the Broadwell DSP. A missing control or a refused block throws, and what has
// been sent stays; a failure that does not stop a writer is noted in the transfers.
#pragma once

#include "model/KVLQTVValueList.h"
#include "offload/intel/broadwell/BroadwellTransfers.h"

namespace QMXAPOIntelDSP_BRW {

enum class PeqChannels : uint32_t { Left, Right, Both };

void SetGlobalControls(const KVLQTVValueMap& values, BroadwellTransfers& dsp);
void SetKanzoControls(const KVLQTVValueMap& values, BroadwellTransfers& dsp);
void SetVXHDControls(const KVLQTVValueMap& values, BroadwellTransfers& dsp);
void SetHardLimiterControls(const KVLQTVValueMap& values, BroadwellTransfers& dsp);

void SetHpfCoefficients(const KVLQTVValueMap& values, BroadwellTransfers& dsp);
void SetPeqCoefficients(const KVLQTVValueMap& values, BroadwellTransfers& dsp, PeqChannels channels);
// Both of them, as far as the mode has their controls. Never throws.
void SetFilterControls(const KVLQTVValueMap& values, BroadwellTransfers& dsp);

}  // namespace QMXAPOIntelDSP_BRW
