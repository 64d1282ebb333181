/*
 * Keeps a list of named values, reports changes to observers and turns the list into records and
 * back. Merges and notifying copies go through SetValue entry by entry, while the swaps and
 * Deserialize alter the list directly and tell nobody. ParseRecords is the one reading loop:
 * Deserialize has it stop at a bad value, merges have it skip one.
 */
#include "model/KVLPropertySet.h"

#include <algorithm>
#include <boost/lexical_cast/bad_lexical_cast.hpp>

#include "model/KVLPropertyRecord.h"
#include "model/NumberText.h"
#include "model/Text.h"

namespace {

enum class OnBadValue { Stop, Skip };

// True when all of the bytes were read. A single stray byte at the end is tolerated.
bool ParseRecords(std::span<const uint8_t> bytes, OnBadValue onBadValue,
                  KVLPropertySet::Properties& entries) {
  // If the records take 40 of 41 bytes, the last one is ignored; with 42, the remaining 2 are
  // parsed as another record. Empty input still reaches the parser once.
  do {
    KVLProperty entry;
    size_t consumed = 0;
    const bool parsed = ParsePropertyRecord(bytes, entry, consumed);
    if (consumed == 0 || (!parsed && onBadValue == OnBadValue::Stop)) return false;
    // Leaves out a record that ended up without a name or a value, such as one of unknown type.
    if (!entry.name.empty() && !entry.value.empty()) entries.push_back(std::move(entry));
    bytes = bytes.subspan(consumed);
  } while (bytes.size() > 1);
  return true;
}

}  // namespace

const KVLProperty* KVLPropertySet::Find(const std::wstring& name) const {
  const auto found = std::ranges::find_if(
      entries_, [&](const KVLProperty& entry) { return EqualsIgnoringCase(entry.name, name); });
  return found == entries_.end() ? nullptr : &*found;
}

void KVLPropertySet::SetValue(const std::wstring& name, const boost::any& value) {
  // Observers may add or remove entries, so they get a copy and no pointer is kept across their calls.
  const KVLProperty* stored = Find(name);
  // Keeps the spelling of the held entry: setting "volume" when "Volume" is held reports and
  // updates "Volume".
  const KVLProperty change = {stored ? stored->name : name, value};
  if (stored && !observers_.empty()) {
    NotifyChanging(&change);
    // An observer may have removed the entry, which is then appended anew, or moved it, which
    // leaves the old pointer dangling.
    stored = Find(change.name);
  }
  // Compared only after the notification, so observers hear OnPropertyChanging even for an equal
  // value. If one of them has stored the new value itself, nothing more happens.
  if (stored && PropertyValuesEqual(stored->value, change.value)) return;
  ++changes_;
  if (!stored) {
    entries_.push_back(change);
  } else {
    const_cast<KVLProperty*>(stored)->value = change.value;
  }
  NotifyChanged(&change);
}

bool KVLPropertySet::GetValue(const std::wstring& name, boost::any& value) const {
  const KVLProperty* stored = Find(name);
  if (stored) value = stored->value;
  return stored != nullptr;
}

bool KVLPropertySet::GetString(const std::wstring& name, std::string& text) const {
  boost::any value;
  return GetValue(name, value) && PropertyValueToText(value, text);
}

bool KVLPropertySet::GetWideString(const std::wstring& name, std::wstring& text) const {
  boost::any value;
  return GetValue(name, value) && PropertyValueToWideText(value, text);
}

bool KVLPropertySet::GetLong(const std::wstring& name, long& number) const {
  boost::any value;
  if (!GetValue(name, value)) return false;
  std::optional<long> converted = PropertyValueToInteger(value);
  // A text is converted afresh here, whatever the first conversion gave. Any other kind that does
  // not convert returns false and leaves `number` as it was.
  if (value.type() == typeid(std::string) || value.type() == typeid(std::wstring)) {
    std::string text;
    PropertyValueToText(value, text);
    converted = TextToInt(text);
    if (!converted) throw boost::bad_lexical_cast(value.type(), typeid(long));
  }
  number = converted.value_or(number);
  return converted.has_value();
}

