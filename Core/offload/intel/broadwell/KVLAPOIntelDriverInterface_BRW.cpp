#include "offload/intel/broadwell/KVLAPOIntelDriverInterface_BRW.h"

#include <winioctl.h>

#include "offload/DeviceInterface.h"

enum class KVLAPOIntelDriverInterface_BRW::Command : uint32_t {
  ApiVersion = 10,
  ModuleInfo = 11,
  Enable = 13,
  SetParameter = 14,
  GetParameter = 15,
};

namespace {

constexpr GUID kInterfaceClass = {
    0x75A73EF4, 0x699E, 0x4E19, {0xAC, 0xAC, 0x86, 0x31, 0xA3, 0x09, 0x5A, 0xD7}};
constexpr DWORD kAccess = FILE_READ_ACCESS | FILE_WRITE_ACCESS;
constexpr DWORD kGetCode = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x976, METHOD_OUT_DIRECT, kAccess);
constexpr DWORD kSetCode = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x977, METHOD_OUT_DIRECT, kAccess);

// The header is a call's input buffer. The record is its output buffer, and carries data both ways.
#pragma pack(push, 1)
struct CommandHeader {
  uint32_t instanceId;
  uint32_t reserved;
  uint32_t command;
  uint32_t totalLength;
};

struct VersionRecord {
  int32_t status;
  uint8_t major;
  uint8_t minor;
};

struct EnableRecord {
  int32_t status = 0;
  uint8_t switches[2] = {1, 1};
};

struct ModuleInfoRecord {
  int32_t status;
  ModuleText name;
  ModuleText version;
};

struct ParameterRecord {
  int32_t status;
  BrwParameter id;
  uint8_t setDefault;
  uint32_t module;
  uint32_t length;
  std::byte data[kMaxParameterBytes];
};
#pragma pack(pop)
static_assert(sizeof(CommandHeader) == 16 && sizeof(VersionRecord) == 6 && sizeof(EnableRecord) == 6);
static_assert(sizeof(ModuleInfoRecord) == 132 && sizeof(ParameterRecord) == 64017);

}  // namespace

KVLAPOIntelDriverInterface_BRW::KVLAPOIntelDriverInterface_BRW(HRESULT& result, uint32_t instanceId)
    : device_(OpenDriverDevice()), instanceId_(instanceId) {
  result = device_ ? S_OK : E_FAIL;
  if (device_) SendEnableCommand();
}

UniqueHandle KVLAPOIntelDriverInterface_BRW::OpenDriverDevice() {
  return OpenDeviceInterface(kInterfaceClass);
}

template <class Record>
BrwReply KVLAPOIntelDriverInterface_BRW::Exchange(DWORD code, Command command, Record& record) {
  CommandHeader header = {instanceId_, 0, static_cast<uint32_t>(command), sizeof(header) + sizeof(record)};
  DWORD returned = 0;
  const bool delivered = device_ && DeviceIoControl(device_.get(), code, &header, sizeof(header), &record,
                                                    sizeof(record), &returned, nullptr);
  return {delivered, record.status};
}

BrwReply KVLAPOIntelDriverInterface_BRW::GetAPIVersion(uint8_t& major, uint8_t& minor) {
  VersionRecord record = {};
  const BrwReply reply = Exchange(kGetCode, Command::ApiVersion, record);
  if (!reply.Failed()) {
    major = record.major;
    minor = record.minor;
  }
  return reply;
}

BrwReply KVLAPOIntelDriverInterface_BRW::GetModuleInfo(ModuleInfo& info) {
  ModuleInfoRecord record = {};
  const BrwReply reply = Exchange(kGetCode, Command::ModuleInfo, record);
  info = reply.Failed() ? ModuleInfo() : ModuleInfo{record.name.ToString(), record.version.ToString()};
  return reply;
}

BrwReply KVLAPOIntelDriverInterface_BRW::SendEnableCommand() {
  EnableRecord record;
  return Exchange(kSetCode, Command::Enable, record);
}

BrwReply KVLAPOIntelDriverInterface_BRW::GetParameterBlock(BrwParameter id, std::span<std::byte> buffer,
                                                           uint8_t setDefault, uint32_t module) {
  if (buffer.size() > kMaxParameterBytes) return {};
  ParameterRecord record = {0, id, setDefault, module, static_cast<uint32_t>(buffer.size()), {}};
  const BrwReply reply = Exchange(kGetCode, Command::GetParameter, record);
  if (reply.delivered) std::copy_n(record.data, buffer.size(), buffer.begin());
  return reply;
}

BrwReply KVLAPOIntelDriverInterface_BRW::SetParameterBlock(BrwParameter id, std::span<const std::byte> data,
                                                           uint8_t setDefault, uint32_t module) {
  if (data.size() > kMaxParameterBytes) return {};
  ParameterRecord record = {0, id, setDefault, module, static_cast<uint32_t>(data.size()), {}};
  std::ranges::copy(data, record.data);
  return Exchange(kSetCode, Command::SetParameter, record);
}
