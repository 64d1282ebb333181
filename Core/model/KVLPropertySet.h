#pragma once

#include <atomic>
#include <set>
#include <span>

#include "model/KVLProperty.h"

class KVLPropertySet;

// An observer of a property set. It may change the set, and its observers, from a notification.
class IKVLPropertySetNotify {
 public:
  virtual ~IKVLPropertySetNotify() = default;
  // A property was added, or its value changed.
  virtual void OnPropertyChanged(KVLPropertySet* set, const KVLProperty* property) = 0;
  // An existing property is about to be given a value. The answer does not prevent that.
  virtual bool OnPropertyChanging(KVLPropertySet* set, const KVLProperty* property) = 0;
};

// Named, typed values in the order in which they were added: a settings record in memory. Names are
// looked up without regard to case. It has no lock; KVLPropertySetThreadsafe adds one.
class KVLPropertySet {
 public:
  using Properties = std::vector<KVLProperty>;

  virtual ~KVLPropertySet() = default;

  // Notifies unless the property already has that value, of that kind.
  virtual void SetValue(const std::wstring& name, const boost::any& value);
  void SetString(const std::wstring& name, const std::string& text) { SetValue(name, text); }
  void SetWideString(const std::wstring& name, const std::wstring& text) { SetValue(name, text); }
  void SetLong(const std::wstring& name, long number) { SetValue(name, number); }

  virtual bool GetValue(const std::wstring& name, boost::any& value) const;
  bool GetString(const std::wstring& name, std::string& text) const;
  bool GetWideString(const std::wstring& name, std::wstring& text) const;
  // Throws boost::bad_lexical_cast for a text that is not a whole number.
  bool GetLong(const std::wstring& name, long& number) const;

  virtual Properties GetProperties() const { return entries_; }
  virtual void SetProperties(const Properties& properties, bool notify);
  // Both exchange what is held for what is given, tell nobody and allocate nothing, so that an undo that
  // memory has run out for can still end with them. SwapValue is false, and does nothing, for a name that
  // is not held.
  virtual void SwapProperties(Properties& properties) noexcept;
  virtual bool SwapValue(const std::wstring& name, boost::any& value) noexcept;
  // Notifies nobody and leaves the modified flag alone.
  virtual void Clear() {
    ++changes_;
    entries_.clear();
  }
  void CopyFrom(const KVLPropertySet& other);

  void MergeProperties(const Properties& properties, bool overwriteExisting, bool addMissing);
  virtual void MergeFrom(const KVLPropertySet& other, bool overwriteExisting, bool addMissing);

  // False when an entry had to be left out.
  virtual bool Serialize(std::vector<uint8_t>& bytes) const;
  // Replaces the entries without notifying. False at a bad record; those before it stay.
  virtual bool Deserialize(std::span<const uint8_t> bytes);
  // Merges as many records as can be read.
  void MergeSerialized(std::span<const uint8_t> bytes, bool overwriteExisting, bool addMissing);

  // How often the entries have been changed so far, by any operation. While it stays the same, so do
  // they. Like the modified flag, it may be read without a lock.
  uint64_t GetChangeCount() const { return changes_; }

  void SetModified(bool modified) { modified_ = modified; }
  bool IsModified() const { return modified_; }

  virtual void AddObserver(IKVLPropertySetNotify* observer) { observers_.insert(observer); }
  virtual void RemoveObserver(IKVLPropertySetNotify* observer) { observers_.erase(observer); }
  void NotifyChanged(const KVLProperty* property);
  // True when any observer answered true.
  bool NotifyChanging(const KVLProperty* property);

 private:
  const KVLProperty* Find(const std::wstring& name) const;
  template <class Call>
  void ForEachObserver(Call call);

  std::atomic<bool> modified_ = false;
  std::atomic<uint64_t> changes_ = 0;
  std::set<IKVLPropertySetNotify*> observers_;
  Properties entries_;
};

// The entries that a merge takes from records: reading ends at an unusable header, and a record of
// an unknown type is skipped.
KVLPropertySet::Properties ParseMergeableRecords(std::span<const uint8_t> bytes);
// Likewise, into `entries`; true when reading ends with the bytes, not at an unusable header.
bool ParseMergeableRecords(std::span<const uint8_t> bytes, KVLPropertySet::Properties& entries);
