#include "offload/qualcomm/QCControlMap.h"

#include "dspmath/FixedPoint.h"

namespace {

// Rounded to a float on purpose: a Q9.23 word would show the further bits of a double.
float LinearGain(int32_t decibels) {
  constexpr int32_t kOff = -999;
  return decibels == kOff ? 0 : static_cast<float>(std::pow(10.0, decibels / 20.0));
}

}  // namespace

int32_t QCControlMap::Signed(const std::wstring& name) const {
  const auto found = values.find(name);
  return found == values.end() ? 0 : found->second;
}

int16_t QCControlMap::DbToQ15(const std::wstring& name) const {
  return ToFixedPoint<int16_t>(LinearGain(Signed(name)), 1);
}

int16_t QCControlMap::DbToQ13(const std::wstring& name) const {
  return ToFixedPoint<int16_t>(LinearGain(Signed(name)), 3);
}

int32_t QCControlMap::DbToQ23(const std::wstring& name) const {
  return ToFixedPoint<int32_t>(LinearGain(Signed(name)), 9);
}

int16_t QCControlMap::PercentToQ15(const std::wstring& name) const {
  return ToFixedPoint<int16_t>(static_cast<float>(Unsigned(name)) / 100, 1);
}
