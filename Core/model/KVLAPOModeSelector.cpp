#include "model/KVLAPOModeSelector.h"

#include <type_traits>

#include "model/ValueListConversions.h"

KVLAPOModeSelector::~KVLAPOModeSelector() { SetCallback(nullptr); }

bool KVLAPOModeSelector::Open(const KVLAPOEndpointInfo& endpoint, const KVLAPOOperatingModeKey& defaultKey) {
  const std::lock_guard guard(values_.GetLock());
  unstoredKey_ = defaultKey;
  StoreValueList(defaultKey.ToList(), values_);
  return record_.Open(endpoint.settingsKeyPath, L"KvlApoCurrOpMode", /*addMissing=*/true);
}

bool KVLAPOModeSelector::SetCurrentMode(const KVLAPOOperatingModeKey& key) {
  // A reload in between would put the old mode back, or half of it.
  const std::lock_guard guard(values_.GetLock());
  // The record's other names belong to other writers, whatever was read of them before.
  KVLPropertySet mode;
  StoreValueList(key.ToList(), mode);
  // A mode that was not stored is not the one that holds while nothing is stored. Without a key there is
  // nothing stored, and the mode set holds.
  KVLAPOOperatingModeKey previous = unstoredKey_;
  static_assert(std::is_nothrow_move_assignable_v<KVLAPOOperatingModeKey>);
  return record_.Overwrite(
      mode.GetProperties(),
      [&] {
        unstoredKey_ = key;
        StoreValueList(key.ToList(), values_);
      },
      // Nothing to allocate: the undo runs where memory may have run out.
      [&] { unstoredKey_ = std::move(previous); });
}

bool KVLAPOModeSelector::GetCurrentMode(KVLAPOOperatingModeKey& key) {
  const std::lock_guard guard(values_.GetLock());
  // A record that cannot be divided into whole records counts as none, since part of one could name a
  // mode that nobody chose; entries of unknown kinds are passed over.
  KVLPropertySet unstored;
  StoreValueList(unstoredKey_.ToList(), unstored);
  const bool loaded = record_.Replace(unstored.GetProperties()) == SettingsRecord::Stored::kWhole;
  KVLQTVValueList list;
  LoadValueList(values_, list);
  return key.ReadFromList(list) && loaded;
}

bool KVLAPOModeSelector::SetCallback(IKVLAPOModeSelectorCallback* callback) {
  {
    const std::lock_guard guard(callbackLock_);
    callback_ = callback;
  }
  if (callback) {
    values_.AddObserver(this);
  } else {
    values_.RemoveObserver(this);
  }
  return record_.Watch(callback != nullptr);
}

void KVLAPOModeSelector::OnPropertyChanged(KVLPropertySet*, const KVLProperty* property) {
  const std::lock_guard guard(callbackLock_);
  KVLQTVValue value;
  if (callback_ && PropertyToValue(*property, value)) callback_->OnModeChanged();
}
