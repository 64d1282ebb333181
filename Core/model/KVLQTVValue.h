#pragma once

#include <boost/any.hpp>
#include <string>
#include <string_view>

// The text of a narrow text, a long, an int or a float; empty for every other kind. True when the
// text is not empty.
bool AnyToText(const boost::any& value, std::string& text);

// A named value: a control, a configuration property or a stored setting. Its conversions never
// throw; a value that cannot be converted reads as -1 or as an empty text.
class KVLQTVValue {
 public:
  KVLQTVValue() = default;
  KVLQTVValue(std::string name, std::string text) : name_(std::move(name)), value_(std::move(text)) {}
  KVLQTVValue(std::string name, long number) : name_(std::move(name)), value_(number) {}

  // Compares names and texts, so a long 1 equals the text "1".
  bool operator==(const KVLQTVValue& other) const;
  bool ValueEquals(const char* text) const { return GetValueText() == text; }

  const std::string& GetName() const { return name_; }
  std::wstring GetWideName() const;
  // What follows the first ":", or the whole name.
  std::string_view GetShortName() const;
  void SetName(std::string name) { name_ = std::move(name); }

  std::string GetValueText() const;
  // The value itself when it is held as a narrow text, else null.
  const std::string* GetHeldText() const { return boost::any_cast<std::string>(&value_); }
  std::wstring GetValueWideText() const;
  // Also reads "Enabled", "Disabled" and decimal texts that are whole numbers.
  int GetValueInt() const;
  float GetValueFloat() const;

  void SetValue(boost::any value) { value_ = std::move(value); }
  void SetValueText(const char* text) { value_ = std::string(text); }
  // Keeps the old value when the text has no narrow form or is empty.
  void SetValueFromWide(const std::wstring& text);

 private:
  std::string name_;
  boost::any value_;
};
