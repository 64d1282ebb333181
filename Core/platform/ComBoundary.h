#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <new>

// A failure that carries its HRESULT to the COM method. It is deliberately no std::exception: the
// handlers that fall back when a control is missing must let it pass.
struct HResultError {
  HRESULT result;
};

inline void ThrowIfFailed(HRESULT result) {
  if (FAILED(result)) throw HResultError{result};
}

// Runs the body of a COM method or an export, so that no exception reaches the host.
template <class Body>
HRESULT ComBoundary(Body&& body) noexcept {
  try {
    return body();
  } catch (const HResultError& error) {
    return error.result;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// Checks an enumeration argument, in which a client can pass any 32 bits, without reading it as the
// enumeration: the compiler may assume that one holds a value in range.
template <class Enum>
bool IsBelow(const Enum& argument, Enum count) {
  uint32_t bits;
  static_assert(sizeof(argument) == sizeof(bits));
  std::memcpy(&bits, &argument, sizeof(bits));  // std::bit_cast would load it as the enumeration
  return bits < static_cast<uint32_t>(count);
}
