// Single properties on the Skylake channel.

#include "tests/offload/intel/IntelRig.h"

namespace {

using Reading = std::pair<HRESULT, std::optional<LONG>>;

struct Rig : IntelRig {
  Rig() : IntelRig(kSkylake) { Store(kSkylakeLayout.ToBlocks()); }

  int16_t Half(uint32_t block, size_t offset) { return sim::Read<int16_t>(Stored()[block], offset); }
};

// The layout with another valid value in every field.
DspLayout Changed(DspLayout layout) {
  for (Field& field : layout.fields)
    field.value = field.kind == Field::kSwitch ? !field.value : field.value + 1;
  return layout;
}

}  // namespace

TEST_CASE_FIXTURE(Rig, "Each Skylake property changes its own field and no other byte") {
  const DspLayout layout = kSkylakeLayout.WithSwitches(0);
  const Blocks before = Changed(layout).ToBlocks(0xEE);
  for (const Field& field : layout.fields) {
    if (field.name == "Hard Limiter Delay Length") continue;
    CAPTURE(field.name);
    const std::string name = field.name == "Murell Clarity Gain" ? "=XORVO-Murell Clarity Gain" : field.name;
    const std::string id(1, "0123456789ABC"[field.block]);
    const bool isBand = field.kind == Field::kQ12 && field.block == 7;
    const std::string star = isBand ? "" : "*", status = name == "Process Enable" ? " WS*" : "";
    Blocks after = before;
    field.WriteTo(after);

    // Of a 64-bit value, a switch sees all bits and a number the low ones.
    const int64_t wide =
        field.kind == Field::kSwitch ? int64_t{field.value} << 40 : field.value + (int64_t{1} << 40);
    for (const Variant& value :
         field.text ? std::vector<Variant>{field.text} : std::vector<Variant>{field.value, wide}) {
      Store(before);
      CHECK(Put(name, value, 256) == S_OK);
      CHECK(Stored() == after);
      CHECK(traffic == "R" + id + star + " W" + id + star + status);
      CHECK(signalled);
    }

    CHECK(Put(name, 1.0f) == E_INVALIDARG);
    CHECK(traffic == (field.text ? "R" + id : ""));
    if (!field.text) CHECK(Put(name, "1") == E_INVALIDARG);

    const Variant value = field.text ? Variant(field.text) : field.value;
    const bool passesOnReadResult =
        field.block == 1 || field.block == 3 || isBand ||
        (field.block == 4 && (field.kind == Field::kSwitch || name == "KDHD Mode"));
    Refuse("R" + id);
    CHECK(Put(name, value, 1) == (passesOnReadResult ? kDriverError : E_ABORT));
    CHECK(traffic == "R" + id + star + status);
    Refuse("W" + id);
    CHECK(Put(name, value) == kDriverError);
    Refuse("");

    // A reply with half the block counts as one that cannot be read.
    Blocks halved = before;
    halved[field.block].resize(halved[field.block].size() / 2);
    Store(halved);
    CHECK(Put(name, value, 1) == (passesOnReadResult ? E_FAIL : E_ABORT));
    CHECK(traffic == "R" + id + star + status);
    CHECK(Stored() == halved);
  }
}

TEST_CASE_FIXTURE(Rig, "An unknown name or a value out of range writes no Skylake block") {
  for (const char* name :
       {"Murell Clarity Gain", "Hard Limiter Delay Length", "=MFX:ORVO-HPF Enable", "tone enable"}) {
    CHECK(Put(name, 1) == E_NOTIMPL);
    CHECK(traffic == "");
    CHECK(signalled);
  }
  for (const auto& [name, value] :
       {std::pair{"Bass Gain", 13}, {"Master Volume Volume Step", 101}, {"KDHD Mode", 3}}) {
    CHECK(Put(name, value) == E_FAIL);
  }
  CHECK(Stored() == kSkylakeLayout.ToBlocks());

  // The whole block is checked, but for the two that are never checked here.
  Blocks blocks;
  for (const auto& [id, size] : kSkylakeLayout.sizes) blocks[id] = Bytes(size, 0xEE);
  Store(blocks);
  for (const char* name : {"KanzoHD Enable", "GEQ 1kHz Gain", "AEQ Enable", "GEQ Input Gain"})
    CHECK(Put(name, 0) == E_FAIL);
  CHECK(Stored() == blocks);
  for (const char* name : {"HPF Enable", "Murell Enable"}) CHECK(Put(name, 0) == S_OK);
}

