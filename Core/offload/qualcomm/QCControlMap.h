#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

// A mode's control values, read as the Qualcomm DSP's fields. A control that is absent reads as 0.
struct QCControlMap {
  int32_t Signed(const std::wstring& name) const;
  uint32_t Unsigned(const std::wstring& name) const { return static_cast<uint32_t>(Signed(name)); }
  bool IsOn(const std::wstring& name) const { return Signed(name) != 0; }

  // Linear gains from whole decibels, not from tenths as on the Intel DSPs.
  int16_t DbToQ15(const std::wstring& name) const;
  int16_t DbToQ13(const std::wstring& name) const;
  int32_t DbToQ23(const std::wstring& name) const;

  int16_t PercentToQ15(const std::wstring& name) const;

  std::map<std::wstring, LONG> values;
};
