// Lays objects out in memory that the caller supplies with any alignment.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

inline constexpr size_t kMemoryAlignment = 8;

// Room for count objects at the first 8-byte boundary of memory; empty if they do not fit.
template <typename T>
std::span<T> AlignedArray(std::span<std::byte> memory, size_t count) {
  static_assert(alignof(T) <= kMemoryAlignment);
  void* start = memory.data();
  size_t space = memory.size();
  if (!std::align(kMemoryAlignment, count * sizeof(T), start, space)) return {};
  return {static_cast<T*>(start), count};
}
