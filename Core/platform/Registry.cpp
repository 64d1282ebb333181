#include "platform/Registry.h"

#include <winternl.h>

#include <algorithm>
#include <climits>
#include <cstring>

// The system's own query, which fills the caller's buffer in one request. RegQueryValueExW may first
// read into a small buffer of its own and ask again for a longer value, which doubles the time of every
// read of a settings record.
extern "C" NTSTATUS NTAPI NtQueryValueKey(HANDLE key, UNICODE_STRING* name, int informationClass,
                                          void* information, ULONG length, ULONG* resultLength);

namespace {

constexpr int kKeyValuePartialInformation = 2;
constexpr NTSTATUS kBufferOverflow = static_cast<NTSTATUS>(0x80000005);
constexpr NTSTATUS kNoSuchValue = static_cast<NTSTATUS>(0xC0000034);

// What the partial information holds before the data.
struct PartialValueHeader {
  ULONG titleIndex;
  ULONG type;
  ULONG dataLength;
};

// The data as UTF-16 units, when it is a whole number of them and ends in `terminators` zero units
// (or consists of fewer units, all zero).
std::optional<std::wstring> FirstString(const std::vector<uint8_t>& data, size_t terminators) {
  if (data.size() % sizeof(wchar_t) != 0) return std::nullopt;
  std::wstring units(data.size() / sizeof(wchar_t), L'\0');
  std::copy(data.begin(), data.end(), reinterpret_cast<uint8_t*>(units.data()));
  if (units.find_first_not_of(L'\0', units.size() - std::min(terminators, units.size())) != units.npos) {
    return std::nullopt;
  }
  return units.c_str();
}

}  // namespace

UniqueKey OpenMachineKey(const std::wstring& path, REGSAM access) {
  HKEY key = nullptr;
  const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access | KEY_WOW64_64KEY, &key);
  return UniqueKey(status == ERROR_SUCCESS ? key : nullptr);
}

UniqueKey CreateMachineKey(const std::wstring& path, REGSAM access) {
  HKEY key = nullptr;
  const LSTATUS status =
      RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      access | KEY_WOW64_64KEY, nullptr, &key, nullptr);
  return UniqueKey(status == ERROR_SUCCESS ? key : nullptr);
}

UniqueHandle DuplicateKey(HKEY key) {
  HANDLE duplicate = nullptr;
  const HANDLE process = GetCurrentProcess();
  const bool made = key && DuplicateHandle(process, key, process, &duplicate, 0, TRUE, DUPLICATE_SAME_ACCESS);
  return UniqueHandle(made ? duplicate : nullptr);
}

std::optional<uint32_t> RegistryValue::AsDword() const {
  uint32_t number = 0;
  if (type != REG_DWORD || data.size() > sizeof(number)) return std::nullopt;
  std::copy(data.begin(), data.end(), reinterpret_cast<uint8_t*>(&number));
  return number;
}

std::optional<std::wstring> RegistryValue::AsText() const {
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  return FirstString(data, 1);
}

std::optional<std::wstring> RegistryValue::AsFirstOfList() const {
  if (type != REG_MULTI_SZ || data.empty()) return std::nullopt;
  return FirstString(data, 2);
}

RegistryValue QueryRegistryValue(HKEY key, const wchar_t* name, DWORD maxBytes, DWORD sizeGuess) {
  constexpr size_t kHeader = sizeof(PartialValueHeader);
  // No name is the key's default value.
  const size_t nameBytes = name ? std::wcslen(name) * sizeof(wchar_t) : 0;
  // No value has a name that long.
  if (nameBytes > USHRT_MAX) return {};
  UNICODE_STRING text{static_cast<USHORT>(nameBytes), static_cast<USHORT>(nameBytes),
                      const_cast<wchar_t*>(name)};
  // A value that is longer, or that another writer makes longer meanwhile, is read again.
  std::vector<uint8_t> buffer(kHeader +
                              std::min({sizeGuess, maxBytes, static_cast<DWORD>(MAXDWORD - kHeader)}));
  NTSTATUS status;
  ULONG needed = 0;
  while ((status = NtQueryValueKey(key, &text, kKeyValuePartialInformation, buffer.data(),
                                   static_cast<ULONG>(buffer.size()), &needed)) == kBufferOverflow &&
         needed > buffer.size() && needed - kHeader <= maxBytes) {
    buffer.resize(needed);
  }
  const RegistryValue unread{.type = REG_NONE, .data = {}, .readFailed = true};
  if (status == kNoSuchValue) return {};
  if (status == kBufferOverflow && needed > buffer.size())
    return {.type = REG_NONE, .data = {}, .readFailed = true, .tooLong = true};
  if (status != 0) return unread;
  PartialValueHeader header;
  std::memcpy(&header, buffer.data(), kHeader);
  if (header.dataLength > buffer.size() - kHeader) return unread;
  RegistryValue value;
  value.type = header.type;
  value.data.assign(buffer.begin() + kHeader, buffer.begin() + kHeader + header.dataLength);
  return value;
}

LSTATUS SetRegistryValue(HKEY key, const wchar_t* name, DWORD type, std::span<const std::byte> data) {
  return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                        static_cast<DWORD>(data.size()));
}

LSTATUS SetRegistryText(HKEY key, const wchar_t* name, const wchar_t* text) {
  return SetRegistryValue(key, name, REG_SZ, std::as_bytes(std::span(text, std::wcslen(text) + 1)));
}
