#pragma once

#include <mmdeviceapi.h>

#include <string>

#include "platform/ComPtr.h"

HRESULT CreateDeviceEnumerator(ComPtr<IMMDeviceEnumerator>& enumerator);

// Null on any failure.
ComPtr<IMMDevice> OpenMMDevice(const std::wstring& id);

// Empty when the device does not tell.
std::wstring GetDeviceId(IMMDevice& device);

// Activates an interface of a device, without parameters.
template <class Interface>
HRESULT ActivateDevice(IMMDevice& device, ComPtr<Interface>& result) {
  return device.Activate(__uuidof(Interface), CLSCTX_ALL, nullptr, &result);
}
