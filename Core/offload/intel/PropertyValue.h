// The value of a single property as a client passes it, and the fields that it can become.
#pragma once

#include "model/KVLQTVValueList.h"
#include "model/Text.h"
#include "offload/intel/FieldPackers.h"
#include "platform/ComBoundary.h"

// Borrows the VARIANT. Reading it as what it is not throws E_INVALIDARG.
class PropertyValue {
 public:
  explicit PropertyValue(const VARIANT& value) : value_(value) {}

  void Require(VARTYPE type) const {
    if (value_.vt != type) throw HResultError{E_INVALIDARG};
  }

  // Of a VT_I8, a number is the low 32 bits; a flag looks at all of them.
  int32_t Number() const { return static_cast<int32_t>(Integer()); }
  bool Flag() const { return Integer() != 0; }

  // A text as a text, a number as a number.
  KVLQTVValue ToControl(std::string name) const {
    if (value_.vt != VT_BSTR) return {std::move(name), Number()};
    return {std::move(name), ToNarrowString(value_.bstrVal ? value_.bstrVal : L"")};
  }

 private:
  int64_t Integer() const {
    if (value_.vt == VT_I8) return value_.llVal;
    Require(VT_I4);
    return value_.lVal;
  }

  const VARIANT& value_;
};

inline uint32_t AsBool(const PropertyValue& value) { return value.Flag(); }
inline int32_t AsInt(const PropertyValue& value) { return value.Number(); }

// A percentage as Q1.15.
inline uint16_t AsLevel(const PropertyValue& value) {
  return QMXAPOIntelDSP_Utils::ToFixed16(QMXAPOIntelDSP_Utils::PercentToGain(value.Number()), 1);
}

// Tenths of a decibel as a linear gain.
template <int intBits>
uint16_t AsGain16(const PropertyValue& value) {
  return QMXAPOIntelDSP_Utils::DbToFixed16(value.Number(), QMXAPOIntelDSP_Utils::kTenthsOfDb, intBits);
}
template <int intBits>
uint32_t AsGain32(const PropertyValue& value) {
  return QMXAPOIntelDSP_Utils::DbToFixed32(value.Number(), QMXAPOIntelDSP_Utils::kTenthsOfDb, intBits);
}

// Records a property among the object's controls, where later ones that depend on it find it.
inline void AddNamedValue(KVLQTVValueList& controls, KVLQTVValue value) { controls.Set(std::move(value)); }

inline void SetNumber(VARIANT& out, LONG number) {
  out.vt = VT_I4;
  out.lVal = number;
}

// The block that a pointer to a field belongs to.
template <class Block, class Word>
Block OwnerOf(Word Block::*);
template <auto field>
using BlockOf = decltype(OwnerOf(field));
