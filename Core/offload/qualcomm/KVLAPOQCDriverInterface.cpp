#include "offload/qualcomm/KVLAPOQCDriverInterface.h"

#include <winioctl.h>

#include <algorithm>
#include <vector>

#include "offload/DeviceInterface.h"
#include "platform/ComBoundary.h"

namespace {

constexpr GUID kInterfaceClass = {
    0x83BF8857, 0x5742, 0x4B77, {0x98, 0x8D, 0x1B, 0x7E, 0x96, 0x04, 0xE9, 0x8D}};

constexpr DWORD kSetParameter = CTL_CODE(0x9000u, 0xB00, METHOD_BUFFERED, FILE_ANY_ACCESS);

struct RequestHeader {
  uint32_t id;
  uint32_t formFactor;
  uint32_t payloadSize;
};
static_assert(sizeof(RequestHeader) == 12);

// The driver expects so many bytes after the payload, though they carry no field.
constexpr size_t kTrailerSize = 4;

}  // namespace

KVLAPOQCDriverInterface::KVLAPOQCDriverInterface(HRESULT& status) : device_(OpenDriverDevice()) {
  status = device_ ? S_OK : E_FAIL;
}

UniqueHandle KVLAPOQCDriverInterface::OpenDriverDevice() { return OpenDeviceInterface(kInterfaceClass); }

HRESULT KVLAPOQCDriverInterface::SendParameter(uint32_t id, uint32_t formFactor,
                                               std::span<const std::byte> payload) const {
  if (!device_) return E_FAIL;
  return ComBoundary([&] {
    const RequestHeader header = {id, formFactor, static_cast<uint32_t>(payload.size())};
    std::vector<std::byte> request(sizeof(header) + payload.size() + kTrailerSize);
    const auto afterHeader = std::ranges::copy(std::as_bytes(std::span(&header, 1)), request.begin()).out;
    std::ranges::copy(payload, afterHeader);
    DWORD returned = 0;
    const BOOL accepted = DeviceIoControl(device_.get(), kSetParameter, request.data(),
                                          static_cast<DWORD>(request.size()), nullptr, 0, &returned, nullptr);
    return accepted ? S_OK : E_FAIL;
  });
}
