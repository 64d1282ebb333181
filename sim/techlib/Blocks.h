/*
 * Describes controls as plain data: a name, a range, a scale and optional value names. The helpers
 * derive the range for the common shapes.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the simulated processing library describes. It processes no audio.
namespace sim {

enum Scale : uint32_t { kPlain, kEnumerated, kHundredths, kDecibels, kCustom, kText };

struct Control {
  std::string name;
  int32_t minimum;
  int32_t maximum;
  Scale scale;
  std::vector<const char*> valueNames = {};
};

inline Control Choice(std::string name, std::vector<const char*> values) {
  // Values are indices into the names, so the maximum is the last index: two names give 0 to 1.
  return {std::move(name), 0, static_cast<int32_t>(values.size()) - 1, kEnumerated, values};
}
inline Control Switch(std::string name) { return Choice(std::move(name), {"Disabled", "Enabled"}); }
inline Control Percent(std::string name) { return {std::move(name), 0, 100, kHundredths}; }

std::vector<Control> OrvoControls();
std::vector<Control> TovimarControls();

}  // namespace sim
