#include "sim/QualcommDriver.h"

#include "sim/Machine.h"

namespace sim {
namespace {

// A request is an id, a form factor and a payload size, then the payload and four more bytes.
bool IsWellFormed(const Bytes& request) {
  static const std::map<uint32_t, uint32_t> kPayloadSizes = {
      {0x10005011, 8},   {0x10005012, 92},  {0x10005013, 88},
      {0x10005014, 108}, {0x10005015, 220}, {0x10005016, 24},
  };
  if (request.size() < 16) return false;
  const auto known = kPayloadSizes.find(Read<uint32_t>(request, 0));
  return known != kPayloadSizes.end() && Read<uint32_t>(request, 4) <= 4 &&
         Read<uint32_t>(request, 8) == known->second && request.size() == known->second + 16;
}

}  // namespace

GUID QualcommDriver::InterfaceClass() const { return ParseGuid(L"{83BF8857-5742-4B77-988D-1B7E9604E98D}"); }

bool QualcommDriver::Control(DWORD code, const Bytes& input, std::span<uint8_t> output) {
  traffic.push_back(input);
  if (faults_.Fails() || code != 0x90002C00 || !output.empty() || !IsWellFormed(input)) return false;
  parameters[Read<uint32_t>(input, 0)] = Bytes(input.begin() + 12, input.end() - 4);
  return true;
}

}  // namespace sim