TEST_CASE_FIXTURE(Rig, "A reply without the block never leads to a write of zeros") {
  using Lie = std::function<void(Bytes&, ULONG&)>;
  const Lie lies[] = {
      [](Bytes&, ULONG& returned) { returned = 0; },
      [](Bytes&, ULONG& returned) { returned = 4 + 11; },
      [](Bytes& value, ULONG&) { sim::Write<uint32_t>(value, 0, 0); },
      [](Bytes& value, ULONG&) { sim::Write<uint32_t>(value, 0, 17); },
      [](Bytes& value, ULONG& returned) { sim::Write<uint32_t>(value, 0, returned = UINT32_MAX); },
  };
  for (const Lie& lie : lies) {
    skylake->tamper = [&](auto& call, Bytes& value, ULONG& returned) {
      if (call.parameter) lie(value, returned);
    };
    CHECK(Put("Headroom Gain", 0) == E_FAIL);
    CHECK(Put("Tone Enable", 1) == E_ABORT);
    CHECK(Put("GEQ 1kHz Gain", 0) == E_FAIL);
    CHECK(Run([&] { return dsp->put_APOEnable(1, 0); }) == E_FAIL);
    CHECK(Read("Process Enable") == Reading(E_FAIL, {}));
    CHECK(printed.ends_with("Error: failed to get ORVO FW status.\n"));
    CHECK(Stored() == kSkylakeLayout.ToBlocks());
  }
}

TEST_CASE_FIXTURE(Rig, "The bass level is worked out as far as its controls are known") {
  const int16_t held = Half(4, 4);
  const std::tuple<const char*, int, int> steps[] = {
      {"KDHD Boost Enable", 9, held},  {"KDHD Level", 80, 26214},      {"KDHD Max Level", 50, 13107},
      {"KDHD Boost Split", 50, 14746}, {"KDHD Boost Enable", 0, 6554}, {"KDHD Boost Enable", 1, 14746}};
  for (const auto& [name, value, word] : steps) {
    CHECK(Put(name, value) == S_OK);
    CHECK(traffic == "R4 W4");
    CHECK(Half(4, 4) == word);
  }
  CHECK(Put("KDHD Level", -10) == E_FAIL);
}

TEST_CASE_FIXTURE(Rig, "Properties build on the mode that WriteControls wrote, until a file is processed") {
  CHECK(Put("Definition Max Level", 50) == E_ABORT);
  CHECK(traffic == "R4");
  CHECK(Put("Definition Level", 50) == S_OK);
  CHECK(Half(4, 36) == 8192);

  REQUIRE(Write({{"Definition Level", "100"}}, L"HPF") == S_OK);
  CHECK(Put("Definition Max Level", 75) == S_OK);
  CHECK(Half(4, 36) == 24576);

  REQUIRE(Process(kSkylakeLayout.ToControls()) == S_OK);
  CHECK(Put("Definition Max Level", 75) == E_ABORT);
}

TEST_CASE_FIXTURE(Rig, "Dialog clarity goes to two blocks, and fails when either does") {
  Blocks expected = Stored();
  CHECK(Put("SBR Max Level", 50) == E_ABORT);
  CHECK(traffic == "");
  CHECK(Put("SBR Level", 50) == S_OK);
  CHECK(traffic == "R6 W6 R5 W5");
  CHECK(Put("SBR Enable", 3) == S_OK);
  CHECK(traffic == "R5 W5 R6 W6");
  expected[5][0] = expected[6][8] = 1;
  for (const auto& [block, offset] : {std::pair{5, 4}, {5, 12}, {6, 12}})
    sim::Write<int16_t>(expected[block], offset, 8192);
  CHECK(Stored() == expected);

  const std::tuple<const char*, const char*, HRESULT, const char*> cases[] = {
      {"SBR Enable", "R5", E_FAIL, "R5 R6 W6"},   {"SBR Enable", "W5", E_FAIL, "R5 W5 R6 W6"},
      {"SBR Enable", "R6", E_ABORT, "R5 W5 R6"},  {"SBR Level", "R6", E_FAIL, "R6 R5 W5"},
      {"SBR Level", "W6", E_FAIL, "R6 W6 R5 W5"}, {"SBR Level", "W5", kDriverError, "R6 W6 R5 W5"}};
  for (const auto& [name, refused, result, transfers] : cases) {
    Refuse(refused);
    CHECK(Put(name, 1) == result);
    CHECK(traffic == transfers);
  }
}

