#pragma once

#include "sim/Machine.h"

namespace sim {

// The machine of the example: a pair of speakers with the sample configuration.
class DemoMachine {
 public:
  DemoMachine();

 private:
  Machine machine_;
  Device& speakers_;
};

}  // namespace sim
