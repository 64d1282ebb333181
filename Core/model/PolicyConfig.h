#pragma once

#include <mmdeviceapi.h>

// Windows' policy-configuration class, which has no public header. Only the call in slot 12 is used.

inline constexpr CLSID kPolicyConfigClass = {
    0x294935CE, 0xF637, 0x4E7C, {0xA4, 0x1B, 0xAB, 0x25, 0x54, 0x60, 0xB8, 0x62}};
inline constexpr IID kPolicyConfigInterface = {
    0x568B9108, 0x44BF, 0x40B4, {0x90, 0x06, 0x86, 0xAF, 0xE5, 0xB5, 0xA6, 0x20}};

struct IPolicyConfig : IUnknown {
  STDMETHOD(Slot3)() = 0;
  STDMETHOD(Slot4)() = 0;
  STDMETHOD(Slot5)() = 0;
  STDMETHOD(Slot6)() = 0;
  STDMETHOD(Slot7)() = 0;
  STDMETHOD(Slot8)() = 0;
  STDMETHOD(Slot9)() = 0;
  STDMETHOD(Slot10)() = 0;
  STDMETHOD(Slot11)() = 0;
  STDMETHOD(SetDefaultEndpoint)(LPCWSTR deviceId, ERole role) = 0;
};
