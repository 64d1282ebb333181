#include "model/KVLAPOPublicSettings.h"

#include "model/KVLPropertyRecord.h"
#include "model/ValueListConversions.h"
#include "platform/Module.h"

namespace {

// The key and the name of the value that hold a mode's controls.
std::pair<std::wstring, std::wstring> GetModeSettingsLocation(const KVLAPOEndpointInfo& endpoint,
                                                              const KVLAPOOperatingMode& mode) {
  return {endpoint.settingsKeyPath, mode.GetKey().GetName()};
}

}  // namespace

KVLAPOPublicSettings::~KVLAPOPublicSettings() {
  // While the process exits, a thread that the exit ended inside a call may still own a lock of the
  // store, and Windows ends the whole process where another thread enters it.
  if (!Module::ProcessIsEnding()) SetCallback(nullptr);
}

bool KVLAPOPublicSettings::Open(const KVLAPOEndpointInfo& endpoint, const KVLAPOOperatingMode& mode) {
  SetCallback(nullptr);
  const std::lock_guard guard(dataLock_);
  values_.Clear();
  defaultList_ = mode.GetAllControls();
  StoreValueList(mode.GetPublicControls(), values_);
  const auto [keyPath, valueName] = GetModeSettingsLocation(endpoint, mode);
  return record_.Open(keyPath, valueName, /*addMissing=*/false);
}

auto KVLAPOPublicSettings::Write(const KVLQTVValue& value) -> Written {
  const std::lock_guard guard(dataLock_);
  const std::wstring name = value.GetWideName();
  boost::any current;
  if (!values_.GetValue(name, current)) return Written::kRefused;
  // Taken into the set, a value that no record can hold, such as an empty text, would fail every later
  // write of the set.
  const KVLProperty entry{name, value.GetValueText()};
  if (!IsWritable(entry)) return Written::kRefused;
  // What was stored of it, once the record has been taken up.
  boost::any stored;
  const bool written = record_.Update(
      [&] {
        values_.GetValue(entry.name, stored);
        values_.SetValue(entry.name, entry.value);
      },
      [&] { values_.SetValue(entry.name, stored); });
  if (written) return Written::kStored;
  return record_.HasKey() ? Written::kRefused : Written::kHeld;
}

bool KVLAPOPublicSettings::SetValues(const KVLQTVValueList& list) {
  const std::lock_guard guard(dataLock_);
  KVLPropertySet::Properties stored;
  return record_.Update(
      [&] {
        stored = values_.GetProperties();
        StoreValueList(list, values_);
      },
      [&] { SettingsRecord::PutBack(values_, stored); });
}

bool KVLAPOPublicSettings::StoreDefaults() {
  const std::lock_guard guard(dataLock_);
  const KVLPropertySet::Properties before = defaults_.GetProperties();
  return record_.Update([&] { StoreValueList(defaultList_, defaults_); },
                        [&] { SettingsRecord::PutBack(defaults_, before); });
}

bool KVLAPOPublicSettings::GetValues(KVLQTVValueList& list, bool clearFirst) {
  const std::lock_guard guard(dataLock_);
  if (clearFirst) list.Clear();
  if (!record_.HasKey()) return false;
  const bool stored = record_.Refresh();
  LoadValueList(values_, list);
  return stored;
}

std::optional<uint64_t> KVLAPOPublicSettings::RefreshValues(KVLQTVValueList& list,
                                                            std::optional<uint64_t> listed) {
  const std::lock_guard guard(dataLock_);
  try {
    record_.Refresh();
  } catch (...) {
    // As GetValues, which empties the list first, leaves it.
    list.Clear();
    throw;
  }
  if (record_.HasKey() && values_.GetChangeCount() == listed) return listed;
  list.Clear();
  if (!record_.HasKey()) return std::nullopt;
  LoadValueList(values_, list);
  return values_.GetChangeCount();
}

bool KVLAPOPublicSettings::GetDefaultValues(KVLQTVValueList& list, bool /*clearFirst*/) {
  const std::lock_guard guard(dataLock_);
  const bool stored = record_.Refresh();
  if (record_.HasKey()) LoadValueList(defaults_, defaultList_);
  list = defaultList_;
  return stored;
}

bool KVLAPOPublicSettings::SetCallback(IKVLAPOSettingsCallback* callback) {
  {
    const std::lock_guard guard(callbackLock_);
    callback_ = callback;
  }
  return record_.Watch(callback != nullptr);
}

bool KVLAPOPublicSettings::DeleteValue() {
  const std::lock_guard guard(dataLock_);
  return record_.Delete();
}

void KVLAPOPublicSettings::OnPropertyChanged(KVLPropertySet*, const KVLProperty* property) {
  const std::lock_guard guard(callbackLock_);
  KVLQTVValue value;
  if (callback_ && PropertyToValue(*property, value)) callback_->OnSettingChanged(this, &value);
}
