#pragma once

#include <list>
#include <map>
#include <span>
#include <string>

#include "sim/Bytes.h"
#include "sim/ImportHook.h"

namespace sim {

// A driver that is reached through a device interface and DeviceIoControl.
class IoctlDriver {
 public:
  virtual ~IoctlDriver() = default;
  virtual GUID InterfaceClass() const = 0;
  // `output` comes with what the caller put in it. False fails the call.
  virtual bool Control(DWORD code, const Bytes& input, std::span<uint8_t> output) = 0;
};

// Stands in for SetupAPI, CreateFileW and DeviceIoControl in one module. Only one bus exists at a time.
class DeviceBus {
 public:
  explicit DeviceBus(HMODULE module);
  ~DeviceBus();

  // Adds a device interface. One that is busy is listed but does not open.
  void Plug(IoctlDriver& driver, bool busy = false);

 private:
  struct Calls;
  struct Port {
    IoctlDriver* driver;
    bool busy;
    std::wstring path;
  };

  std::vector<Port> ports_;
  std::map<HANDLE, IoctlDriver*> opened_;
  std::list<ImportHook> hooks_;
};

}  // namespace sim
