// Turn one control into a driver field. A control that is missing throws IntelException; but for the
// booleans, no range is checked.
#pragma once

#include <optional>

#include "model/KVLQTVValueList.h"
#include "offload/intel/FieldPackers.h"
#include "offload/intel/IntelException.h"

namespace QMXAPOIntelDSP_Utils {

bool ControlExists(const std::string& name, const KVLQTVValueMap& values);
const KVLQTVValue& RequireControl(const std::string& name, const KVLQTVValueMap& values,
                                  const std::string& messageWhenMissing);

std::string GetControlString(const std::string& name, const KVLQTVValueMap& values);
// Also throws for anything but 0 and 1.
uint32_t ReadBoolControl(const std::string& name, const KVLQTVValueMap& values);
int32_t ReadIntControl(const std::string& name, const KVLQTVValueMap& values);
// The control's integer divided by the scale.
float ReadFloatControl(const std::string& name, const KVLQTVValueMap& values, float scale);
// The control's float times the scale, truncated and saturated. Nothing when the control is missing.
std::optional<uint16_t> ReadFloatGainControl(const std::string& name, const KVLQTVValueMap& values,
                                             float scale);
uint16_t ReadPercentControl(const std::string& name, const KVLQTVValueMap& values, int intBits);

// A dB control holds an integer in units of 1/scale dB. A control of the same name followed by " Float"
// holds a linear gain, and takes its place where it is present.
uint16_t ReadDbControl16(const std::string& name, const KVLQTVValueMap& values, float scale, int intBits);
uint32_t ReadDbControl32(const std::string& name, const KVLQTVValueMap& values, float scale, int intBits);
// Truncated, not rounded.
uint32_t ReadDbControlQ29(const std::string& name, const KVLQTVValueMap& values, float scale);
// A dB control when negative, otherwise a percentage.
uint32_t SetDbValue(const std::string& name, const KVLQTVValueMap& values, float scale, int intBits);

// The two commonest fields, both Q1.15.
inline uint16_t ReadGain(const std::string& name, const KVLQTVValueMap& values) {
  return ReadDbControl16(name, values, kTenthsOfDb, 1);
}
inline uint16_t ReadLevel(const std::string& name, const KVLQTVValueMap& values) {
  return ReadPercentControl(name, values, 1);
}

}  // namespace QMXAPOIntelDSP_Utils
