// Numbers as the Intel DSP's fixed-point fields: the bit pattern of a signed word with `intBits` integer
// bits, the sign included, rounded half away from zero and saturated.
#pragma once

#include <cmath>

#include "dspmath/FixedPoint.h"

namespace QMXAPOIntelDSP_Utils {

// The scale of every dB control.
inline constexpr float kTenthsOfDb = 10.0f;

// Both are worked out in single precision, on which the last bits of a 32-bit field depend.
inline float DbToGain(int32_t value, float scale) {
  return std::pow(10.0f, static_cast<float>(value) / scale / 20.0f);
}
inline float PercentToGain(int32_t percent) { return static_cast<float>(percent) / 100.0f; }

inline uint16_t ToFixed16(double value, int intBits) { return ToFixedPoint<int16_t>(value, intBits); }
inline uint32_t ToFixed32(double value, int intBits) { return ToFixedPoint<int32_t>(value, intBits); }

inline uint16_t DbToFixed16(int32_t value, float scale, int intBits) {
  return ToFixed16(DbToGain(value, scale), intBits);
}
inline uint32_t DbToFixed32(int32_t value, float scale, int intBits) {
  return ToFixed32(DbToGain(value, scale), intBits);
}

}  // namespace QMXAPOIntelDSP_Utils
