/*
 * Converts a held value to text, int or float according to its kind. Comparison goes through the
 * text form, so values of different kinds can be equal. For an int, a text with a point goes
 * through DecimalTextToInt, and one without is parsed as an integer. A result of -1 may also be a
 * value that really is -1, so it does not prove a failure.
 */
#include "model/KVLQTVValue.h"

#include <cmath>
#include <limits>

#include "model/NumberText.h"
#include "model/Text.h"

namespace {

constexpr int kNotConvertible = -1;
constexpr float kIntLimit = 2147483648.0f;

std::optional<long> HeldInteger(const boost::any& value) {
  if (const auto* number = boost::any_cast<long>(&value)) return *number;
  if (const auto* number = boost::any_cast<int>(&value)) return *number;
  return std::nullopt;
}

// Accepts a number below 1 in magnitude (as 0), or one that is whole to within the float epsilon.
int DecimalTextToInt(const std::string& text) {
  const std::optional<float> number = TextToFloat(text);
  // The negated comparison also turns away a NaN, for which < is false.
  if (!number || !(std::abs(*number) < kIntLimit)) return kNotConvertible;
  const float whole = std::trunc(*number);
  // "3.5" gives 3.5 / 3 - 1, about 0.17, and is refused; "3.0" gives 0 and reads as 3. The zero
  // test avoids a division by zero for "0.7".
  if (whole != 0 && std::abs(*number / whole - 1) > std::numeric_limits<float>::epsilon()) {
    return kNotConvertible;
  }
  return static_cast<int>(whole);
}

}  // namespace

bool AnyToText(const boost::any& value, std::string& text) {
  if (const auto* held = boost::any_cast<std::string>(&value)) {
    text = *held;
  } else if (const std::optional<long> integer = HeldInteger(value)) {
    text = NumberToText(*integer);
  } else if (const auto* real = boost::any_cast<float>(&value)) {
    text = NumberToText(*real);
  } else {
    text.clear();
  }
  return !text.empty();
}

bool KVLQTVValue::operator==(const KVLQTVValue& other) const {
  return name_ == other.name_ && GetValueText() == other.GetValueText();
}

std::wstring KVLQTVValue::GetWideName() const { return ToWideString(name_); }

std::string_view KVLQTVValue::GetShortName() const {
  const size_t colon = name_.find(':');
  // "a:b:c" gives "b:c". The view points into name_, so it must not outlive the object or a
  // SetName.
  return std::string_view(name_).substr(colon == name_.npos ? 0 : colon + 1);
}

std::string KVLQTVValue::GetValueText() const {
  std::string text;
  AnyToText(value_, text);
  return text;
}

std::wstring KVLQTVValue::GetValueWideText() const { return ToWideString(GetValueText()); }

int KVLQTVValue::GetValueInt() const {
  if (const auto* text = boost::any_cast<std::string>(&value_)) {
    if (*text == "Enabled") return 1;
    if (*text == "Disabled") return 0;
    if (text->find('.') != text->npos) return DecimalTextToInt(*text);
    return TextToInt(*text).value_or(kNotConvertible);
  }
  if (const std::optional<long> integer = HeldInteger(value_)) return *integer;
  const auto* real = boost::any_cast<float>(&value_);
  // The lower limit fits an int and the upper one does not, hence >= and <. Fractions are cut off,
  // so 2.9 reads as 2.
  return real && *real >= -kIntLimit && *real < kIntLimit ? static_cast<int>(*real) : kNotConvertible;
}

float KVLQTVValue::GetValueFloat() const {
  if (const auto* text = boost::any_cast<std::string>(&value_))
    return TextToFloat(*text).value_or(kNotConvertible);
  if (const auto* real = boost::any_cast<float>(&value_)) return *real;
  return static_cast<float>(HeldInteger(value_).value_or(kNotConvertible));
}

void KVLQTVValue::SetValueFromWide(const std::wstring& text) {
  std::string narrow;
  if (WideToNarrowString(text.c_str(), narrow)) value_ = std::move(narrow);
}
