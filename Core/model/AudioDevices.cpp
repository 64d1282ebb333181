/*
 * Wraps the MMDevice calls that turn a device ID into a device and back; the calling thread must
 * have initialized COM.
 */
#include "model/AudioDevices.h"

#include "platform/UniqueResource.h"

HRESULT CreateDeviceEnumerator(ComPtr<IMMDeviceEnumerator>& enumerator) {
  return CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                          &enumerator);
}

ComPtr<IMMDevice> OpenMMDevice(const std::wstring& id) {
  ComPtr<IMMDeviceEnumerator> enumerator;
  ComPtr<IMMDevice> device;
  if (FAILED(CreateDeviceEnumerator(enumerator)) || FAILED(enumerator->GetDevice(id.c_str(), &device))) {
    return nullptr;
  }
  return device;
}

std::wstring GetDeviceId(IMMDevice& device) {
  UniqueTaskMemory<wchar_t> id;
  // GetId allocates the string for its caller to free; the result is copied before id goes out of
  // scope.
  return SUCCEEDED(device.GetId(id.put())) && id ? id.get() : L"";
}
