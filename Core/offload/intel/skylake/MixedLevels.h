// The levels of the Skylake DSP that follow from several controls, all of them percentages.
#pragma once

#include <optional>

#include "model/KVLQTVValueList.h"
#include "offload/intel/LevelMixer.h"

namespace QMXAPOIntelDSP_SKL {

// A level that the user sets, and the ceiling that the tuning puts on it.
struct MixedControls {
  const char* level;
  const char* ceiling;
};
inline constexpr MixedControls kBassControls = {"ORVO-KDHD Level", "ORVO-KDHD Max Level"};
inline constexpr MixedControls kDefinitionControls = {"ORVO-Definition Level", "ORVO-Definition Max Level"};
inline constexpr MixedControls kClarityControls = {"ORVO-SBR Level", "ORVO-SBR Max Level"};

// Nothing unless both controls are present.
std::optional<LevelMixer> MakeMixer(const MixedControls& controls, const KVLQTVValueMap& values);
// Leaves the mixer as it is unless both boost controls can be read.
void ApplyBassBoost(const KVLQTVValueMap& values, LevelMixer& mixer);
// As Q1.15.
uint16_t PackOutput(const LevelMixer& mixer);

// The mixer's output, or the plain level where there is no ceiling. Throws IntelException without the level.
uint16_t ReadMixedLevel(const MixedControls& controls, const KVLQTVValueMap& values);

}  // namespace QMXAPOIntelDSP_SKL
