#pragma once

#include "model/KVLPropertySetRegistry.h"

// Where a store keeps its values: one binary value under an endpoint's settings key.
class SettingsRecord {
 public:
  // The watcher holds `lock` while it reloads `values`.
  SettingsRecord(KVLPropertySet& values, CriticalSection& lock) : values_(values), registry_(&lock) {}

  // Opens the key, which must exist, and lets the stored record override the values. When the key
  // does not open, one that was opened earlier stays in use for loading and saving.
  bool Open(const std::wstring& keyPath, const std::wstring& valueName, bool addMissing);
  bool HasKey() const { return registry_.GetKey() != nullptr; }

  // The stored values of the names that are already there.
  bool Refresh();
  // The stored record in place of all the values.
  bool Replace();
  bool Save();
  bool Delete();
  bool Watch(bool on) { return registry_.WatchValue(on, valueName_.c_str()); }

 private:
  KVLPropertySet& values_;
  UniqueKey key_;
  std::wstring valueName_;
  KVLPropertySetRegistry registry_;
};
