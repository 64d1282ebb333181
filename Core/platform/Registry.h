#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/UniqueResource.h"

// Keys below HKEY_LOCAL_MACHINE, always in the 64-bit view. Empty on failure.
UniqueKey OpenMachineKey(const std::wstring& path, REGSAM access = KEY_QUERY_VALUE);
UniqueKey CreateMachineKey(const std::wstring& path, REGSAM access);

// A second, inheritable handle to the key, with the same access. Empty for a null key.
UniqueHandle DuplicateKey(HKEY key);

// A value as it is stored. The registry checks neither sizes nor terminators, so the typed readers do.
struct RegistryValue {
  DWORD type = REG_NONE;
  std::vector<uint8_t> data;
  // The value may exist but was not read: the registry refused or failed the query, or the value is
  // longer than the caller takes. Never set for a value that does not exist.
  bool readFailed = false;
  // The value exists and is longer than the caller takes; readFailed is set too.
  bool tooLong = false;

  std::optional<uint32_t> AsDword() const;
  // REG_SZ or REG_EXPAND_SZ (not expanded) that is empty or terminated.
  std::optional<std::wstring> AsText() const;
  // The first string of a REG_MULTI_SZ that is properly terminated.
  std::optional<std::wstring> AsFirstOfList() const;
};

// Enough for the record of a large mode.
constexpr DWORD kRegistrySizeGuess = 12 * 1024;

// A value that is missing, unreadable or longer than `maxBytes` comes back as REG_NONE, and only a
// missing one without `readFailed`. One that is no longer than `sizeGuess` is read in one request. `key` is
// one that the process opened, not one of the predefined keys.
RegistryValue QueryRegistryValue(HKEY key, const wchar_t* name, DWORD maxBytes = MAXDWORD,
                                 DWORD sizeGuess = kRegistrySizeGuess);

LSTATUS SetRegistryValue(HKEY key, const wchar_t* name, DWORD type, std::span<const std::byte> data);
// Writes the text, up to its first zero unit, as a terminated REG_SZ.
LSTATUS SetRegistryText(HKEY key, const wchar_t* name, const wchar_t* text);
