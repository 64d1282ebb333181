#pragma once

#include <optional>

#include "model/KVLAPOEndpointInfo.h"
#include "model/KVLAPOOperatingMode.h"
#include "model/SettingsRecord.h"

class KVLAPOPublicSettings;

class IKVLAPOSettingsCallback {
 public:
  virtual ~IKVLAPOSettingsCallback() = default;
  // Called on the thread that changes or reloads the value. It may call back into the store.
  virtual void OnSettingChanged(KVLAPOPublicSettings* store, const KVLQTVValue* value) = 0;
};

// Keeps the control values of one operating mode in the registry. Several stores may serve one mode,
// so each write first takes over what the others have stored.
// Lock order: the data's, then the record's, then the callback's.
class KVLAPOPublicSettings : private IKVLPropertySetNotify {
 public:
  KVLAPOPublicSettings() { values_.AddObserver(this); }
  ~KVLAPOPublicSettings() override;

  // Starts from the mode's public controls and removes any callback. False when the settings key
  // does not open.
  virtual bool Open(const KVLAPOEndpointInfo& endpoint, const KVLAPOOperatingMode& mode);

  // Refuses a name that the store does not hold, and a value that no record can hold; either leaves the
  // values and the record as they were, and so does a write that the registry refuses or that memory
  // runs out for.
  bool SetValue(const KVLQTVValue& value) { return Write(value) == Written::kStored; }
  // kHeld: taken into the values, with no key to store them under.
  enum class Written { kStored, kHeld, kRefused };
  // Once stored, `stored` (when given) becomes the values as a list. It is filled before the values are
  // stored, so that nothing is left to fail once they are; a write that stores nothing leaves it alone.
  Written Write(const KVLQTVValue& value, KVLQTVValueList* stored = nullptr);
  // Adds names, too.
  bool SetValues(const KVLQTVValueList& list, KVLQTVValueList* stored = nullptr);
  bool StoreDefaults();

  // Both are true when a record is stored. Without a key GetValues fills nothing; with one, a list
  // that is not empty only has its own names refreshed. Both fill a list aside and put it in place
  // whole, so one that throws leaves it as it was.
  bool GetValues(KVLQTVValueList& list, bool clearFirst);
  // GetValues with clearFirst, for a list that nothing else changes between these calls: `listed` is
  // what the last one answered. A list that was filled while the values were as they are now is left
  // as it is, since it would be filled the same again; the record is read all the same. Answers what
  // to pass next time, or none when the list was not filled.
  std::optional<uint64_t> RefreshValues(KVLQTVValueList& list, std::optional<uint64_t> listed);
  // The list always becomes the mode's configured controls, public and private.
  bool GetDefaultValues(KVLQTVValueList& list, bool clearFirst);

  // The record is watched while a callback is set. The callback runs with the data lock held, and during a
  // write with the record's lock too, so it may use this store but no other store of the same record.
  bool SetCallback(IKVLAPOSettingsCallback* callback);
  bool DeleteValue();

 protected:
  CriticalSection dataLock_;
  KVLPropertySet values_;
  KVLQTVValueList defaultList_;
  SettingsRecord record_{values_, dataLock_};

 private:
  // Update, with the values listed into `stored` once changed and before they are stored.
  template <class Change, class Undo>
  bool UpdateListing(Change change, Undo undo, KVLQTVValueList* stored);
  void OnPropertyChanged(KVLPropertySet* set, const KVLProperty* property) override;
  bool OnPropertyChanging(KVLPropertySet*, const KVLProperty*) override { return false; }

  KVLPropertySet defaults_;
  CriticalSection callbackLock_;
  IKVLAPOSettingsCallback* callback_ = nullptr;
};
