/*
 * Turns a pair of percentage controls into a mixer, lets the boost controls adjust such a mixer,
 * and packs its output as a 16-bit word for the DSP.
 */
#include "offload/intel/skylake/MixedLevels.h"

#include "offload/intel/ControlReaders.h"

using namespace QMXAPOIntelDSP_Utils;

namespace QMXAPOIntelDSP_SKL {

std::optional<LevelMixer> MakeMixer(const MixedControls& controls, const KVLQTVValueMap& values) {
  if (!ControlExists(controls.level, values) || !ControlExists(controls.ceiling, values)) return std::nullopt;
  LevelMixer mixer;
  mixer.SetInput(PercentToGain(ReadIntControl(controls.level, values)));
  mixer.SetLevel(PercentToGain(ReadIntControl(controls.ceiling, values)));
  return mixer;
}

void ApplyBassBoost(const KVLQTVValueMap& values, LevelMixer& mixer) {
  Attempt([&] {
    // The switch waits in a local until the split has been read too, so a throw from either read
    // comes before the first setter.
    const uint32_t boost = ReadBoolControl("ORVO-KDHD Boost Enable", values);
    mixer.SetIntensity(PercentToGain(ReadIntControl("ORVO-KDHD Boost Split", values)));
    mixer.SetMode(boost);
  });
}

uint16_t PackOutput(const LevelMixer& mixer) { return ToFixed16(mixer.GetOutput(), 1); }

uint16_t ReadMixedLevel(const MixedControls& controls, const KVLQTVValueMap& values) {
  const std::optional<LevelMixer> mixer = MakeMixer(controls, values);
  return mixer ? PackOutput(*mixer) : ReadLevel(controls.level, values);
}

}  // namespace QMXAPOIntelDSP_SKL
