#pragma once

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <new>
#include <utility>

// The move-only owner of one Windows resource. Null means none; `Free` gives the resource back.
template <class Resource, class Free>
class UniqueResource {
 public:
  UniqueResource() = default;
  explicit UniqueResource(Resource resource) : resource_(resource) {}
  UniqueResource(UniqueResource&& other) noexcept : resource_(other.release()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~UniqueResource() { reset(); }

  Resource get() const { return resource_; }
  Resource operator->() const { return resource_; }
  explicit operator bool() const { return resource_ != nullptr; }

  // For out-parameters.
  Resource* put() {
    reset();
    return &resource_;
  }

  Resource release() { return std::exchange(resource_, nullptr); }

  void reset(Resource resource = nullptr) {
    if (Resource old = std::exchange(resource_, resource)) Free()(old);
  }

 private:
  Resource resource_ = nullptr;
};

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
struct LibraryFreer {
  void operator()(HMODULE module) const { FreeLibrary(module); }
};
struct BstrFreer {
  void operator()(BSTR text) const { SysFreeString(text); }
};
struct TaskMemoryFreer {
  void operator()(void* memory) const { CoTaskMemFree(memory); }
};

using UniqueHandle = UniqueResource<HANDLE, HandleCloser>;
using UniqueKey = UniqueResource<HKEY, KeyCloser>;
using UniqueLibrary = UniqueResource<HMODULE, LibraryFreer>;
using UniqueBstr = UniqueResource<BSTR, BstrFreer>;
template <class T>
using UniqueTaskMemory = UniqueResource<T*, TaskMemoryFreer>;

inline UniqueBstr MakeBstr(const wchar_t* text) {
  UniqueBstr copy(SysAllocString(text));
  if (!copy) throw std::bad_alloc();
  return copy;
}

// A PROPVARIANT that clears itself.
struct UniquePropVariant : PROPVARIANT {
  UniquePropVariant() : PROPVARIANT() {}
  ~UniquePropVariant() { PropVariantClear(this); }
  UniquePropVariant(const UniquePropVariant&) = delete;
  UniquePropVariant& operator=(const UniquePropVariant&) = delete;
};
