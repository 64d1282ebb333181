/*
 * Turns properties into binary records and back. A record is a header with three lengths, followed
 * directly by the name, the type and the data, so records can stand one after another in a buffer.
 * Writing appends to the buffer and stores the type as a one-byte code, while parsing also accepts
 * the type's decorated name. The parser reports how many bytes a record takes, which lets a caller
 * step from one to the next.
 */
#include "model/KVLPropertyRecord.h"

#include <algorithm>
#include <cstring>

namespace {

using Bytes = std::span<const uint8_t>;
using Type = KVLPropertyValueType;

// Writing and parsing both apply this limit, so a name that can be written is not too long to be
// read back.
constexpr size_t kMaxNameBytes = 2048;
constexpr size_t kMaxTypeBytes = 1024;

// How Microsoft's compiler names the ten types.
constexpr std::pair<std::string_view, Type> kDecoratedNames[] = {
    {".H", Type::Int},
    {".J", Type::Long},
    {".F", Type::Short},
    {".M", Type::Float},
    {".N", Type::Double},
    {"._N", Type::Bool},
    {".?AV?$basic_string@_WU?$char_traits@_W@std@@V?$allocator@_W@2@@std@@", Type::WideText},
    {".?AV?$basic_string@DU?$char_traits@D@std@@V?$allocator@D@2@@std@@", Type::Text},
    {".?AV?$vector@DV?$allocator@D@std@@@std@@", Type::Bytes},
    {".?AV?$vector@EV?$allocator@E@std@@@std@@", Type::UnsignedBytes},
};

// The result only points at the bytes, so `held` must outlive it. A text's closing zero is not
// included: "ab" gives two bytes.
template <class T>
Bytes BytesOf(const T& held) {
  if constexpr (std::ranges::range<T>) {
    return {reinterpret_cast<const uint8_t*>(held.data()), held.size() * sizeof(held[0])};
  } else {
    return {reinterpret_cast<const uint8_t*>(&held), sizeof(held)};
  }
}

// Up to the first zero character. An odd last byte is the low half of a last wide character.
template <class Text>
Text ReadText(Bytes bytes) {
  constexpr size_t kWidth = sizeof(typename Text::value_type);
  // Rounding up makes room for an odd last byte: with two-byte characters, 5 bytes give (5 + 1) /
  // 2 = 3 characters, the last one with a zero high half.
  Text text((bytes.size() + kWidth - 1) / kWidth, 0);
  std::memcpy(text.data(), bytes.data(), bytes.size());
  text.resize(std::ranges::find(text, 0) - text.begin());
  return text;
}

template <class Number>
bool ReadNumber(Bytes data, boost::any& value) {
  Number number;
  // Data longer than the number is accepted and its rest ignored. The bytes are copied because a
  // record's data may start at any address, aligned for the type or not.
  if (data.size() < sizeof(number)) return false;
  std::memcpy(&number, data.data(), sizeof(number));
  value = number;
  return true;
}

bool ReadValue(Type type, Bytes data, boost::any& value) {
  switch (type) {
    case Type::Long:
      return ReadNumber<long>(data, value);
    case Type::Int:
      return ReadNumber<int>(data, value);
    case Type::Short:
      return ReadNumber<short>(data, value);
    case Type::Float:
      return ReadNumber<float>(data, value);
    case Type::Double:
      return ReadNumber<double>(data, value);
    case Type::Bool:
      // Reading the first byte relies on ParsePropertyRecord, which refuses a record without data.
      value = data[0] != 0;
      break;
    case Type::Text:
      value = ReadText<std::string>(data);
      break;
    case Type::WideText:
      value = ReadText<std::wstring>(data);
      break;
    case Type::Bytes:
      value = KVLByteVector(data.begin(), data.end());
      break;
    case Type::UnsignedBytes:
      value = KVLUnsignedByteVector(data.begin(), data.end());
      break;
  }
  return true;
}

std::optional<Type> ReadType(Bytes field) {
  // A single byte is a type code. It cannot be mistaken for a decorated name, as the shortest of
  // those has two characters.
  if (field.size() == 1) return static_cast<Type>(field[0]);
  const auto name = ReadText<std::string>(field);
  for (const auto& [decorated, type] : kDecoratedNames) {
    if (name == decorated) return type;
  }
  return std::nullopt;
}

// The record's type code and data, or no data for a value outside the ten kinds.
std::pair<Type, Bytes> TypeAndData(const boost::any& value) {
  std::pair<Type, Bytes> result;
  VisitPropertyValue(value, [&](Type heldType, const auto& held) { result = {heldType, BytesOf(held)}; });
  return result;
}

}  // namespace

bool IsWritable(const KVLProperty& entry) {
  const Bytes name = BytesOf(entry.name);
  // Empty data covers both an unsupported kind and an empty text or byte vector; the parser would
  // refuse a record with no data.
  return !TypeAndData(entry.value).second.empty() && !name.empty() && name.size() <= kMaxNameBytes;
}

bool WritePropertyRecord(const KVLProperty& entry, std::vector<uint8_t>& bytes) {
  if (!IsWritable(entry)) return false;
  const auto [type, data] = TypeAndData(entry.value);
  const Bytes name = BytesOf(entry.name);
  const KVLPropertyRecord header = {static_cast<uint32_t>(name.size()), sizeof(type),
                                    static_cast<uint32_t>(data.size())};
  // The name L"Gain" with the text "12" gives the header, 8 bytes of name with two-byte
  // characters, 1 of type and 2 of data.
  for (const Bytes field : {BytesOf(header), name, BytesOf(type), data}) {
    bytes.insert(bytes.end(), field.begin(), field.end());
  }
  return true;
}

std::vector<KVLProperty> WritableEntries(std::vector<KVLProperty> entries) {
  std::erase_if(entries, [](const KVLProperty& entry) { return !IsWritable(entry); });
  return entries;
}

bool ParsePropertyRecord(std::span<const uint8_t> bytes, KVLProperty& entry, size_t& consumed) {
  consumed = 0;
  KVLPropertyRecord header;
  if (bytes.size() < sizeof(header)) return false;
  std::memcpy(&header, bytes.data(), sizeof(header));
  // The sum is made in 64 bits because in 32 a data length of 0xFFFFFFFF would wrap round to a
  // small total and pass the size check.
  const uint64_t length = uint64_t{sizeof(header)} + header.nameBytes + header.typeBytes + header.dataBytes;
  if (header.nameBytes == 0 || header.nameBytes > kMaxNameBytes || header.typeBytes == 0 ||
      header.typeBytes > kMaxTypeBytes || header.dataBytes == 0 || length > bytes.size()) {
    return false;
  }
  // This is set before the type is examined, so a caller can step over a record whose type or
  // value cannot be read. False with zero consumed means that no whole record starts here.
  consumed = length;

  // The view ends with this record, not with the buffer, because the data is taken from its end
  // below.
  const Bytes body = bytes.first(length).subspan(sizeof(header));
  entry.name = ReadText<std::wstring>(body.first(header.nameBytes));
  // Clearing first keeps a failed read from leaving the value of an earlier record in the entry.
  entry.value.clear();
  const std::optional<Type> type = ReadType(body.subspan(header.nameBytes, header.typeBytes));
  return type && ReadValue(*type, body.last(header.dataBytes), entry.value);
}
