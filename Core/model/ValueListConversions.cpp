/*
 * Copies values between a stored property set and a value list, converting names and wide text on
 * the way. Loading and refreshing both pass through TakeValue, which picks the kinds that convert
 * and leaves an entry's value alone for the rest.
 */
#include "model/ValueListConversions.h"

#include "model/Text.h"

namespace {

bool TakeValue(const boost::any& held, KVLQTVValue& value) {
  if (held.type() == typeid(std::string) || held.type() == typeid(long)) {
    value.SetValue(held);
    return true;
  }
  const auto* wide = boost::any_cast<std::wstring>(&held);
  if (wide) value.SetValueFromWide(*wide);
  return wide != nullptr;
}

}  // namespace

bool PropertyToValue(const KVLProperty& property, KVLQTVValue& value) {
  value.SetName(ToNarrowString(property.name));
  return TakeValue(property.value, value);
}

void LoadValueList(const KVLPropertySet& set, KVLQTVValueList& list) {
  if (!list.empty()) return RefreshValueList(list, set);
  for (const KVLProperty& property : set.GetProperties()) {
    KVLQTVValue value;
    // The result is not needed: a property of another kind still gets an entry under its name,
    // with no value taken from the set.
    PropertyToValue(property, value);
    list.Set(std::move(value));
  }
}

void RefreshValueList(KVLQTVValueList& list, const KVLPropertySet& set) {
  for (auto& [name, entry] : list) RefreshValueListEntry(set, entry);
}

void RefreshValueListEntry(const KVLPropertySet& set, KVLQTVValue& entry) {
  boost::any held;
  if (set.GetValue(entry.GetWideName(), held)) TakeValue(held, entry);
}

void StoreValueList(const KVLQTVValueList& list, KVLPropertySet& set) {
  for (const auto& [name, value] : list) set.SetString(value.GetWideName(), value.GetValueText());
}
