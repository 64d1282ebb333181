#pragma once

#include <boost/any.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One entry of a property set.
struct KVLProperty {
  std::wstring name;
  boost::any value;
};

using KVLByteVector = std::vector<char>;
using KVLUnsignedByteVector = std::vector<unsigned char>;

// The kinds of value that a property can store. The numbers are the type codes of the record format.
enum class KVLPropertyValueType : int8_t {
  Long,
  Int,
  Short,
  Float,
  Double,
  Bool,
  Text,
  WideText,
  Bytes,
  UnsignedBytes,
};

template <class Held, class Visitor>
bool VisitIfHeld(const boost::any& value, KVLPropertyValueType type, Visitor& visit) {
  const Held* held = boost::any_cast<Held>(&value);
  if (held) visit(type, *held);
  return held != nullptr;
}

// Calls `visit(type, held)` when the value is of one of the ten kinds; false when it is not.
template <class Visitor>
bool VisitPropertyValue(const boost::any& value, Visitor visit) {
  using enum KVLPropertyValueType;
  // Nearly everything is stored as narrow text, so that is tried first.
  return VisitIfHeld<std::string>(value, Text, visit) || VisitIfHeld<long>(value, Long, visit) ||
         VisitIfHeld<int>(value, Int, visit) || VisitIfHeld<short>(value, Short, visit) ||
         VisitIfHeld<float>(value, Float, visit) || VisitIfHeld<double>(value, Double, visit) ||
         VisitIfHeld<bool>(value, Bool, visit) || VisitIfHeld<std::wstring>(value, WideText, visit) ||
         VisitIfHeld<KVLByteVector>(value, Bytes, visit) ||
         VisitIfHeld<KVLUnsignedByteVector>(value, UnsignedBytes, visit);
}

// False for different kinds, for a not-a-number and for anything outside the ten kinds.
bool PropertyValuesEqual(const boost::any& a, const boost::any& b);

// Numbers in decimal, booleans as 1 or 0, bytes as upper-case hexadecimal pairs. False, with an
// empty text, for anything outside the ten kinds.
bool PropertyValueToText(const boost::any& value, std::string& text);
bool PropertyValueToWideText(const boost::any& value, std::wstring& text);

// The number in a long, an int, a short or a bool.
std::optional<long> PropertyValueToInteger(const boost::any& value);