TEST_CASE_FIXTURE(Rig, "A custom size or cut-off sends its coefficients ahead of the block") {
  CHECK(Put("KDHD Speaker Audio Size", "Custom Size") == S_OK);
  CHECK(traffic == "R4 W4");
  CHECK(Put("KDHD Speaker Analysis Custom Size", 165) == S_OK);
  CHECK(traffic == "R4 WF W4");
  CHECK(WordsAt(Stored()[4], 2, 2) == std::vector{9, 9});
  CHECK(WordsAt(Stored()[15], 0, 8) == WordsAt(Stored()[15], 8, 8));
  CHECK(Put("KDHD Speaker Audio Custom Size", 185) == S_OK);
  CHECK(IsSpeakerFilter(Stored()[15]));
  CHECK(Put("KDHD Speaker Analysis Size", 150) == S_OK);
  CHECK(traffic == "R4 W4");
  CHECK(Put("KDHD Speaker Analysis Size", 151) == S_OK);
  CHECK(traffic == "R4 WF W4");
  // No speaker is 0 Hz or less. The size stays recorded.
  const Blocks held = Stored();
  for (const auto& [name, hertz, good] : {std::tuple{"KDHD Speaker Analysis Custom Size", 0, 165},
                                          {"KDHD Speaker Audio Custom Size", -185, 185}}) {
    CHECK(Put(name, hertz) == E_FAIL);
    CHECK(traffic == "R4 W4");
    CHECK(Stored() == held);
    CHECK(Put("KDHD Speaker Analysis Size", 151) == E_FAIL);
    CHECK(traffic == "R4 W4");
    CHECK(Put(name, good) == S_OK);
    CHECK(Stored() == held);
  }

  CHECK(Put("Space HPF Cutoff Freq", "Custom Freq") == S_OK);
  CHECK(traffic == "R5 W5");
  CHECK(Put("Space HPF Custom Freq", "ORVO-80Hz") == E_INVALIDARG);
  CHECK(traffic == "");
  CHECK(Put("Space HPF Custom Freq", 24000) == E_FAIL);
  CHECK(traffic == "R5 W5");
  CHECK(Put("Space HPF Custom Freq", 360) == S_OK);
  CHECK(CascadeDb(Stored()[16], 0, 1, 360) == Decibels(-3.01));
  Refuse("W10");
  CHECK(Put("Space HPF Cutoff Freq", 1) == E_FAIL);
  CHECK(traffic == "R5 W10 W5");
}

TEST_CASE_FIXTURE(Rig, "An equaliser band takes 16 bits of its value, and is limited to 15 dB") {
  for (const auto& [value, word] : {std::pair{200, 23060}, {-200, 725}, {0x10000, 4096}}) {
    CHECK(Put("GEQ 300Hz Gain", value) == S_OK);
    CHECK(Half(7, 6) == word);
  }
}

TEST_CASE_FIXTURE(Rig, "Processing is on when both the module and the firmware say so") {
  CHECK(Read("Process Enable") == Reading(S_OK, 0));
  CHECK(printed == "OK: PP Module Status: Disabled\nOK: PP FW Status: Enabled\n");

  const auto enable = [&](LONG value) { return Run([&] { return dsp->put_APOEnable(value, 1); }); };
  CHECK(enable(5) == S_OK);
  CHECK(traffic == "R1* W1* WS*");
  CHECK(printed == "OK: [SetStatus] QMXAPOIntelDSP_SKL::SetPPModuleStatus() succeeded.\n");
  CHECK(Half(1, 0) == 5);
  CHECK(skylake->enabled == 1);
  CHECK(Read("Process Enable", 256) == Reading(S_OK, 1));
  CHECK(traffic == "RS R1*");

  for (const char* refused : {"R1", "W1", "WS"}) {
    Refuse(refused);
    CHECK(enable(0) == E_FAIL);
    CHECK(traffic.ends_with("WS*"));
  }
  CHECK(Put("Process Enable", 0) == E_FAIL);
  skylake->enabled = 1;
  CHECK(Read("Process Enable") == Reading(S_OK, 0));
  Refuse("RS");
  CHECK(Read("Process Enable") == Reading(kDriverError, {}));
  Refuse("R1");
  CHECK(Read("Process Enable") == Reading(kDriverError, {}));
  CHECK(traffic == "RS R1");
  CHECK(Read("KDHD Enable") == Reading(E_NOTIMPL, {}));

  // Half the block is not enough to write it back.
  Refuse("");
  Blocks shortened = Stored();
  shortened[1].resize(8);
  Store(shortened);
  CHECK(enable(0) == E_FAIL);
  CHECK(traffic == "R1* WS*");
  CHECK(Stored() == shortened);
}
