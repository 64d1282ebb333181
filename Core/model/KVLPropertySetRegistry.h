#pragma once

#include "model/KVLPropertySet.h"
#include "model/KVLThreadBasic.h"
#include "platform/CriticalSection.h"

class KVLPropertySetRegistry;

class IKVLPropertySetRegistryCallback {
 public:
  virtual ~IKVLPropertySetRegistryCallback() = default;
  // Called on the watcher thread.
  virtual void OnRegistryKeyChanged(KVLPropertySetRegistry* registry) = 0;
};

// Binds a property set to an open registry key, as one binary value or as one value per property,
// and can follow the key's changes on a watcher thread.
class KVLPropertySetRegistry : private IKVLPropertySetNotify, private IKVLThreadBasicWorker {
 public:
  // The watcher holds `reloadLock` while it reloads. Without one, a watched set must be thread-safe.
  explicit KVLPropertySetRegistry(CriticalSection* reloadLock = nullptr) : reloadLock_(reloadLock) {}
  ~KVLPropertySetRegistry() override;

  // The set is not owned and may be null.
  void AttachPropertySet(KVLPropertySet* set);
  // Keeps a duplicate of the handle. True when a key is now held.
  bool SetKey(HKEY key);
  HKEY GetKey() const { return static_cast<HKEY>(key_.get()); }

  // A value that is missing, empty or not binary leaves the set as it is. A merge takes no entry that
  // SaveBlob could not write back, such as an empty text.
  bool LoadBlob(const wchar_t* name, bool merge, bool overwriteExisting = false, bool addMissing = false);
  // Never writes an empty or incomplete record. Null means the value last loaded or saved.
  bool SaveBlob(const wchar_t* name);

  // Both go on past a value that fails, and then answer false.
  bool LoadValues();
  bool SaveValues();

  // Saves at every change of the set, always under the name last loaded or saved.
  void SetAutoSave(bool on, const wchar_t* unusedName);

  // The watcher merges the value into the set's existing names at its start and after each change.
  // Both return once the watcher listens, so that a write made after them is seen.
  bool WatchValue(bool on, const wchar_t* name);
  // The watcher calls back after each change instead. Null stops it.
  bool WatchWithCallback(IKVLPropertySetRegistryCallback* callback);

 private:
  void OnPropertyChanged(KVLPropertySet* set, const KVLProperty* property) override;
  bool OnPropertyChanging(KVLPropertySet*, const KVLProperty*) override { return false; }
  bool Run(KVLThreadBasic& thread, HANDLE stopEvent) override;

  bool LoadBlobFrom(HKEY key, const std::wstring& name, bool merge, bool overwriteExisting, bool addMissing);
  void Reload(HKEY key, HANDLE stopEvent);
  void StopWatching();
  bool StartWatching();
  void Remember(const std::wstring& name);
  std::wstring GetRememberedName();

  CriticalSection* reloadLock_;
  KVLPropertySet* set_ = nullptr;
  UniqueHandle key_;
  bool autoSave_ = false;

  // The watcher's loads are remembered too, so the name has a lock.
  CriticalSection nameLock_;
  std::wstring rememberedName_;

  UniqueHandle watchedKey_;
  // Set by the watcher once it listens.
  UniqueHandle armedEvent_{CreateEventW(nullptr, /*manual reset*/ FALSE, FALSE, nullptr)};
  std::wstring watchedName_;
  IKVLPropertySetRegistryCallback* callback_ = nullptr;
  KVLThreadBasic watcher_;
};
