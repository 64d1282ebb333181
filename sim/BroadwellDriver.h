#pragma once

#include <functional>

#include "sim/DeviceBus.h"
#include "sim/FaultPlan.h"

namespace sim {

// The audio driver of a Broadwell DSP. A request that is malformed in any byte fails.
class BroadwellDriver : public IoctlDriver {
 public:
  enum Command : uint32_t { kVersion = 10, kModuleInfo = 11, kEnable = 13, kSet = 14, kGet = 15 };

  struct Call {
    uint32_t command;
    uint32_t parameter = 0;
    bool setDefault = false;
  };

  explicit BroadwellDriver(FaultPlan& faults) : faults_(faults) {}

  GUID InterfaceClass() const override;
  bool Control(DWORD code, const Bytes& input, std::span<uint8_t> output) override;

  // Every well-formed request, also those that failed.
  std::vector<Call> traffic;
  // One that was never set reads as zeros.
  std::map<uint32_t, Bytes> parameters;
  // With a negative status nothing is stored.
  std::function<int32_t(const Call&)> status = [](const Call&) { return 0; };

  std::string moduleName = "Ostrel BRW";
  std::string moduleVersion = "1.2.3";

 private:
  void Execute(const Call& call, Bytes& record);

  FaultPlan& faults_;
};

}  // namespace sim
