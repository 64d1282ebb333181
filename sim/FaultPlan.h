#pragma once

#include <atomic>

namespace sim {

// Makes one call in a series fail. Every call that can fail asks Fails() first.
class FaultPlan {
 public:
  // Counted from now, starting at 1; 0 means none.
  void FailCall(long n) {
    calls_ = 0;
    failing_ = n;
  }

  bool Fails() { return ++calls_ == failing_; }

  // Whether the series has come as far as the call that fails.
  bool Struck() const { return failing_ != 0 && calls_ >= failing_; }

 private:
  std::atomic<long> calls_ = 0;
  std::atomic<long> failing_ = 0;
};

}  // namespace sim
