#include "dspmath/FftSpec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>

#include "dspmath/AlignedMemory.h"

namespace {

struct MixedSize {
  uint32_t size;
  uint32_t rowSize;
};

// Rows of 16 values have a kernel that needs no swap list.
constexpr std::array<MixedSize, 4> kMixedSizes{{{160, 32}, {240, 16}, {320, 64}, {480, 32}}};
constexpr int32_t kMixedVariant = 1;

const MixedSize* FindMixedSize(uint32_t size) {
  const auto found = std::ranges::find(kMixedSizes, size, &MixedSize::size);
  return found != kMixedSizes.end() ? &*found : nullptr;
}

bool HasRoom(std::span<std::byte> memory, uint32_t size) {
  return memory.size() >= static_cast<size_t>(GetFftSpecSize(size));
}

// The reversal table covers the upper half of an index's bits, rounded up.
uint32_t ReversalBits(uint32_t size) { return (static_cast<uint32_t>(std::countr_zero(size)) + 1) / 2; }
uint32_t ReversalEntries(uint32_t size) { return 1u << ReversalBits(size); }

// Every index has a partner, but for the palindromes, of which there is one for each table entry.
uint32_t PairCount(uint32_t size) { return (size - ReversalEntries(size)) / 2; }

// The record, the swap list and the reversal table, with the slack for alignment.
size_t Pow2SpecBytes(uint32_t size) {
  const size_t bytes = sizeof(FftSpec) + sizeof(FftSwapList) + PairCount(size) * sizeof(FftSwapList::Pair) +
                       ReversalEntries(size) * sizeof(uint16_t);
  return (bytes + kMemoryAlignment - 1) / kMemoryAlignment * kMemoryAlignment + kMemoryAlignment;
}

// Where a mixed size's work area may begin.
size_t RowSpecBytes(const MixedSize& mixed) {
  return IsPow2FftSize(mixed.rowSize) ? Pow2SpecBytes(mixed.rowSize) : sizeof(FftSpec);
}

FftSpec* PlaceRecord(std::span<std::byte> memory) {
  return std::construct_at(AlignedArray<FftSpec>(memory, 1).data());
}

const FftSwapList* BuildSwapList(void* place, uint32_t size) {
  const uint32_t count = PairCount(size);
  auto* const list = new (place) FftSwapList{static_cast<uint16_t>(count), 0};
  const std::span pairs(reinterpret_cast<FftSwapList::Pair*>(list + 1), count);
  const std::span reversed(reinterpret_cast<uint16_t*>(pairs.data() + count), ReversalEntries(size));
  BuildBitReversalTable(ReversalBits(size), reversed);

  // An index is below its reversal when its upper bits are below the reversal of its lower bits.
  const uint32_t lowerValues = size / ReversalEntries(size);
  size_t next = 0;
  for (uint32_t lower = 1; lower < lowerValues; ++lower) {
    for (uint32_t upper = 0; upper < reversed[lower]; ++upper) {
      pairs[next++] = {static_cast<uint16_t>(upper * lowerValues + lower),
                       static_cast<uint16_t>(reversed[lower] * lowerValues + reversed[upper])};
    }
  }
  return list;
}

FftSpec* BuildMixedFftSpec(std::span<std::byte> memory, const MixedSize& mixed, int32_t variant) {
  if (variant != kMixedVariant || !HasRoom(memory, mixed.size)) return nullptr;
  FftSpec* const spec =
      IsPow2FftSize(mixed.rowSize) ? BuildPow2FftSpec(memory, mixed.rowSize, variant) : PlaceRecord(memory);
  spec->size = mixed.size;
  spec->workArea = AlignedArray<float>(memory.subspan(RowSpecBytes(mixed)), mixed.size).data();
  spec->variant = variant;
  return spec;
}

}  // namespace

int32_t GetFftSpecSize(uint32_t size) {
  if (IsPow2FftSize(size)) return static_cast<int32_t>(Pow2SpecBytes(size));
  const MixedSize* const mixed = FindMixedSize(size);
  return mixed ? static_cast<int32_t>(RowSpecBytes(*mixed) + size * sizeof(float) + kMemoryAlignment) : 0;
}

FftSpec* BuildFftSpec(std::span<std::byte> memory, uint32_t size, int32_t variant) {
  const MixedSize* const mixed = FindMixedSize(size);
  return mixed ? BuildMixedFftSpec(memory, *mixed, variant) : BuildPow2FftSpec(memory, size, variant);
}

FftSpec* BuildPow2FftSpec(std::span<std::byte> memory, uint32_t size, int32_t variant) {
  if (!IsPow2FftSize(size) || (variant != 0 && variant != 1) || !HasRoom(memory, size)) return nullptr;
  FftSpec* const spec = PlaceRecord(memory);
  spec->swapList = BuildSwapList(spec + 1, size);
  spec->size = size;
  spec->variant = variant;
  return spec;
}

void BuildBitReversalTable(uint32_t bits, std::span<uint16_t> table) {
  table[0] = 0;
  for (size_t filled = 1; filled < size_t{1} << bits; filled *= 2) {
    for (size_t i = 0; i < filled; ++i) {
      table[i] = static_cast<uint16_t>(2 * table[i]);
      table[filled + i] = static_cast<uint16_t>(table[i] + 1);
    }
  }
}
