/*
 * Keeps one mode's control values in memory and in step with its registry record. A write hands
 * the record a change and an undo: the stored state is taken up first, the change is applied to
 * it, and the undo runs if storing fails. Reads refresh from the record before they list the
 * values. The data lock covers the values and lists and is shared with the record, while a
 * separate lock guards the callback pointer.
 */
#include "model/KVLAPOPublicSettings.h"

#include <type_traits>

#include "model/KVLPropertyRecord.h"
#include "model/ValueListConversions.h"

namespace {

// The key and the name of the value that hold a mode's controls.
std::pair<std::wstring, std::wstring> GetModeSettingsLocation(const KVLAPOEndpointInfo& endpoint,
                                                              const KVLAPOOperatingMode& mode) {
  // The modes of an endpoint share one registry key and differ in the name of the value.
  return {endpoint.settingsKeyPath, mode.GetKey().GetName()};
}

}  // namespace

KVLAPOPublicSettings::~KVLAPOPublicSettings() { SetCallback(nullptr); }

bool KVLAPOPublicSettings::Open(const KVLAPOEndpointInfo& endpoint, const KVLAPOOperatingMode& mode) {
  // With the callback gone first, clearing and refilling the values below is not reported to it.
  SetCallback(nullptr);
  const std::lock_guard guard(dataLock_);
  values_.Clear();
  defaultList_ = mode.GetAllControls();
  // Write accepts only names held in this set, so a private control that is not public too is
  // refused at first.
  StoreValueList(mode.GetPublicControls(), values_);
  const auto [keyPath, valueName] = GetModeSettingsLocation(endpoint, mode);
  return record_.Open(keyPath, valueName, /*addMissing=*/false);
}

template <class Change, class Undo>
bool KVLAPOPublicSettings::UpdateListing(Change change, Undo undo, KVLQTVValueList* stored) {
  // The list is moved out after the record is stored, when an exception would report a failure
  // that did not happen.
  static_assert(std::is_nothrow_move_assignable_v<KVLQTVValueList>);
  KVLQTVValueList listed;
  const bool written = record_.Update(
      [&] {
        change();
        // Listing may run out of memory, so it is done inside the change, where the undo can still
        // follow.
        if (stored) LoadValueList(values_, listed);
      },
      undo);
  if (written && stored) *stored = std::move(listed);
  return written;
}

auto KVLAPOPublicSettings::Write(const KVLQTVValue& value, KVLQTVValueList* stored) -> Written {
  const std::lock_guard guard(dataLock_);
  const std::wstring name = value.GetWideName();
  boost::any current;
  if (!values_.GetValue(name, current)) return Written::kRefused;
  // Taken into the set, a value that no record can hold, such as an empty text, would fail every later
  // write of the set.
  const KVLProperty entry{name, value.GetValueText()};
  if (!IsWritable(entry)) return Written::kRefused;
  // What was stored of it, once the record has been taken up; nothing is put back before it is known.
  std::optional<boost::any> was;
  const bool written = UpdateListing(
      [&] {
        boost::any held;
        values_.GetValue(entry.name, held);
        // The old value is saved before the new one is set, so a throw from SetValue can be
        // undone. A throw before this point leaves `was` empty, and the undo then has nothing to
        // do.
        was.emplace(std::move(held));
        values_.SetValue(entry.name, entry.value);
      },
      [&] {
        if (!was) return;
        try {
          values_.SetValue(entry.name, *was);
        } catch (...) {
          // Swapping needs no copy of the old value, so it can restore it where SetValue threw.
          // The exception still goes on to the caller of the undo.
          values_.SwapValue(entry.name, *was);
          throw;
        }
      },
      stored);
  if (written) return Written::kStored;
  // Without a key the change stays in the values; with one, a failed write has been undone.
  return record_.HasKey() ? Written::kRefused : Written::kHeld;
}

bool KVLAPOPublicSettings::SetValues(const KVLQTVValueList& list, KVLQTVValueList* stored) {
  const std::lock_guard guard(dataLock_);
  std::optional<KVLPropertySet::Properties> before;
  return UpdateListing(
      [&] {
        // The whole set is kept, since the list may add names as well as change values. It is
        // copied inside the change so that it includes what other stores have written.
        before = values_.GetProperties();
        StoreValueList(list, values_);
      },
      [&] {
        if (before) SettingsRecord::PutBack(values_, *before);
      },
      stored);
}

bool KVLAPOPublicSettings::StoreDefaults() {
  const std::lock_guard guard(dataLock_);
  KVLPropertySet::Properties before = defaults_.GetProperties();
  return record_.Update([&] { StoreValueList(defaultList_, defaults_); },
                        [&] { SettingsRecord::PutBack(defaults_, before); });
}

bool KVLAPOPublicSettings::GetValues(KVLQTVValueList& list, bool clearFirst) {
  const std::lock_guard guard(dataLock_);
  KVLQTVValueList filled;
  if (!clearFirst) filled = list;
  if (!record_.HasKey()) {
    // Without a key, `clearFirst` leaves the caller an empty list; otherwise the list comes back
    // unchanged.
    list = std::move(filled);
    return false;
  }
  const bool stored = record_.Refresh();
  LoadValueList(values_, filled);
  list = std::move(filled);
  return stored;
}

std::optional<uint64_t> KVLAPOPublicSettings::RefreshValues(KVLQTVValueList& list,
                                                            std::optional<uint64_t> listed) {
  const std::lock_guard guard(dataLock_);
  record_.Refresh();
  // An empty `listed` equals no count, so a first call fills the list. If the last answer was 7
  // and the count is still 7 after the refresh, the list is left alone; at 8 it is filled again
  // and 8 is answered.
  if (record_.HasKey() && values_.GetChangeCount() == listed) return listed;
  KVLQTVValueList filled;
  if (record_.HasKey()) LoadValueList(values_, filled);
  list = std::move(filled);
  if (!record_.HasKey()) return std::nullopt;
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
  // The callback lock is released before the record is called, because the lock order puts the
  // record's lock first.
  return record_.Watch(callback != nullptr);
}

bool KVLAPOPublicSettings::DeleteValue() {
  const std::lock_guard guard(dataLock_);
  return record_.Delete();
}

void KVLAPOPublicSettings::OnPropertyChanged(KVLPropertySet*, const KVLProperty* property) {
  // The lock is held through the call, so SetCallback on another thread waits for a running
  // callback to end. A property that does not convert to a control value is not reported.
  const std::lock_guard guard(callbackLock_);
  KVLQTVValue value;
  if (callback_ && PropertyToValue(*property, value)) callback_->OnSettingChanged(this, &value);
}