void KVLPropertySet::SetProperties(const Properties& properties, bool notify) {
  // Clear tells nobody, so observers hear of the entries put in but not of those dropped. Repeated
  // names collapse into one with the last value, whereas the silent branch keeps them all.
  if (notify) {
    Clear();
    for (const KVLProperty& property : properties) SetValue(property.name, property.value);
  } else {
    ++changes_;
    entries_ = properties;
  }
  SetModified(true);
}

void KVLPropertySet::SwapProperties(Properties& properties) noexcept {
  ++changes_;
  entries_.swap(properties);
  SetModified(true);
}

bool KVLPropertySet::SwapValue(const std::wstring& name, boost::any& value) noexcept {
  auto* stored = const_cast<KVLProperty*>(Find(name));
  if (!stored) return false;
  ++changes_;
  stored->value.swap(value);
  SetModified(true);
  return true;
}

void KVLPropertySet::CopyFrom(const KVLPropertySet& other) {
  if (&other != this) SetProperties(other.GetProperties(), /*notify=*/true);
}

void KVLPropertySet::MergeProperties(const Properties& properties, bool overwriteExisting, bool addMissing) {
  for (const KVLProperty& property : properties) {
    boost::any current;
    // Looked up afresh for each entry, so repeats matter: if a missing name comes twice, adding
    // alone keeps the first value, adding with overwriting the last.
    if (GetValue(property.name, current) ? overwriteExisting : addMissing)
      SetValue(property.name, property.value);
  }
}

void KVLPropertySet::MergeFrom(const KVLPropertySet& other, bool overwriteExisting, bool addMissing) {
  MergeProperties(other.GetProperties(), overwriteExisting, addMissing);
}

bool KVLPropertySet::Serialize(std::vector<uint8_t>& bytes) const {
  bytes.clear();
  bool complete = true;
  for (const KVLProperty& entry : entries_) complete &= WritePropertyRecord(entry, bytes);
  return complete;
}

bool KVLPropertySet::Deserialize(std::span<const uint8_t> bytes) {
  Clear();
  // Set before parsing, because the old entries are gone even if the first record is bad.
  SetModified(true);
  return ParseRecords(bytes, OnBadValue::Stop, entries_);
}

void KVLPropertySet::MergeSerialized(std::span<const uint8_t> bytes, bool overwriteExisting,
                                     bool addMissing) {
  MergeProperties(ParseMergeableRecords(bytes), overwriteExisting, addMissing);
}

KVLPropertySet::Properties ParseMergeableRecords(std::span<const uint8_t> bytes) {
  KVLPropertySet::Properties properties;
  ParseMergeableRecords(bytes, properties);
  return properties;
}

bool ParseMergeableRecords(std::span<const uint8_t> bytes, KVLPropertySet::Properties& entries) {
  return ParseRecords(bytes, OnBadValue::Skip, entries);
}

// Finds its place afresh after each call, since an observer may add or remove observers.
template <class Call>
void KVLPropertySet::ForEachObserver(Call call) {
  // Observers are visited in pointer order. After the call `last` is only a search key, so an
  // observer may remove itself; one added during the pass is reached only if it sorts after the
  // current one.
  IKVLPropertySetNotify* last = nullptr;
  for (auto next = observers_.upper_bound(last); next != observers_.end();
       next = observers_.upper_bound(last)) {
    last = *next;
    call(*last);
  }
}

void KVLPropertySet::NotifyChanged(const KVLProperty* property) {
  SetModified(true);
  ForEachObserver([&](IKVLPropertySetNotify& observer) { observer.OnPropertyChanged(this, property); });
}

bool KVLPropertySet::NotifyChanging(const KVLProperty* property) {
  bool answer = false;
  ForEachObserver(
      [&](IKVLPropertySetNotify& observer) { answer |= observer.OnPropertyChanging(this, property); });
  return answer;
}
