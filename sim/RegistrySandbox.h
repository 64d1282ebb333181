#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "sim/Bytes.h"

namespace sim {

// While it lives, this process sees an empty scratch key as HKEY_LOCAL_MACHINE.
class RegistrySandbox {
 public:
  RegistrySandbox();
  ~RegistrySandbox();

 private:
  std::wstring path_;
};

// A key below HKEY_LOCAL_MACHINE. Writing a value creates it.
struct MachineKey {
  std::wstring path;

  void Set(const std::wstring& name, DWORD type, const Bytes& data) const;
  void SetText(const std::wstring& name, const std::wstring& text) const;
  void SetNumber(const std::wstring& name, DWORD number) const;
  // Empty unless the value exists and has that type.
  std::optional<Bytes> Get(const std::wstring& name, DWORD type = REG_BINARY) const;

  bool Exists() const;
  // From then on the key, made if need be, can be read and deleted but not written, as by a client that is
  // not elevated.
  void AllowOnlyReading() const;
  // Handles that are open on the key fail from then on.
  void Delete() const;
};

}  // namespace sim
