// The constants from which the control message's proof pairs are made. They must match the driver's.
#pragma once

#include <array>
#include <cstdint>

inline constexpr uint32_t kQCProofSeed = 0x6D2B4F19;

// The entries of the proof table that are sent.
inline constexpr std::array<uint8_t, 3> kQCProofIndexes = {0x1D, 0x74, 0xC6};

// The step from one state to the next: regroups the bits, losing none, and flips some of them.
constexpr uint32_t ScrambleQCProofState(uint32_t state) {
  return ((state & 0x0000007F) << 25 | (state & 0x0003FF80) << 7 | (state & 0xFFFC0000) >> 18) ^ 0xA5C31E87;
}
