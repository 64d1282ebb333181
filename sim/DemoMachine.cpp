#include "sim/DemoMachine.h"

namespace sim {

DemoMachine::DemoMachine()
    : speakers_(machine_.AddEndpoint(L"Speakers", (ProgramFolder() / "kvl_apo_config.xml").wstring())) {}

}  // namespace sim
