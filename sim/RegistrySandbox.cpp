#include "sim/RegistrySandbox.h"

namespace sim {

RegistrySandbox::RegistrySandbox()
    : path_(L"Software\\KVL Simulation " + std::to_wstring(GetCurrentProcessId())) {
  RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  HKEY key = nullptr;
  if (RegCreateKeyW(HKEY_CURRENT_USER, path_.c_str(), &key) != ERROR_SUCCESS ||
      RegOverridePredefKey(HKEY_LOCAL_MACHINE, key) != ERROR_SUCCESS) {
    throw std::runtime_error("cannot redirect HKEY_LOCAL_MACHINE");
  }
  RegCloseKey(key);
}

RegistrySandbox::~RegistrySandbox() {
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
}

void MachineKey::Set(const std::wstring& name, DWORD type, const Bytes& data) const {
  // The registry takes a zero that follows an unterminated text for its terminator.
  Bytes fenced = data;
  fenced.resize(data.size() + 2, 0xFF);
  if (RegSetKeyValueW(HKEY_LOCAL_MACHINE, path.c_str(), name.c_str(), type, fenced.data(), data.size()) !=
      ERROR_SUCCESS) {
    throw std::runtime_error("cannot write a registry value");
  }
}

void MachineKey::SetText(const std::wstring& name, const std::wstring& text) const {
  Set(name, REG_SZ, BytesAt(text.c_str(), (text.size() + 1) * sizeof(wchar_t)));
}

void MachineKey::SetNumber(const std::wstring& name, DWORD number) const {
  Set(name, REG_DWORD, BytesAt(&number, sizeof(number)));
}

std::optional<Bytes> MachineKey::Get(const std::wstring& name, DWORD type) const {
  HKEY key = nullptr;
  if (RegOpenKeyW(HKEY_LOCAL_MACHINE, path.c_str(), &key) != ERROR_SUCCESS) return std::nullopt;
  Bytes data(1 << 16);
  DWORD size = data.size();
  DWORD storedType = REG_NONE;
  const LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &storedType, data.data(), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || storedType != type) return std::nullopt;
  data.resize(size);
  return data;
}

bool MachineKey::Exists() const {
  HKEY key = nullptr;
  return RegOpenKeyW(HKEY_LOCAL_MACHINE, path.c_str(), &key) == ERROR_SUCCESS &&
         RegCloseKey(key) == ERROR_SUCCESS;
}

void MachineKey::AllowOnlyReading() const {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, WRITE_DAC, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    throw std::runtime_error("cannot open a registry key");
  }
  BYTE everyone[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof(everyone);
  alignas(ACL) BYTE aclBytes[256];
  const auto acl = reinterpret_cast<ACL*>(aclBytes);
  SECURITY_DESCRIPTOR descriptor;
  // Deleting stays allowed, so that the sandbox can go.
  const bool set = CreateWellKnownSid(WinWorldSid, nullptr, everyone, &sidSize) &&
                   InitializeAcl(acl, sizeof(aclBytes), ACL_REVISION) &&
                   AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ | DELETE, everyone) &&
                   InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
                   SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
                   RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (!set) throw std::runtime_error("cannot restrict a registry key");
}

void MachineKey::Delete() const { RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str()); }

}  // namespace sim
