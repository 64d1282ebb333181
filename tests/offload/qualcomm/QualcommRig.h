#pragma once

#include "sim/QualcommDriver.h"
#include "tests/support/Client.h"

inline constexpr uint32_t kControlId = 0x10005011, kZelmahdxId = 0x10005012, kQnhpId = 0x10005013,
                          kHpfId = 0x10005014, kPeqId = 0x10005015, kLimiterId = 0x10005016;

// Control values by their names without "TOVIMAR-".
using Tovimar = std::map<std::string, int>;

// A client on a machine with the Qualcomm driver and one endpoint, whose one mode has these public controls.
struct QualcommRig : Client {
  explicit QualcommRig(const Tovimar& values, const Controls& properties = {{"Product Name", "Test"}});

  ComPtr<IKVLAPOQCDSP> Dsp() { return Get(endpoint, &IKVLEndpointInfo::GetQCDSPInterface); }
  // Writes the mode through a new DSP object.
  HRESULT Write() { return Dsp()->WriteControls(mode.Get()); }

  // A field of the header of each request that the driver has seen.
  std::vector<uint32_t> HeaderFields(size_t offset) const;
  std::vector<uint32_t> SentIds() const { return HeaderFields(0); }
  int Flags() const { return driver.parameters.at(kControlId).at(0); }

  sim::QualcommDriver driver{machine.faults};
  sim::DeviceBus bus{dll.module()};
  sim::Device& device;
  ComPtr<IKVLEndpointInfo5> endpoint = Open(device);
  ComPtr<IKVLOperatingMode> mode = CurrentMode(endpoint);
};
