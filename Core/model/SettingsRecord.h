#pragma once

#include "model/KVLPropertySetRegistry.h"
#include "model/RecordLock.h"
#include "platform/Registry.h"

// Where a store keeps its values: one binary value under an endpoint's settings key. Other stores and
// the audio engine's library write the same record, so a store takes no entry from it that it could
// not write back, and its writes keep the names that it does not hold.
class SettingsRecord {
 public:
  // The watcher holds `lock` while it reloads `values`.
  SettingsRecord(KVLPropertySet& values, CriticalSection& lock) : values_(values), registry_(&lock) {}

  // Opens the key, which must exist, and lets the stored record override the values. When the key
  // does not open, one that was opened earlier stays in use for loading and saving.
  bool Open(const std::wstring& keyPath, const std::wstring& valueName, bool addMissing);
  bool HasKey() const { return registry_.GetKey() != nullptr; }

  // The stored values of the names that are already there. True when a record is stored.
  bool Refresh();
  // Takes up what has been stored, applies `change` and stores the result, with no other store of
  // the process writing the record in between. A record that exists but cannot be read is left as it
  // is, and so are the values: a write would drop what others have stored in it. After a write that the
  // registry refuses, or a change or write that memory runs out for, `undo` puts back what `change`
  // changed, so that the values are as stored and no later write stores the change; `undo` must hold for
  // a change that stopped anywhere, and put it all back even where memory has run out for it. Without a
  // key, nothing is stored to keep to, and a change that completes stays.
  template <class Change, class Undo>
  bool Update(Change change, Undo undo) {
    const std::lock_guard guard(recordLock_);
    if (Merge(/*addMissing=*/false) == Merged::kUnread) return false;
    return StoredOrUndone(
        [&] {
          change();
          return Save();
        },
        undo);
  }

  // kForeign: whole records, some of a kind that this system does not read. kDamaged: the bytes do not
  // divide into whole records.
  enum class Stored { kAbsent, kWhole, kForeign, kDamaged };
  // A stored record of a name that the values do not hold.
  struct OtherRecord {
    std::wstring name;
    std::vector<uint8_t> bytes;
  };
  // The stored record in place of all the values, none of which is told. The values become `unstored`
  // where it is damaged, and `unstored` with the readable entries over it where it holds foreign ones.
  Stored Replace(const KVLPropertySet::Properties& unstored);
  // Applies `change`, then stores `own` in place of the record's entries of those names, and every other
  // stored name as it is now, byte for byte, with no other store of the process writing the record in
  // between. The values become `own`, so that no later write puts back what another writer has since
  // changed or deleted. A record that exists but cannot be read is left as it is, and `change` is not
  // applied. A write that the registry refuses, or that memory runs out for, puts the values back as
  // they were, and `undo` puts back the rest of what `change` changed; without a key, a write that
  // completes leaves the values `own` all the same.
  template <class Change, class Undo>
  bool Overwrite(const KVLPropertySet::Properties& own, Change change, Undo undo) {
    const std::lock_guard guard(recordLock_);
    const RegistryValue stored = ReadStored();
    if (stored.readFailed) return false;
    KVLPropertySet::Properties before = values_.GetProperties();
    std::vector<OtherRecord> othersBefore = othersStored_;
    return StoredOrUndone(
        [&] {
          change();
          return WriteOver(own, stored);
        },
        [&] {
          othersStored_ = std::move(othersBefore);
          undo();
          PutBack(values_, before);
        });
  }
  // Makes `set` hold `before` again, and tells each value that goes back as a change was told. Where
  // memory runs out for that, the rest go back untold, and `before` is left with what `set` held.
  static void PutBack(KVLPropertySet& set, KVLPropertySet::Properties& before);
  bool Save();
  bool Delete();
  bool Watch(bool on) { return registry_.WatchValue(on, valueName_.c_str()); }

 private:
  // kUnread: the record may exist but could not be read.
  enum class Merged { kStored, kAbsent, kUnread };
  // Without a key, nothing is stored.
  Merged Merge(bool addMissing);
  RegistryValue ReadStored(DWORD sizeGuess = kRegistrySizeGuess) const;
  // True when `store` stored the change. Otherwise, whether it failed or threw, nothing was stored:
  // `undo` runs first, after a failure only with a key.
  template <class Store, class Undo>
  bool StoredOrUndone(Store store, Undo undo) {
    try {
      if (store()) return true;
    } catch (...) {
      undo();
      throw;
    }
    if (HasKey()) undo();
    return false;
  }
  // Overwrite, once `stored` has been read.
  bool WriteOver(const KVLPropertySet::Properties& own, const RegistryValue& stored);
  // The values and then the stored names that they do not hold. False when that is no whole record.
  bool Compose(std::vector<uint8_t>& bytes);

  KVLPropertySet& values_;
  UniqueKey key_;
  std::wstring keyPath_;
  std::wstring valueName_;
  KVLPropertySetRegistry registry_;
  RecordLock recordLock_;
  std::vector<OtherRecord> othersStored_;
  // The values as records, made again only once they have changed: most reads find the record as it
  // was composed last, and compare.
  std::vector<uint8_t> serialized_;
  bool serializedWhole_ = false;
  std::optional<uint64_t> serializedAt_;  // the values' change count then
  // Somewhat more than the record had when it was last read, so that a read takes one call while the
  // record grows a little.
  DWORD sizeGuess_ = kRegistrySizeGuess;
};
