// A DLL that puts a simulated machine around the controller that lies beside it, for a client that knows
// nothing of the simulation: the client loads this DLL in place of the controller, and its first class
// object request builds the machine, then every request goes on to the controller's own DllGetClassObject.
// The machine has one endpoint, headphones with the configuration file beside this DLL, with a Skylake and a
// Qualcomm DSP behind them. It has played 1024-frame packets of a 937.5 Hz sine of amplitude 0.25 on the
// left channel and of a 3000 Hz sine of amplitude 0.125 on the right one: both lie on the centre of a bin
// of a 1024-point transform at 48 kHz, and each packet is a whole block.

#include <windows.h>

#include <filesystem>
#include <memory>

#include "sim/AudioEngine.h"
#include "sim/Machine.h"
#include "sim/QualcommDriver.h"
#include "sim/Topology.h"

namespace {

std::filesystem::path ThisFolder() {
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ThisFolder), &self);
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(self, path, MAX_PATH);
  return std::filesystem::path(path).parent_path();
}

class KitMachine {
 public:
  KitMachine()
      : headphones_(machine_.AddEndpoint(L"Headphones", (ThisFolder() / "kvl_apo_config.xml").wstring())),
        controller_(LoadLibraryW((ThisFolder() / "KVL_Ostrel_Controller.dll").c_str()), FreeLibrary) {
    if (!controller_) throw std::runtime_error("the controller does not lie beside the machine");
    constexpr ULONG kHeadphones = 3;
    headphones_.store = {{{sim::ParseGuid(L"{1DA5D803-D492-4EDD-8C23-E0C0FFEE7F0E}"), 0}, kHeadphones}};
    sim::AddSkylakeDsp(machine_, headphones_);
    bus_.Plug(qualcomm_);
    engine_.Play({{.frequency = 937.5, .amplitude = 0.25}, {.frequency = 3000, .amplitude = 0.125}}, 4, 1024);
  }

  HMODULE controller() const { return controller_.get(); }

 private:
  sim::Machine machine_;
  sim::Device& headphones_;
  // Loaded before the bus, which redirects its imports.
  std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)> controller_;
  sim::QualcommDriver qualcomm_{machine_.faults};
  sim::DeviceBus bus_{controller_.get()};
  sim::AudioEngine engine_{headphones_, machine_.faults};
};

}  // namespace

// Made on the client's thread, after its CoInitialize, by its first request, and taken down as the process
// exits and this DLL is detached, which removes the scratch registry key.
extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  try {
    static const KitMachine machine;
    const auto get = reinterpret_cast<LPFNGETCLASSOBJECT>(
        reinterpret_cast<void (*)()>(GetProcAddress(machine.controller(), "DllGetClassObject")));
    return get(clsid, iid, object);
  } catch (...) {
    return E_UNEXPECTED;
  }
}
