/*
 * Compares property values and converts them to text or integers. Each function visits the value
 * with its real type, and for text that type selects the matching ToText overload. A value outside
 * the supported kinds is never visited, so the result set beforehand stands: unequal, empty text
 * or no number.
 */
#include "model/KVLProperty.h"

#include <concepts>

#include "model/NumberText.h"
#include "model/Text.h"

namespace {

std::string ToText(std::integral auto number) { return NumberToText(static_cast<long>(number)); }
std::string ToText(std::floating_point auto number) { return NumberToText(number); }
std::string ToText(const std::string& text) { return text; }
std::string ToText(const std::wstring& text) { return ToNarrowString(text); }

template <class Byte>
std::string ToText(const std::vector<Byte>& bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Each element is taken as unsigned first: a char of -1 becomes 255 and gives FF, where a
  // negative number would index outside the digits.
  for (const uint8_t byte : bytes) text += {kDigits[byte >> 4], kDigits[byte & 0xF]};
  return text;
}

}  // namespace

bool PropertyValuesEqual(const boost::any& a, const boost::any& b) {
  bool equal = false;
  VisitPropertyValue(a, [&]<class Held>(KVLPropertyValueType, const Held& held) {
    // The cast gives null when the other value is of a different type, so an int 1 does not equal
    // a long 1.
    const Held* other = boost::any_cast<Held>(&b);
    equal = other && *other == held;
  });
  return equal;
}

bool PropertyValueToText(const boost::any& value, std::string& text) {
  text.clear();
  return VisitPropertyValue(value, [&](KVLPropertyValueType, const auto& held) { text = ToText(held); });
}

bool PropertyValueToWideText(const boost::any& value, std::wstring& text) {
  // Wide text is copied directly, since a detour through narrow text could lose characters.
  if (const auto* wide = boost::any_cast<std::wstring>(&value)) {
    text = *wide;
    return true;
  }
  std::string narrow;
  const bool converted = PropertyValueToText(value, narrow);
  NarrowToWideString(narrow.c_str(), text);
  return converted;
}

std::optional<long> PropertyValueToInteger(const boost::any& value) {
  std::optional<long> number;
  VisitPropertyValue(value, [&]<class Held>(KVLPropertyValueType, const Held& held) {
    if constexpr (std::integral<Held>) number = held;
  });
  return number;
}
