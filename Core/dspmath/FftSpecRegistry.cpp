/*
 * Keeps pointers to prepared FFT specs in one fixed array and hands out copies of the specs as
 * handles. Registering, withdrawing and looking up share one slot search, which relies on the
 * array having no gap before its last entry. A static object registers the default size at load,
 * in static memory, and withdraws it at unload.
 */
#include "dspmath/FftSpecRegistry.h"

#include <algorithm>
#include <array>
#include <memory>

#include "dspmath/AlignedMemory.h"

// AlignedArray may skip bytes to reach an aligned place, so the block needs room for those besides
// the handle.
static_assert(sizeof(FftHandle) + kMemoryAlignment <= kFftHandleBytes);

namespace {

// Filled from the front without gaps.
constinit std::array<const FftSpec*, 10> FftSpecRegistry{};

// GetFftSpecSize(kDefaultFftKey.size) bytes. Static storage, so that loading cannot fail for want of memory.
constinit std::array<std::byte, 2104> FftSpecMemory{};

// The slot that holds the key, else the first empty one, else the end.
auto FindSlot(const FftKey& key) {
  return std::ranges::find_if(FftSpecRegistry, [&](const FftSpec* spec) {
    return !spec || (spec->size == key.size && spec->variant == key.variant);
  });
}

const FftSpec* FindSpec(const FftKey& key) {
  const auto slot = FindSlot(key);
  return slot != FftSpecRegistry.end() ? *slot : nullptr;
}

struct DefaultSpecRegistration {
  DefaultSpecRegistration() { InitFftSpecMemory(); }
  ~DefaultSpecRegistration() { ReleaseFftSpecMemory(); }
} defaultSpecRegistration;

}  // namespace

int32_t RegisterFftSpec(std::span<std::byte> memory, uint32_t size, int32_t variant) {
  const auto slot = FindSlot({size, variant});
  if (slot == FftSpecRegistry.end()) return FftErrorRegistryFull;
  // A failed build leaves the slot null, so no gap arises. A key found in a full registry still
  // succeeds.
  if (!*slot) *slot = BuildFftSpec(memory, size, variant);
  return *slot ? 0 : FftErrorInvalidSpec;
}

int32_t UnregisterFftSpec(uint32_t size, int32_t variant) {
  const auto slot = FindSlot({size, variant});
  // With slot 3 withdrawn, 4 to 9 move to 3 to 8 and the returned position, 9, is cleared of its
  // stale entry.
  if (slot != FftSpecRegistry.end() && *slot) *std::shift_left(slot, FftSpecRegistry.end(), 1) = nullptr;
  return 0;
}

int32_t GetFftHandle(FftHandle*& handle, std::span<std::byte> memory, FftAllocator allocator, void* context,
                     const FftKey& key) {
  handle = nullptr;
  if (memory.empty() && allocator) {
    void* const allocated = allocator(kFftHandleBytes, 0, context, context);
    if (allocated) memory = {static_cast<std::byte*>(allocated), kFftHandleBytes};
  }
  // Memory comes before the lookup: a call that lacks both memory and a registered key reports
  // FftErrorNoMemory.
  const std::span<FftHandle> place = AlignedArray<FftHandle>(memory, 1);
  if (place.empty()) return FftErrorNoMemory;
  const FftSpec* const spec = FindSpec(key);
  if (!spec) return FftErrorNotRegistered;
  handle = std::construct_at(place.data(), FftHandle{*spec});
  return 0;
}

void InitFftSpecMemory() { RegisterFftSpec(FftSpecMemory, kDefaultFftKey.size, kDefaultFftKey.variant); }

void ReleaseFftSpecMemory() { UnregisterFftSpec(kDefaultFftKey.size, kDefaultFftKey.variant); }
