#pragma once

#include <windows.h>
#include <winternl.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/Module.h"
#include "sim/ImportHook.h"

// The system's own value query, which the hooks below stand in front of.
inline LONG WINAPI QueryNatively(HANDLE key, void* name, int kind, void* information, ULONG length,
                                 ULONG* needed) {
  using NativeQuery = LONG(WINAPI*)(HANDLE, void*, int, void*, ULONG, ULONG*);
  static const NativeQuery query = FindExport<NativeQuery>(GetModuleHandleW(L"ntdll.dll"), "NtQueryValueKey");
  return query(key, name, kind, information, length, needed);
}

// While it lives, counts the value queries that one module makes of the registry: each is one request
// that the registry answers. One counter at a time.
class RegistryRequests {
 public:
  explicit RegistryRequests(HMODULE module) : hook_(module, "NtQueryValueKey", &Counted) { count = 0; }

  static inline int count = 0;

 private:
  static LONG WINAPI Counted(HANDLE key, void* name, int kind, void* information, ULONG length,
                             ULONG* needed) {
    ++count;
    return QueryNatively(key, name, kind, information, length, needed);
  }

  const sim::ImportHook hook_;
};

// While it lives, one module's queries of the values so named fail with `status`, as a read fails that
// the registry refuses or cannot serve; its other queries, and all its writes, reach the registry.
// One at a time.
class RefusedReads {
 public:
  RefusedReads(HMODULE module, std::vector<std::wstring> names, LONG status)
      : hook_(module, "NtQueryValueKey", &Refused) {
    names_ = std::move(names);
    status_ = status;
  }

 private:
  static LONG WINAPI Refused(HANDLE key, void* name, int kind, void* information, ULONG length,
                             ULONG* needed) {
    const auto* asked = static_cast<const UNICODE_STRING*>(name);
    const std::wstring text(asked->Buffer, asked->Length / sizeof(wchar_t));
    for (const std::wstring& refused : names_) {
      if (text == refused) return status_;
    }
    return QueryNatively(key, name, kind, information, length, needed);
  }

  static inline std::vector<std::wstring> names_;
  static inline LONG status_ = 0;
  const sim::ImportHook hook_;
};
