#pragma once

#include <objbase.h>

// Balances a CoInitialize or CoInitializeEx call at the end of the scope, when that call succeeded.
class ComUninitializeGuard {
 public:
  explicit ComUninitializeGuard(HRESULT initialized) : initialized_(SUCCEEDED(initialized)) {}
  ~ComUninitializeGuard() {
    if (initialized_) CoUninitialize();
  }
  ComUninitializeGuard(const ComUninitializeGuard&) = delete;
  ComUninitializeGuard& operator=(const ComUninitializeGuard&) = delete;

 private:
  bool initialized_;
};
