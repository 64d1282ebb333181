#pragma once

#include <memory>

#include "sim/AudioEngine.h"
#include "sim/Machine.h"
#include "sim/QualcommDriver.h"

namespace sim {

// The machine of the example: a pair of speakers with the sample configuration, playing a tone, with both a
// Skylake and a Qualcomm DSP behind them.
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
  AudioEngine engine_{speakers_, machine_.faults};
};

}  // namespace sim
