/*
 * Lists the present devices of an interface class and tries them in order until one opens. The
 * device list lives only for the search, while the returned handle is independent of it.
 */
#include "offload/DeviceInterface.h"

#include <setupapi.h>

#include <vector>

namespace {

struct DeviceListDestroyer {
  void operator()(HDEVINFO devices) const { SetupDiDestroyDeviceInfoList(devices); }
};

// SetupDiGetClassDevsW and CreateFileW report failure as INVALID_HANDLE_VALUE, which is not null
// and would pass the owners' tests for an empty handle.
HANDLE NullIfInvalid(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? nullptr : handle; }

UniqueHandle OpenDevice(HDEVINFO devices, SP_DEVICE_INTERFACE_DATA& device) {
  using Detail = SP_DEVICE_INTERFACE_DETAIL_DATA_W;
  DWORD size = 0;
  // Without a buffer this call fails by design and only reports the bytes needed. Should size stay
  // 0, the vector still has one element for cbSize.
  SetupDiGetDeviceInterfaceDetailW(devices, &device, nullptr, 0, &size, nullptr);
  // The path runs on past the end of the first element.
  std::vector<Detail> detail(size / sizeof(Detail) + 1);
  detail[0].cbSize = sizeof(Detail);
  if (!SetupDiGetDeviceInterfaceDetailW(devices, &device, detail.data(), size, nullptr, nullptr)) return {};
  return UniqueHandle(
      NullIfInvalid(CreateFileW(detail[0].DevicePath, GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr)));
}

}  // namespace

UniqueHandle OpenDeviceInterface(const GUID& interfaceClass) {
  const UniqueResource<HDEVINFO, DeviceListDestroyer> devices(NullIfInvalid(
      SetupDiGetClassDevsW(&interfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE)));
  if (!devices) return {};
  SP_DEVICE_INTERFACE_DATA device = {};
  device.cbSize = sizeof(device);
  for (DWORD index = 0; SetupDiEnumDeviceInterfaces(devices.get(), nullptr, &interfaceClass, index, &device);
       ++index) {
    if (UniqueHandle handle = OpenDevice(devices.get(), device)) return handle;
  }
  return {};
}
