#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

namespace sim {

// The simulated machine reads and writes wire formats by offset. It shares no struct with the DLL,
// or a wrong layout would agree with itself.
using Bytes = std::vector<uint8_t>;

inline Bytes BytesAt(const void* start, size_t size) {
  const auto* first = static_cast<const uint8_t*>(start);
  return Bytes(first, first + size);
}

inline bool IsZero(std::span<const uint8_t> bytes) {
  return std::ranges::all_of(bytes, [](uint8_t byte) { return byte == 0; });
}

template <class Field>
Field Read(const Bytes& bytes, size_t offset) {
  if (offset + sizeof(Field) > bytes.size()) throw std::out_of_range("field beyond the bytes");
  Field field;
  std::memcpy(&field, &bytes[offset], sizeof(field));
  return field;
}

// Grows the bytes as needed.
template <class Field>
void Write(Bytes& bytes, size_t offset, const Field& field) {
  if (bytes.size() < offset + sizeof(field)) bytes.resize(offset + sizeof(field));
  std::memcpy(&bytes[offset], &field, sizeof(field));
}

}  // namespace sim
