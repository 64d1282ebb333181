#pragma once

#include <memory>

#include "sim/Machine.h"
#include "sim/QualcommDriver.h"

namespace sim {

// The machine of the example: a pair of speakers with the sample configuration, and a Qualcomm DSP.
class DemoMachine {
 public:
  DemoMachine();

 private:
  Machine machine_;
  Device& speakers_;
  // Loaded before COM asks for it, so that the bus is in place for its first call.
  std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)> controller_;
  QualcommDriver qualcomm_{machine_.faults};
  DeviceBus bus_{controller_.get()};
};

}  // namespace sim
