// The coefficient parameters of the Broadwell DSP. Each is designed from a mode's controls, unless a
// control selects a fixed set. A missing control throws IntelException; a filter that cannot be built, or
// that the channel cannot carry, gives nothing.
#pragma once

#include "model/KVLQTVValueList.h"
#include "offload/intel/Coefficients.h"

// The order as a 32-bit word, the Q15 cascade, and a zero.
using BrwHpfPayload = std::vector<int16_t>;
std::optional<BrwHpfPayload> BuildHpfPayload(const KVLQTVValueMap& values);

// The number of bands, then their cascade.
std::optional<Coefficients> DesignPeqBlob(std::span<const BiquadBand> bands);
std::optional<Coefficients> BuildChannelPeqBlob(const KVLQTVValueMap& values, const std::string& channel);

std::optional<Coefficients> BuildSpeakerFilter(const KVLQTVValueMap& values);
std::optional<Coefficients> BuildSpaceHighPass(const KVLQTVValueMap& values);
