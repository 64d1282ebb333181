#include "sim/SkylakeDriver.h"

#include <algorithm>

#include "sim/Machine.h"

namespace sim {
namespace {

constexpr size_t kAnySize = SIZE_MAX;
constexpr uint32_t kGet = 1, kSet = 2;

// By property.
constexpr struct {
  size_t requestSize;
  size_t dataSize;
  uint32_t access;
} kShapes[] = {{32, 5, kGet}, {48, kAnySize, kGet}, {73, 1, kGet | kSet}, {73, 64004, kGet | kSet},
               {68, 8, kSet}, {73, 8, kSet},        {68, 1, kGet}};

Bytes ModuleList(const std::vector<SkylakeDriver::Module>& modules) {
  Bytes list(8 + 148 * modules.size());
  Write<uint32_t>(list, 0, list.size());
  Write<uint32_t>(list, 4, modules.size());
  for (size_t at = 8; const auto& module : modules) {
    Write(list, at, module.type);
    Write(list, at + 4, module.guid);
    std::ranges::copy(module.name.substr(0, 64), &list[at + 20]);
    std::ranges::copy(module.version.substr(0, 64), &list[at + 84]);
    at += 148;
  }
  return list;
}

}  // namespace

auto SkylakeDriver::Module::Ours(uint32_t type) -> Module {
  return {type, ParseGuid(L"{E1284052-8664-4FE4-A353-3878F72704C3}"), "Ostrel SKL", "2.5.1"};
}

auto SkylakeDriver::Module::Other() -> Module {
  return {0, ParseGuid(L"{0DD0DD00-0000-4000-8000-000000000001}"), "Other", "9.9"};
}

bool SkylakeDriver::IsWellFormed(const Bytes& request, size_t dataSize) const {
  if (request.size() < 32 || Read<GUID>(request, 0) != ParseGuid(L"{BAE9CE37-AA99-4BC7-9BDF-4CBF3D23E1B9}")) {
    return false;
  }
  const uint32_t property = Read<uint32_t>(request, 16), flags = Read<uint32_t>(request, 20);
  if (property >= std::size(kShapes) || (flags != kGet && flags != kSet) ||
      Read<uint32_t>(request, 28) != 0) {
    return false;
  }
  const auto& shape = kShapes[property];
  if (request.size() != shape.requestSize || !(shape.access & flags) ||
      (shape.dataSize != kAnySize && dataSize != shape.dataSize)) {
    return false;
  }
  if (request.size() == 32) return true;
  if (Read<GUID>(request, 32) != ParseGuid(L"{C18E2F7E-933D-4965-B7D1-1EEF228D2AF3}")) return false;
  if (request.size() == 48) return true;
  const auto pin = pins.find(Read<uint32_t>(request, 24));
  const auto isAddressed = [&](const Module& module) {
    return module.type == Read<uint32_t>(request, 48) && module.guid == Read<GUID>(request, 52);
  };
  if (pin == pins.end() || std::ranges::none_of(pin->second.modules, isAddressed)) return false;
  if (request.size() == 68 || property == kParameter) return true;
  return Read<uint32_t>(request, 68) == 0 && (property == kStatus || request[72] == 0);
}

HRESULT SkylakeDriver::Handle(const Bytes& request, std::span<uint8_t> buffer, ULONG& returned) {
  returned = 0;
  if (!IsWellFormed(request, buffer.size())) return E_INVALIDARG;
  Call call = {Read<uint32_t>(request, 16), Read<uint32_t>(request, 20) == kSet, Read<uint32_t>(request, 24)};
  if (request.size() == 73) {
    call.parameter = Read<uint32_t>(request, 68);
    call.setDefault = request[72];
  }
  traffic.push_back(call);
  if (!pins.contains(call.pin)) return E_INVALIDARG;
  if (const HRESULT refusal = result(call); FAILED(refusal)) return refusal;

  Bytes data(buffer.begin(), buffer.end());
  const HRESULT outcome = Execute(call, data, returned);
  if (FAILED(outcome) || call.set) return outcome;
  tamper(call, data, returned);
  std::copy_n(data.begin(), std::min(data.size(), buffer.size()), buffer.begin());
  return outcome;
}

HRESULT SkylakeDriver::Execute(const Call& call, Bytes& data, ULONG& returned) {
  switch (call.property) {
    case kVersion:
      data = {pins[call.pin].majorVersion, 4, 0, 0, 0};
      break;
    case kModules:
      data = ModuleList(pins[call.pin].modules);
      break;
    case kStatus:
      if (call.set) enabled = data[0];
      data = {enabled};
      break;
    case kInstantiated:
      data = {instantiated};
      break;
    case kParameter:
      if (call.set) {
        if (Read<uint32_t>(data, 0) > 64000) return E_INVALIDARG;
        blocks[call.parameter] = BytesAt(&data[4], Read<uint32_t>(data, 0));
      } else {
        if (!blocks.contains(call.parameter)) return HRESULT_FROM_WIN32(ERROR_NOT_FOUND);
        Write<uint32_t>(data, 0, blocks[call.parameter].size());
        std::ranges::copy(blocks[call.parameter], &data[4]);
      }
      break;
    default:
      return ChangeEvents(call, Read<HANDLE>(data, 0));
  }
  returned = call.set ? 0 : data.size();
  return S_OK;
}

HRESULT SkylakeDriver::ChangeEvents(const Call& call, HANDLE event) {
  if (DWORD flags; !GetHandleInformation(event, &flags)) return E_HANDLE;
  if (call.property == kRegister) {
    events.push_back(event);
    return S_OK;
  }
  const auto registered = std::ranges::find(events, event);
  if (registered == events.end()) return E_HANDLE;
  events.erase(registered);
  return S_OK;
}

}  // namespace sim
