#pragma once

#include <stdexcept>
#include <string>

namespace QMXAPOIntelDSP_Utils {

// A control that cannot be read, or a block that cannot be written. The context names which.
class IntelException : public std::runtime_error {
 public:
  IntelException(const std::string& context, const std::string& message)
      : runtime_error(context + " - " + message) {}
};

// Runs one step that has a fallback. False when a standard exception ended it; an HResultError passes.
template <class Step>
bool Attempt(Step&& step) {
  try {
    step();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace QMXAPOIntelDSP_Utils
