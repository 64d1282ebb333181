#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <span>
#include <string>

#include "sim/Bytes.h"

namespace sim {

// The properties that the driver of a Skylake DSP has on its wave filter. A request that is malformed in any
// byte, or that addresses a module which its pin does not have, is E_INVALIDARG.
class SkylakeDriver {
 public:
  enum Property : uint32_t { kVersion, kModules, kStatus, kParameter, kRegister, kUnregister, kInstantiated };

  struct Module {
    static Module Ours(uint32_t type = 2);
    static Module Other();

    uint32_t type;
    GUID guid;
    std::string name;
    std::string version;
  };

  struct Pin {
    std::vector<Module> modules;
    uint8_t majorVersion = 1;
  };

  struct Call {
    uint32_t property;
    bool set;
    uint32_t pin;
    uint32_t parameter = 0;
    uint8_t setDefault = 0;
  };

  HRESULT Handle(const Bytes& request, std::span<uint8_t> data, ULONG& returned);

  std::map<uint32_t, Pin> pins;
  // Every well-formed request, also those that failed.
  std::vector<Call> traffic;
  // By parameter id. Reading one that was never written fails.
  std::map<uint32_t, Bytes> blocks;
  bool instantiated = true;
  uint8_t enabled = 0;
  // Those that are registered. A handle that is not open is refused, also for unregistering.
  std::vector<HANDLE> events;

  // A request for which this gives a failure is not carried out.
  std::function<HRESULT(const Call&)> result = [](const Call&) { return S_OK; };
  // May falsify a reply.
  std::function<void(const Call&, Bytes& data, ULONG& returned)> tamper = [](const Call&, Bytes&, ULONG&) {};

 private:
  bool IsWellFormed(const Bytes& request, size_t dataSize) const;
  HRESULT Execute(const Call& call, Bytes& data, ULONG& returned);
  HRESULT ChangeEvents(const Call& call, HANDLE event);
};

}  // namespace sim
