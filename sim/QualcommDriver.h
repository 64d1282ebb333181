#pragma once

#include "sim/DeviceBus.h"
#include "sim/FaultPlan.h"

namespace sim {

// The driver of a Qualcomm DSP. It checks the form of a request, not the values in it nor the proof.
class QualcommDriver : public IoctlDriver {
 public:
  explicit QualcommDriver(FaultPlan& faults) : faults_(faults) {}

  GUID InterfaceClass() const override;
  bool Control(DWORD code, const Bytes& input, std::span<uint8_t> output) override;

  // Every request as it came, also those that failed.
  std::vector<Bytes> traffic;
  // The last payload that was accepted for each parameter id.
  std::map<uint32_t, Bytes> parameters;

 private:
  FaultPlan& faults_;
};

}  // namespace sim
