#include "model/SettingsRecord.h"

#include "platform/Registry.h"

bool SettingsRecord::Open(const std::wstring& keyPath, const std::wstring& valueName, bool addMissing) {
  valueName_ = valueName;
  key_.reset();
  // An empty path would open HKEY_LOCAL_MACHINE itself.
  if (!keyPath.empty()) key_ = OpenMachineKey(keyPath, KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_NOTIFY);
  if (!key_) return false;
  registry_.SetKey(key_.get());
  registry_.AttachPropertySet(&values_);
  registry_.LoadBlob(valueName_.c_str(), /*merge=*/true, /*overwriteExisting=*/true, addMissing);
  return true;
}

bool SettingsRecord::Refresh() {
  if (!HasKey()) return false;
  const RegistryValue stored = QueryRegistryValue(registry_.GetKey(), valueName_.c_str());
  if (stored.type != REG_BINARY || stored.data.empty()) return false;
  // Mostly nobody else has written since, and comparing costs far less than merging.
  std::vector<uint8_t> held;
  values_.Serialize(held);
  if (held != stored.data)
    values_.MergeSerialized(stored.data, /*overwriteExisting=*/true, /*addMissing=*/false);
  return true;
}

bool SettingsRecord::Replace() { return HasKey() && registry_.LoadBlob(valueName_.c_str(), /*merge=*/false); }

bool SettingsRecord::Save() { return HasKey() && registry_.SaveBlob(valueName_.c_str()); }

bool SettingsRecord::Delete() { return RegDeleteValueW(key_.get(), valueName_.c_str()) == ERROR_SUCCESS; }
