/*
 * Moves a property set to and from a registry key and runs a worker that follows the key.
 * Successful loads and saves of the single binary value end in Remember, which gives automatic
 * saves their target. The worker has two modes: without a callback it merges the watched value
 * into the set, otherwise it calls back. StopWatching clears the fields of both modes, so it has
 * to run before either is set, and StartWatching after.
 */
#include "model/KVLPropertySetRegistry.h"

#include "model/KVLPropertyRecord.h"
#include "model/RegistryProperty.h"
#include "platform/Registry.h"

KVLPropertySetRegistry::~KVLPropertySetRegistry() {
  // The worker uses the set, so it is stopped before the set is detached.
  StopWatching();
  AttachPropertySet(nullptr);
}

void KVLPropertySetRegistry::AttachPropertySet(KVLPropertySet* set) {
  // This object is registered with the set exactly while automatic saving is on and a set is
  // attached. SetAutoSave keeps the same rule from its side.
  if (autoSave_ && set_) set_->RemoveObserver(this);
  set_ = set;
  if (autoSave_ && set_) set_->AddObserver(this);
}

bool KVLPropertySetRegistry::SetKey(HKEY key) {
  key_ = DuplicateKey(key);
  return static_cast<bool>(key_);
}

bool KVLPropertySetRegistry::LoadBlob(const wchar_t* name, bool merge, bool overwriteExisting,
                                      bool addMissing) {
  return LoadBlobFrom(GetKey(), name, merge, overwriteExisting, addMissing);
}

bool KVLPropertySetRegistry::LoadBlobFrom(HKEY key, const std::wstring& name, bool merge,
                                          bool overwriteExisting, bool addMissing) {
  if (!set_) return false;
  const RegistryValue stored = QueryRegistryValue(key, name.c_str());
  if (stored.type != REG_BINARY || stored.data.empty()) return false;
  if (merge) {
    // An entry that could not be saved back would stop every later save.
    set_->MergeProperties(WritableEntries(ParseMergeableRecords(stored.data)), overwriteExisting, addMissing);
  } else if (!set_->Deserialize(stored.data)) {
    // The old entries are gone by now and the set holds what came before the bad record. The
    // remembered name stays the earlier one.
    return false;
  }
  Remember(name);
  return true;
}

bool KVLPropertySetRegistry::SaveBlob(const wchar_t* name) {
  const std::wstring target = name ? name : GetRememberedName();
  std::vector<uint8_t> bytes;
  // A set without entries gives no bytes and counts as a failure, so the stored value stays as it
  // is.
  if (!set_ || !set_->Serialize(bytes) || bytes.empty() ||
      SetRegistryValue(GetKey(), target.c_str(), REG_BINARY, std::as_bytes(std::span(bytes))) !=
          ERROR_SUCCESS) {
    return false;
  }
  Remember(target);
  return true;
}

bool KVLPropertySetRegistry::LoadValues() {
  if (!set_) return false;
  set_->Clear();
  constexpr DWORD kNameCapacity = 65536;
  std::vector<wchar_t> name(kNameCapacity);
  bool complete = true;
  for (DWORD index = 0;; ++index) {
    // Reset for each call, which overwrites it with the length found: after "Volume" it would be
    // 6, too small for a longer name.
    DWORD length = kNameCapacity;
    if (RegEnumValueW(GetKey(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      return complete;
    }
    KVLProperty property = {name.data(), {}};
    if (ReadRegistryValue(GetKey(), property)) {
      set_->SetValue(property.name, property.value);
    } else {
      complete = false;
    }
  }
}

bool KVLPropertySetRegistry::SaveValues() {
  if (!set_) return false;
  bool complete = true;
  for (const KVLProperty& property : set_->GetProperties())
    complete &= WriteRegistryValue(GetKey(), property);
  return complete;
}

void KVLPropertySetRegistry::SetAutoSave(bool on, const wchar_t*) {
  if (on == autoSave_) return;
  autoSave_ = on;
  if (!set_) return;
  if (on) {
    set_->AddObserver(this);
  } else {
    set_->RemoveObserver(this);
  }
}

void KVLPropertySetRegistry::OnPropertyChanged(KVLPropertySet*, const KVLProperty*) {
  if (autoSave_) SaveBlob(nullptr);
}

void KVLPropertySetRegistry::Remember(const std::wstring& name) {
  const std::lock_guard guard(nameLock_);
  rememberedName_ = name;
}

std::wstring KVLPropertySetRegistry::GetRememberedName() {
  const std::lock_guard guard(nameLock_);
  return rememberedName_;
}

bool KVLPropertySetRegistry::WatchValue(bool on, const wchar_t* name) {
  StopWatching();
  if (!on) return true;
  watchedName_ = name;
  return StartWatching();
}

bool KVLPropertySetRegistry::WatchWithCallback(IKVLPropertySetRegistryCallback* callback) {
  StopWatching();
  callback_ = callback;
  return !callback || StartWatching();
}

void KVLPropertySetRegistry::StopWatching() {
  watcher_.Stop();
  watchedName_.clear();
  callback_ = nullptr;
}

bool KVLPropertySetRegistry::StartWatching() {
  // A handle of the watcher's own, which SetKey cannot close under it.
  watchedKey_ = DuplicateKey(GetKey());
  // Drops a signal left by an earlier start whose wait timed out, since it would end the wait
  // below at once.
  ResetEvent(armedEvent_.get());
  if (!watcher_.Start(this)) return false;
  // So that the caller's next write is seen. The worker arms before anything else, but a host must
  // not hang on it.
  constexpr DWORD kArmingTimeoutMs = 5000;
  WaitForSingleObject(armedEvent_.get(), kArmingTimeoutMs);
  return true;
}

bool KVLPropertySetRegistry::Run(KVLThreadBasic&, HANDLE stopEvent) {
  const UniqueHandle changed(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  // The worker takes over the handle, which is closed when Run returns.
  const UniqueHandle ownKey = std::move(watchedKey_);
  const auto key = static_cast<HKEY>(ownKey.get());
  const HANDLE events[] = {stopEvent, changed.get()};

  // Each notification is armed before the work that follows the previous one, so no write is missed.
  for (bool starting = true;; starting = false) {
    const LSTATUS armed =
        RegNotifyChangeKeyValue(key, FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed.get(), TRUE);
    // Signalled even if arming failed, so that the starter does not wait out its 5 seconds.
    if (starting) SetEvent(armedEvent_.get());
    if (!callback_) {
      Reload(key, stopEvent);
    } else if (!starting) {
      callback_->OnRegistryKeyChanged(this);
    }
    // WAIT_OBJECT_0 + 1 is the change event. If both events are signalled the lower index wins, so
    // a stop is not held up by further changes.
    if (armed != ERROR_SUCCESS || WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
      return true;
    }
  }
}

void KVLPropertySetRegistry::Reload(HKEY key, HANDLE stopEvent) {
  std::unique_lock<CriticalSection> guard;
  if (reloadLock_) {
    // Whoever holds the lock may be waiting for this thread to stop.
    guard = std::unique_lock(*reloadLock_, std::defer_lock);
    while (!guard.try_lock()) {
      // Pauses for up to 1 ms between tries, and gives up without loading once a stop is asked
      // for.
      if (WaitForSingleObject(stopEvent, 1) != WAIT_TIMEOUT) return;
    }
  }
  // A copy of the name: an observer that stops the watcher clears it.
  LoadBlobFrom(key, std::wstring(watchedName_), /*merge=*/true, /*overwriteExisting=*/true,
               /*addMissing=*/false);
}
