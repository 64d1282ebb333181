#include "model/SettingsRecord.h"

#include "model/KVLPropertyRecord.h"
#include "model/Text.h"
#include "platform/Registry.h"

namespace {

bool Holds(const KVLPropertySet& set, const std::wstring& name) {
  boost::any value;
  return set.GetValue(name, value);
}

// The records of the names that `set` does not hold, byte for byte, so that a write passes on what
// others stored even where this system cannot read or write it: one record a name, the last, as a
// merge would leave it. Reading ends where no further record can be found.
std::vector<SettingsRecord::OtherRecord> RecordsNotHeld(const KVLPropertySet& set,
                                                        std::span<const uint8_t> bytes) {
  std::vector<SettingsRecord::OtherRecord> others;
  while (bytes.size() > 1) {
    KVLProperty entry;
    size_t consumed = 0;
    ParsePropertyRecord(bytes, entry, consumed);
    if (consumed == 0) break;
    if (!entry.name.empty() && !Holds(set, entry.name)) {
      std::erase_if(others, [&](const auto& other) { return EqualsIgnoringCase(other.name, entry.name); });
      others.push_back({std::move(entry.name), {bytes.begin(), bytes.begin() + consumed}});
    }
    bytes = bytes.subspan(consumed);
  }
  return others;
}

}  // namespace

bool SettingsRecord::Open(const std::wstring& keyPath, const std::wstring& valueName, bool addMissing) {
  valueName_ = valueName;
  othersStored_.clear();
  key_.reset();
  // An empty path would open HKEY_LOCAL_MACHINE itself.
  if (!keyPath.empty()) key_ = OpenMachineKey(keyPath, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_NOTIFY);
  if (key_) {
    keyPath_ = keyPath;
    registry_.SetKey(key_.get());
    registry_.AttachPropertySet(&values_);
  }
  // The record that writes go to: the earlier key's when this one did not open.
  recordLock_.Bind(HasKey() ? keyPath_ : std::wstring(), valueName_);
  if (!key_) return false;
  Merge(addMissing);
  return true;
}

bool SettingsRecord::Refresh() { return Merge(/*addMissing=*/false) == Merged::kStored; }

RegistryValue SettingsRecord::ReadStored(DWORD sizeGuess) const {
  return HasKey() ? QueryRegistryValue(registry_.GetKey(), valueName_.c_str(), MAXDWORD, sizeGuess)
                  : RegistryValue();
}

auto SettingsRecord::Merge(bool addMissing) -> Merged {
  const RegistryValue stored = ReadStored(sizeGuess_);
  // What was read last still holds.
  if (stored.readFailed) return Merged::kUnread;
  const auto size = static_cast<DWORD>(stored.data.size());
  sizeGuess_ = std::max(kRegistrySizeGuess, size + size / 4);
  if (stored.type != REG_BINARY || stored.data.empty()) {
    othersStored_.clear();
    return Merged::kAbsent;
  }
  // Mostly nobody else has written since, and comparing costs far less than merging.
  std::vector<uint8_t> held;
  if (Compose(held) && held == stored.data) return Merged::kStored;

  values_.MergeProperties(WritableEntries(ParseMergeableRecords(stored.data)), /*overwriteExisting=*/true,
                          addMissing);
  othersStored_ = RecordsNotHeld(values_, stored.data);
  return Merged::kStored;
}

bool SettingsRecord::Compose(std::vector<uint8_t>& bytes) {
  const uint64_t changes = values_.GetChangeCount();
  if (serializedAt_ != changes) {
    serializedAt_.reset();
    serializedWhole_ = values_.Serialize(serialized_);
    serializedAt_ = changes;
  }
  // An empty set is no record, whatever others have stored.
  if (!serializedWhole_ || serialized_.empty()) return false;
  bytes = serialized_;
  for (const OtherRecord& other : othersStored_) {
    if (!Holds(values_, other.name)) bytes.insert(bytes.end(), other.bytes.begin(), other.bytes.end());
  }
  return true;
}

auto SettingsRecord::Replace(const KVLPropertySet::Properties& unstored) -> Stored {
  if (!HasKey()) return Stored::kAbsent;
  const RegistryValue stored = QueryRegistryValue(registry_.GetKey(), valueName_.c_str());
  if (stored.type != REG_BINARY || stored.data.empty()) return Stored::kAbsent;
  KVLPropertySet parsed;
  Stored result = Stored::kWhole;
  if (!parsed.Deserialize(stored.data)) {
    // A set without observers tells nobody of the merge.
    KVLPropertySet::Properties readable;
    const bool divides = ParseMergeableRecords(stored.data, readable);
    parsed.SetProperties(unstored, /*notify=*/false);
    if (divides) {
      parsed.MergeProperties(WritableEntries(std::move(readable)), /*overwriteExisting=*/true,
                             /*addMissing=*/true);
    }
    result = divides ? Stored::kForeign : Stored::kDamaged;
  }
  values_.SetProperties(WritableEntries(parsed.GetProperties()), /*notify=*/false);
  // What cannot be divided into records is not passed on.
  othersStored_ =
      result == Stored::kDamaged ? std::vector<OtherRecord>() : RecordsNotHeld(values_, stored.data);
  return result;
}

bool SettingsRecord::WriteOver(const KVLPropertySet::Properties& own, const RegistryValue& stored) {
  if (!HasKey()) return false;
  values_.SetProperties(own, /*notify=*/false);
  othersStored_ =
      stored.type == REG_BINARY ? RecordsNotHeld(values_, stored.data) : std::vector<OtherRecord>();
  return Save();
}

void SettingsRecord::PutBack(KVLPropertySet& set, KVLPropertySet::Properties& before) {
  try {
    set.MergeProperties(before, /*overwriteExisting=*/true, /*addMissing=*/false);
    // Names that came since go again.
    set.SetProperties(before, /*notify=*/false);
  } catch (...) {
    // A write that was not stored leaves nothing in the values for a later one to store.
    set.SwapProperties(before);
    throw;
  }
}

bool SettingsRecord::Save() {
  std::vector<uint8_t> bytes;
  return HasKey() && Compose(bytes) &&
         SetRegistryValue(registry_.GetKey(), valueName_.c_str(), REG_BINARY,
                          std::as_bytes(std::span(bytes))) == ERROR_SUCCESS;
}

bool SettingsRecord::Delete() { return RegDeleteValueW(key_.get(), valueName_.c_str()) == ERROR_SUCCESS; }
