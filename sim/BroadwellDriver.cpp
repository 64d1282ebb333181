/*
 * Answers the driver requests of a simulated DSP. Control checks the header and record, logs the
 * request, then lets the fault plan and the status function decide its fate before Execute reads
 * or changes the stored parameters. The output buffer carries the record both ways, so it is
 * copied, worked on and written back at the same size.
 */
#include "sim/BroadwellDriver.h"

#include <algorithm>

#include "sim/Machine.h"

namespace sim {
namespace {

// Where the data of a parameter record starts. Before it lie the status at 0, the parameter at 4,
// the default flag at 8, four zero bytes at 9 and the data length at 13.
constexpr size_t kData = 17;

// The parameters that are not filters of variable length.
const std::map<uint32_t, uint32_t> kSizes = {{0, 4}, {1, 2},   {2, 2},   {3, 2},   {4, 2},    {5, 4},
                                             {6, 4}, {20, 12}, {21, 92}, {22, 16}, {100, 96}, {101, 32}};

bool IsParameterRecord(const Bytes& record, bool set) {
  if (record.size() != 64017 || record[8] > 1 || Read<uint32_t>(record, 9) != 0) return false;
  const uint32_t id = Read<uint32_t>(record, 4), length = Read<uint32_t>(record, 13);
  if (kSizes.contains(id) ? length != kSizes.at(id) : id < 24 || id > 26 || length > 64000) return false;
  const auto data = std::span(record).subspan(kData);
  // A set must be zero behind its data, a get must be zero where the answer will go. For a length
  // of 4 that means from byte 21 on in a set, and bytes 17 to 20 in a get.
  return IsZero(set ? data.subspan(length) : data.first(length));
}

// The last header field counts header and record together: 16 + 6 = 22 for a version request. The
// record must arrive with a zero status.
bool IsWellFormed(DWORD code, const Bytes& header, const Bytes& record) {
  if (header.size() != 16 || Read<uint32_t>(header, 0) != 9 || Read<uint32_t>(header, 4) != 0 ||
      Read<uint32_t>(header, 12) != 16 + record.size() || record.size() < 4 ||
      Read<int32_t>(record, 0) != 0) {
    return false;
  }
  constexpr DWORD kGetCode = 0x22E5DA, kSetCode = 0x22E5DE;
  switch (Read<uint32_t>(header, 8)) {
    case BroadwellDriver::kVersion:
      return code == kGetCode && record.size() == 6;
    case BroadwellDriver::kModuleInfo:
      return code == kGetCode && record.size() == 132;
    case BroadwellDriver::kEnable:
      return code == kSetCode && record == Bytes{0, 0, 0, 0, 1, 1};
    case BroadwellDriver::kSet:
      return code == kSetCode && IsParameterRecord(record, true);
    case BroadwellDriver::kGet:
      return code == kGetCode && IsParameterRecord(record, false);
  }
  return false;
}

}  // namespace

GUID BroadwellDriver::InterfaceClass() const { return ParseGuid(L"{75A73EF4-699E-4E19-ACAC-8631A3095AD7}"); }

bool BroadwellDriver::Control(DWORD code, const Bytes& input, std::span<uint8_t> output) {
  Bytes record(output.begin(), output.end());
  // A malformed request leaves no trace in traffic.
  if (!IsWellFormed(code, input, record)) return false;
  Call call = {Read<uint32_t>(input, 8)};
  // Only kSet and kGet have a parameter record; for the others these offsets may lie beyond the
  // record's end.
  if (call.command >= kSet) call = {call.command, Read<uint32_t>(record, 4), record[8] != 0};
  traffic.push_back(call);
  if (faults_.Fails()) return false;

  const int32_t answer = status(call);
  // A negative status still makes the call succeed: the caller has to read the failure from the
  // record.
  Write(record, 0, answer);
  if (answer >= 0) Execute(call, record);
  std::ranges::copy(record, output.begin());
  return true;
}

void BroadwellDriver::Execute(const Call& call, Bytes& record) {
  if (call.command == kVersion) {
    record[4] = 3;
    record[5] = 7;
  } else if (call.command == kModuleInfo) {
    // Each text has a field of 64 bytes and is cut to fit. No terminating zero is written.
    std::ranges::copy(moduleName.substr(0, 64), &record[4]);
    std::ranges::copy(moduleVersion.substr(0, 64), &record[68]);
  } else if (call.command == kSet) {
    // Only the bytes within the given length are kept, and the default flag makes no difference
    // here.
    parameters[call.parameter] = BytesAt(&record[kData], Read<uint32_t>(record, 13));
  } else if (call.command == kGet && parameters.contains(call.parameter)) {
    std::ranges::copy(parameters[call.parameter], &record[kData]);
  }
}

}  // namespace sim
