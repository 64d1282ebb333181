/*
 * Turns a test's control values into the configuration of a single mode, adds an endpoint that
 * uses it, and reads header fields back from the driver's traffic.
 */
#include "tests/offload/qualcomm/QualcommRig.h"

namespace {

std::string TovimarModeXml(const Tovimar& values) {
  Controls controls;
  for (const auto& [name, value] : values) controls["TOVIMAR-" + name] = std::to_string(value);
  return ModeXml("Music", controls);
}

}  // namespace

QualcommRig::QualcommRig(const Tovimar& values, const Controls& properties)
    : device(AddEndpoint(ConfigXml(TovimarModeXml(values), properties))) {
  // The members, the opened endpoint and its mode among them, are built before this body runs; the
  // driver joins after them.
  bus.Plug(driver);
}

std::vector<uint32_t> QualcommRig::HeaderFields(size_t offset) const {
  std::vector<uint32_t> fields;
  for (const Bytes& request : driver.traffic) fields.push_back(sim::Read<uint32_t>(request, offset));
  return fields;
}
