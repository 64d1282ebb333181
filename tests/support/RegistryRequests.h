#pragma once

#include <windows.h>

#include "platform/Module.h"
#include "sim/ImportHook.h"

// While it lives, counts the value queries that one module makes of the registry: each is one request
// that the registry answers. One counter at a time.
class RegistryRequests {
 public:
  explicit RegistryRequests(HMODULE module) : hook_(module, "NtQueryValueKey", &Counted) { count = 0; }

  static inline int count = 0;

 private:
  using NativeQuery = LONG(WINAPI*)(HANDLE, void*, int, void*, ULONG, ULONG*);

  static LONG WINAPI Counted(HANDLE key, void* name, int kind, void* information, ULONG length,
                             ULONG* needed) {
    static const NativeQuery query =
        FindExport<NativeQuery>(GetModuleHandleW(L"ntdll.dll"), "NtQueryValueKey");
    ++count;
    return query(key, name, kind, information, length, needed);
  }

  const sim::ImportHook hook_;
};
