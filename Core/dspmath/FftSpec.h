// The tables that prepare one size of the real FFT, built in the caller's memory.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

// The index pairs that the bit-reversal permutation exchanges. They follow this header in memory.
struct FftSwapList {
  struct Pair {
    uint16_t low;
    uint16_t high;
  };

  std::span<const Pair> Pairs() const { return {reinterpret_cast<const Pair*>(this + 1), count}; }

  uint16_t count;
  uint16_t reserved;
};

inline constexpr uint32_t kMaxPow2FftSize = 4096;

constexpr bool IsPow2FftSize(uint32_t size) {
  return std::has_single_bit(size) && size >= 32 && size <= kMaxPow2FftSize;
}

struct FftSpec {
  const FftSwapList* swapList;  // of a mixed size: that of its rows; none for 240
  const void* reserved;
  uint32_t size;
  float* workArea;  // size floats; mixed sizes only
  int32_t variant;
};

// The bytes of memory, of any alignment, that the spec of this size needs. The sizes are the powers of two
// from 32 to 4096 and the mixed sizes 160, 240, 320 and 480; any other gives 0.
int32_t GetFftSpecSize(uint32_t size);

// Builds the spec of any size. Null for an unsupported size, too little memory, or a variant other than 0
// and 1; the mixed sizes have variant 1 only.
FftSpec* BuildFftSpec(std::span<std::byte> memory, uint32_t size, int32_t variant);

// The same for the powers of two alone.
FftSpec* BuildPow2FftSpec(std::span<std::byte> memory, uint32_t size, int32_t variant);

// Fills 2^bits entries, each with its index reversed.
void BuildBitReversalTable(uint32_t bits, std::span<uint16_t> table);
