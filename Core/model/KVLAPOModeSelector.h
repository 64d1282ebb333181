#pragma once

#include "model/KVLAPOEndpointInfo.h"
#include "model/KVLAPOOperatingModeKey.h"
#include "model/KVLPropertySetThreadsafe.h"
#include "model/SettingsRecord.h"

class IKVLAPOModeSelectorCallback {
 public:
  virtual ~IKVLAPOModeSelectorCallback() = default;
  // Called for each half of the key that changes, on the thread that changes or reloads it.
  virtual void OnModeChanged() = 0;
};

// Keeps an endpoint's current operating mode in the registry.
// Lock order: that of the values, then the record's, then the callback's.
class KVLAPOModeSelector : private IKVLPropertySetNotify {
 public:
  ~KVLAPOModeSelector() override;

  // `defaultKey` holds until a mode is stored. False when the settings key does not open.
  bool Open(const KVLAPOEndpointInfo& endpoint, const KVLAPOOperatingModeKey& defaultKey);
  bool SetCurrentMode(const KVLAPOOperatingModeKey& key);
  // Always fills the key; true when it is a valid one from a record read whole. A record that cannot
  // be divided into whole records counts as none; entries that this system cannot read are passed
  // over, and the result is then false.
  bool GetCurrentMode(KVLAPOOperatingModeKey& key);
  // The record is watched while a callback is set. During SetCurrentMode the callback runs with the
  // record's lock held, so it may use this selector but no other selector of the same record.
  bool SetCallback(IKVLAPOModeSelectorCallback* callback);
  bool DeleteValue() { return record_.Delete(); }

 private:
  void OnPropertyChanged(KVLPropertySet* set, const KVLProperty* property) override;
  bool OnPropertyChanging(KVLPropertySet*, const KVLProperty*) override { return false; }

  CriticalSection callbackLock_;
  IKVLAPOModeSelectorCallback* callback_ = nullptr;
  KVLPropertySetThreadsafe values_;
  // What holds while nothing is stored: the default, or the mode last set.
  KVLAPOOperatingModeKey unstoredKey_;
  SettingsRecord record_{values_, values_.GetLock()};
};
