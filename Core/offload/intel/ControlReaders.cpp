/*
 * Finds a control by name in a value map and scales it into the number format of a driver field.
 * Lookups that must succeed go through RequireControl, which throws with the caller's message. The
 * dB readers first look for a linear override and touch the integer control only without one.
 */
#include "offload/intel/ControlReaders.h"

#include "model/NumberText.h"

namespace QMXAPOIntelDSP_Utils {
namespace {

// An override that is present but does not start with a number counts as a gain of 0.0; it does
// not fall back to the integer control.
std::optional<double> ReadLinearOverride(const std::string& name, const KVLQTVValueMap& values) {
  const auto found = values.find(name + " Float");
  if (found == values.end()) return std::nullopt;
  return LeadingDecimal(found->second.GetValueText()).value_or(0.0);
}

float ReadDbGain(const std::string& name, const KVLQTVValueMap& values, float scale) {
  if (const auto linear = ReadLinearOverride(name, values)) return static_cast<float>(*linear);
  // Reached only without an override, so a linear control alone is enough. With a scale of 10, a
  // value of -60 means -6 dB.
  return DbToGain(RequireControl(name, values, "Can't find dB value").GetValueInt(), scale);
}

}  // namespace

bool ControlExists(const std::string& name, const KVLQTVValueMap& values) { return values.contains(name); }

const KVLQTVValue& RequireControl(const std::string& name, const KVLQTVValueMap& values,
                                  const std::string& messageWhenMissing) {
  const auto found = values.find(name);
  if (found == values.end()) throw IntelException(name, messageWhenMissing);
  // The reference points into the map, so it must not outlive the map or the entry.
  return found->second;
}

std::string GetControlString(const std::string& name, const KVLQTVValueMap& values) {
  return RequireControl(name, values, "Can't find control in value map.").GetValueText();
}

uint32_t ReadBoolControl(const std::string& name, const KVLQTVValueMap& values) {
  const KVLQTVValue& control = RequireControl(name, values, "Can't find bool control: " + name);
  // Unsigned on purpose of the test below: -1 turns into 4294967295 and is refused along with 2
  // and above.
  const uint32_t number = control.GetValueInt();
  if (number > 1) throw IntelException(name, "Illegal bool value: " + name + " = " + control.GetValueText());
  return number;
}

int32_t ReadIntControl(const std::string& name, const KVLQTVValueMap& values) {
  return RequireControl(name, values, "Can't find integer value.").GetValueInt();
}

float ReadFloatControl(const std::string& name, const KVLQTVValueMap& values, float scale) {
  // The cast comes before the division and keeps the fraction: 25 with a scale of 10 gives 2.5,
  // not 2.
  return static_cast<float>(RequireControl(name, values, "Can't find float value.").GetValueInt()) / scale;
}

std::optional<uint16_t> ReadFloatGainControl(const std::string& name, const KVLQTVValueMap& values,
                                             float scale) {
  const auto found = values.find(name);
  if (found == values.end()) return std::nullopt;
  // All 16 bits hold the integer part, so the field is the truncated product itself: 2.4 becomes
  // 2.
  return ToFixed16(std::trunc(found->second.GetValueFloat() * scale), 16);
}

uint16_t ReadPercentControl(const std::string& name, const KVLQTVValueMap& values, int intBits) {
  return ToFixed16(PercentToGain(RequireControl(name, values, "Can't find int value.").GetValueInt()),
                   intBits);
}

uint16_t ReadDbControl16(const std::string& name, const KVLQTVValueMap& values, float scale, int intBits) {
  return ToFixed16(ReadDbGain(name, values, scale), intBits);
}

uint32_t ReadDbControl32(const std::string& name, const KVLQTVValueMap& values, float scale, int intBits) {
  return ToFixed32(ReadDbGain(name, values, scale), intBits);
}

// A gain of 1.0 gives 536870912, which is 2 to the power of 29, and 3.0 gives 1610612736.
uint32_t ReadDbControlQ29(const std::string& name, const KVLQTVValueMap& values, float scale) {
  // The gain as a share of the greatest one that the DSP takes, times the word for that.
  return ToFixed32(std::trunc(ReadDbGain(name, values, scale) / 3.0 * 1610612736.0), 32);
}

uint32_t SetDbValue(const std::string& name, const KVLQTVValueMap& values, float scale, int intBits) {
  if (const auto linear = ReadLinearOverride(name, values)) return ToFixed32(*linear, intBits);
  const int32_t value =
      RequireControl(name, values, "SetDbValue() failed, can't find value in control list.").GetValueInt();
  // The sign selects the unit. With a scale of 10, -30 is -3 dB but 30 is 30 percent, and 0 is
  // zero percent, not 0 dB.
  return ToFixed32(value < 0 ? DbToGain(value, scale) : PercentToGain(value), intBits);
}

}  // namespace QMXAPOIntelDSP_Utils
