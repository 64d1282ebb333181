#pragma once

#include <objbase.h>

#include <string>

#include "model/Text.h"

// A GUID with its text in upper case; zero and empty when unset.
struct KVLAPOGuidString {
  GUID guid = {};
  std::wstring text;

  // A text that is no GUID leaves both unset.
  bool Parse(const wchar_t* source) {
    GUID parsed;
    const bool valid = SUCCEEDED(CLSIDFromString(source, &parsed));
    *this = valid ? KVLAPOGuidString{parsed, ToUpperCase(source)} : KVLAPOGuidString{};
    return valid;
  }

  bool IsSet() const { return guid != GUID{}; }
};
