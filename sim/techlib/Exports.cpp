// A stand-in for the processing technology library, kvtech64.dll.

#include <algorithm>
#include <cstdlib>

#include "sim/Bytes.h"
#include "sim/techlib/Blocks.h"

namespace sim {
namespace {

enum class Behaviour {
  WithoutFactor,
  WithFactor,
  RefusesCreation,
  RefusesAfterMaking,   // writes a new object out, and still answers false
  ClaimsWithoutMaking,  // answers true and writes nothing
  NegativeCount
};

struct Block {
  const char* name;
  Behaviour behaviour;
  std::vector<Control> controls;
};

// The faulty blocks come first, so that every load has to get past them.
const Block kBlocks[] = {
    {"Unlicensed", Behaviour::RefusesCreation, {Switch("UNLICENSED-Enable")}},
    {"Expired", Behaviour::RefusesAfterMaking, {Switch("EXPIRED-Enable")}},
    {"Hollow", Behaviour::ClaimsWithoutMaking, {Switch("HOLLOW-Enable")}},
    {"Broken", Behaviour::NegativeCount, {Switch("BROKEN-Enable")}},
    {"Orvo", Behaviour::WithoutFactor, OrvoControls()},
    {"Tovimar", Behaviour::WithoutFactor, TovimarControls()},
    // A library may leave a value name empty.
    {"Vexa3",
     Behaviour::WithFactor,
     {Switch("VEXA3-Process Enable"),
      Percent("VEXA3-Mic Monitor Level"),
      Choice("VEXA3-Mic Monitor Input", {"VEXA3-Front", ""}),
      {"VEXA3-Mic Monitor Delay", 0, 500, kCustom},
      {"VEXA3-Mic Monitor Device", 0, 0, kText},
      {"VEXA3-Mic Monitor Source", 0, 1, kText, {"VEXA3-Line", "VEXA3-Usb"}}}},
};

// Laid out as a C caller would: a table of functions that take the object first.
struct Process {
  using Slot = int32_t (*)(Process* self, const void** descriptors);

  explicit Process(const Block& source) : block(&source) {
    for (const Control& control : source.controls) {
      const size_t start = descriptors.size();
      descriptors.resize(start + 48, 0xCD);
      Write(descriptors, start, control.name.c_str());
      Write(descriptors, start + 8, control.minimum);
      Write(descriptors, start + 12, control.maximum);
      // Without names the count is left as rubbish: only the null pointer says that there are none.
      if (!control.valueNames.empty())
        Write(descriptors, start + 24, static_cast<uint32_t>(control.valueNames.size()));
      Write(descriptors, start + 32, control.valueNames.empty() ? nullptr : control.valueNames.data());
      Write(descriptors, start + 40, control.scale);
      Write(descriptors, start + 44, 10.0f);
    }
  }

  static int32_t GetControlsWithScale(Process* self, const void** result) {
    *result = self->descriptors.data();
    return static_cast<int32_t>(self->block->controls.size());
  }

  static int32_t GetControls(Process* self, const void** result) {
    if (self->block->behaviour == Behaviour::NegativeCount) return -1;
    return self->block->behaviour == Behaviour::WithFactor ? 0 : GetControlsWithScale(self, result);
  }

  static constexpr Slot kSlots[8] = {{}, {}, {}, {}, {}, {}, GetControlsWithScale, GetControls};

  const Slot* slots = kSlots;
  const Block* block;
  Bytes descriptors;
};

// One process at a time, and none left when the library goes.
struct Tenancy {
  Process* current = nullptr;
  long made = 0;
  long destroyed = 0;
  ~Tenancy() {
    if (current) std::abort();
  }
} tenancy;

}  // namespace

extern "C" void KVLTechEnumProcesses(void (*callback)(const char* name, void* context), void* context) {
  for (const Block& block : kBlocks) callback(block.name, context);
}

// Only the low byte of the result counts; the others are set to catch a caller that reads them.
extern "C" uint32_t KVLTechCreateProcess(const char* name, void** process) {
  if (tenancy.current) std::abort();
  const Block* block = std::ranges::find(kBlocks, std::string_view(name), &Block::name);
  if (block == std::end(kBlocks) || block->behaviour == Behaviour::RefusesCreation) return 0xFFFFFF00;
  if (block->behaviour == Behaviour::ClaimsWithoutMaking) return 0xFFFFFF01;
  *process = tenancy.current = new Process(*block);
  ++tenancy.made;
  return block->behaviour == Behaviour::RefusesAfterMaking ? 0xFFFFFF00 : 0xFFFFFF01;
}

extern "C" void KVLTechDestroyProcess(void* process) {
  if (process != tenancy.current) std::abort();
  delete tenancy.current;
  tenancy.current = nullptr;
  ++tenancy.destroyed;
}

// Not the real library's: how many process objects it has made and destroyed since it was loaded.
extern "C" void SimProcessTally(long* made, long* destroyed) {
  *made = tenancy.made;
  *destroyed = tenancy.destroyed;
}

}  // namespace sim
