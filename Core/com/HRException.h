#pragma once

#include <windows.h>

#include <array>
#include <cstdio>
#include <exception>

// A failed step of the silent playback. It never leaves the playback thread.
class HRException : public std::exception {
 public:
  explicit HRException(HRESULT failure) : result(failure) {
    std::snprintf(message_.data(), message_.size(), "HR error: 0x%x", static_cast<unsigned>(failure));
  }

  const char* what() const noexcept override { return message_.data(); }

  const HRESULT result;

 private:
  std::array<char, 64> message_;
};
