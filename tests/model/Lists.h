#pragma once

#include "model/KVLAPOOperatingModeKey.h"
#include "model/KVLPropertySet.h"
#include "model/Text.h"
#include "tests/support/Testing.h"

// Lists, sets and keys in a form that a test can write down in one line.

inline KVLQTVValueList ListOf(const Controls& controls) {
  KVLQTVValueList list;
  for (const auto& [name, text] : controls) list.Set({name, text});
  return list;
}

inline KVLAPOOperatingModeKey KeyOf(const std::string& mode, const std::string& speakerType = "Speakers") {
  KVLAPOOperatingModeKey key;
  key.ReadFromList(ListOf({{"VEXA3-Operating Mode", mode}, {"VEXA3-Speaker Type", speakerType}}));
  return key;
}

// "A=1;B=2;", in the container's own order.
inline std::string Show(const KVLQTVValueList& list) {
  std::string text;
  for (const auto& [name, value] : list) text += value.GetName() + "=" + value.GetValueText() + ";";
  return text;
}

inline std::string Show(const KVLPropertySet& set) {
  std::string text;
  for (const KVLProperty& property : set.GetProperties()) {
    std::string value;
    PropertyValueToText(property.value, value);
    text += ToNarrowString(property.name) + "=" + value + ";";
  }
  return text;
}

// Whether the set holds this value, of this very kind.
inline bool Holds(const KVLPropertySet& set, const std::wstring& name, const boost::any& expected) {
  boost::any value;
  return set.GetValue(name, value) && value.type() == expected.type() && PropertyValuesEqual(value, expected);
}
