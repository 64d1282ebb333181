/*
 * Assembles the demo machine. The members' order matters: the controller is loaded before the bus
 * that takes its handle, and the engine needs the speakers to exist.
 */
#include "sim/DemoMachine.h"

#include "sim/Topology.h"

namespace sim {
namespace {

HMODULE LoadController() {
  const HMODULE module = LoadLibraryW((ProgramFolder() / "KVL_Ostrel_Controller.dll").c_str());
  if (!module) throw std::runtime_error("the controller DLL does not lie beside the program");
  return module;
}

}  // namespace

DemoMachine::DemoMachine()
    : speakers_(machine_.AddEndpoint(L"Speakers", (ProgramFolder() / "kvl_apo_config.xml").wstring())),
      controller_(LoadController(), FreeLibrary) {
  AddSkylakeDsp(machine_, speakers_);
  bus_.Plug(qualcomm_);
  // Ten packets of 480 frames make 0.1 s at 48000 Hz, with the second channel at a quarter of the
  // first, about 12 dB lower.
  engine_.Play({{.frequency = 1000, .amplitude = 0.5}, {.frequency = 1000, .amplitude = 0.125}}, 10);
}

}  // namespace sim
