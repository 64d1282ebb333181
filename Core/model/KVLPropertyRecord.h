#pragma once

#include <span>

#include "model/KVLProperty.h"

// The binary form of a property. The audio engine's own library reads and writes it too, so it
// cannot change. A stored set is its records one after another, with nothing around or between them.

// The start of a record. The UTF-16 name, the type field and the data follow, without terminators.
struct KVLPropertyRecord {
  uint32_t nameBytes;
  uint32_t typeBytes;  // 1: a KVLPropertyValueType; more: the type's decorated name
  uint32_t dataBytes;
};
static_assert(sizeof(KVLPropertyRecord) == 12);

// Whether an entry can be written so that it reads back: it has a name that is neither empty nor
// overlong, and data of one of the ten kinds (an empty text has none).
bool IsWritable(const KVLProperty& entry);
// Appends the entry's record, or refuses an entry that is not writable.
bool WritePropertyRecord(const KVLProperty& entry, std::vector<uint8_t>& bytes);
// The entries without those that are not writable.
std::vector<KVLProperty> WritableEntries(std::vector<KVLProperty> entries);

// Reads the record at the start of `bytes`. `consumed` is its length, or 0 when its header is
// unusable and nothing after it can be found. A record with an unknown type code is accepted but
// leaves the value empty.
bool ParsePropertyRecord(std::span<const uint8_t> bytes, KVLProperty& entry, size_t& consumed);
