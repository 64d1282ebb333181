#include "model/SettingsRecord.h"

#include "model/KVLPropertyRecord.h"
#include "platform/Registry.h"

namespace {

// Leaves out the entries that could not be written back, such as an empty text.
KVLPropertySet::Properties Writable(KVLPropertySet::Properties entries) {
  std::vector<uint8_t> scratch;
  std::erase_if(entries, [&](const KVLProperty& entry) {
    scratch.clear();
    return !WritePropertyRecord(entry, scratch);
  });
  return entries;
}

bool Holds(const KVLPropertySet& set, const std::wstring& name) {
  boost::any value;
  return set.GetValue(name, value);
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

bool SettingsRecord::Refresh() { return HasKey() && Merge(/*addMissing=*/false); }

bool SettingsRecord::Merge(bool addMissing) {
  const RegistryValue stored = QueryRegistryValue(registry_.GetKey(), valueName_.c_str());
  if (stored.type != REG_BINARY || stored.data.empty()) {
    othersStored_.clear();
    return false;
  }
  // Mostly nobody else has written since, and comparing costs far less than merging.
  std::vector<uint8_t> held;
  if (Compose(held) && held == stored.data) return true;

  const KVLPropertySet::Properties entries = Writable(ParseMergeableRecords(stored.data));
  values_.MergeProperties(entries, /*overwriteExisting=*/true, addMissing);
  // One entry for each name, as a merge would leave it.
  KVLPropertySet others;
  for (const KVLProperty& entry : entries) {
    if (!Holds(values_, entry.name)) others.SetValue(entry.name, entry.value);
  }
  othersStored_ = others.GetProperties();
  return true;
}

bool SettingsRecord::Compose(std::vector<uint8_t>& bytes) const {
  if (!values_.Serialize(bytes)) return false;
  for (const KVLProperty& entry : othersStored_) {
    if (!Holds(values_, entry.name)) WritePropertyRecord(entry, bytes);
  }
  return !bytes.empty();
}

auto SettingsRecord::Replace() -> Stored {
  if (!HasKey()) return Stored::kAbsent;
  const RegistryValue stored = QueryRegistryValue(registry_.GetKey(), valueName_.c_str());
  if (stored.type != REG_BINARY || stored.data.empty()) return Stored::kAbsent;
  KVLPropertySet parsed;
  if (!parsed.Deserialize(stored.data)) return Stored::kDamaged;
  values_.SetProperties(Writable(parsed.GetProperties()), /*notify=*/false);
  return Stored::kWhole;
}

bool SettingsRecord::Save() {
  std::vector<uint8_t> bytes;
  return HasKey() && Compose(bytes) &&
         SetRegistryValue(registry_.GetKey(), valueName_.c_str(), REG_BINARY,
                          std::as_bytes(std::span(bytes))) == ERROR_SUCCESS;
}

bool SettingsRecord::Delete() { return RegDeleteValueW(key_.get(), valueName_.c_str()) == ERROR_SUCCESS; }
