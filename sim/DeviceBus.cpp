#include "sim/DeviceBus.h"

#include <setupapi.h>

#include <algorithm>

namespace sim {

// The replacements. Device lists and open devices are real handles, so a leak shows in the
// process's handle count.
struct DeviceBus::Calls {
  static inline DeviceBus* bus = nullptr;

  static HANDLE NewHandle() { return CreateEventW(nullptr, FALSE, FALSE, nullptr); }

  static BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
  }

  static HDEVINFO WINAPI GetClassDevs(const GUID*, PCWSTR, HWND, DWORD flags) {
    return flags == (DIGCF_PRESENT | DIGCF_DEVICEINTERFACE) ? NewHandle() : INVALID_HANDLE_VALUE;
  }

  static BOOL WINAPI EnumInterfaces(HDEVINFO, PSP_DEVINFO_DATA, const GUID* interfaceClass, DWORD index,
                                    PSP_DEVICE_INTERFACE_DATA data) {
    if (data->cbSize != sizeof(*data)) return Fail(ERROR_INVALID_USER_BUFFER);
    for (size_t port = 0; port < bus->ports_.size(); ++port) {
      if (bus->ports_[port].driver->InterfaceClass() == *interfaceClass && index-- == 0) {
        data->Reserved = port;
        return TRUE;
      }
    }
    return Fail(ERROR_NO_MORE_ITEMS);
  }

  static BOOL WINAPI GetDetail(HDEVINFO, PSP_DEVICE_INTERFACE_DATA data,
                               PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail, DWORD size, DWORD* required,
                               PSP_DEVINFO_DATA) {
    const std::wstring& path = bus->ports_.at(data->Reserved).path;
    const size_t pathBytes = (path.size() + 1) * sizeof(wchar_t);
    if (required) *required = sizeof(DWORD) + pathBytes;
    if (!detail || size < sizeof(DWORD) + pathBytes) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (detail->cbSize != 8) return Fail(ERROR_INVALID_USER_BUFFER);
    std::memcpy(reinterpret_cast<char*>(detail) + sizeof(DWORD), path.c_str(), pathBytes);
    return TRUE;
  }

  static HANDLE WINAPI Open(LPCWSTR path, DWORD access, DWORD sharing, LPSECURITY_ATTRIBUTES,
                            DWORD disposition, DWORD flags, HANDLE) {
    const auto port = std::ranges::find(bus->ports_, path, &Port::path);
    if (port == bus->ports_.end() || port->busy || access != (GENERIC_READ | GENERIC_WRITE) ||
        sharing != (FILE_SHARE_READ | FILE_SHARE_WRITE) || disposition != OPEN_EXISTING || flags != 0) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    const HANDLE handle = NewHandle();
    bus->opened_[handle] = port->driver;
    return handle;
  }

  static BOOL WINAPI Control(HANDLE device, DWORD code, void* input, DWORD inputSize, void* output,
                             DWORD outputSize, DWORD* returned, LPOVERLAPPED overlapped) {
    const auto open = bus->opened_.find(device);
    if (DWORD flags; open == bus->opened_.end() || !GetHandleInformation(device, &flags)) {
      return Fail(ERROR_INVALID_HANDLE);
    }
    if (!returned || overlapped) return Fail(ERROR_INVALID_PARAMETER);
    *returned = outputSize;
    return open->second->Control(code, BytesAt(input, inputSize),
                                 {static_cast<uint8_t*>(output), outputSize}) ||
           Fail(ERROR_GEN_FAILURE);
  }
};

DeviceBus::DeviceBus(HMODULE module) {
  Calls::bus = this;
  hooks_.emplace_back(module, "SetupDiGetClassDevsW", Calls::GetClassDevs);
  hooks_.emplace_back(module, "SetupDiEnumDeviceInterfaces", Calls::EnumInterfaces);
  hooks_.emplace_back(module, "SetupDiGetDeviceInterfaceDetailW", Calls::GetDetail);
  hooks_.emplace_back(module, "SetupDiDestroyDeviceInfoList", CloseHandle);
  hooks_.emplace_back(module, "CreateFileW", Calls::Open);
  hooks_.emplace_back(module, "DeviceIoControl", Calls::Control);
}

DeviceBus::~DeviceBus() { Calls::bus = nullptr; }

void DeviceBus::Plug(IoctlDriver& driver, bool busy) {
  ports_.push_back({&driver, busy, L"\\\\?\\simulated#dsp#" + std::to_wstring(ports_.size())});
}

}  // namespace sim
