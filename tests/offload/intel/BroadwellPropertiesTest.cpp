// Single properties on the Broadwell channel.

#include "tests/offload/intel/IntelRig.h"

namespace {

using Reading = std::pair<HRESULT, std::optional<LONG>>;

struct Rig : IntelRig {
  Rig() : IntelRig(kBroadwell) { Store(kBroadwellLayout.ToBlocks()); }

  template <class Word>
  Word At(uint32_t id, size_t offset) {
    return sim::Read<Word>(Stored()[id], offset);
  }
};

}  // namespace

TEST_CASE_FIXTURE(Rig, "Each Broadwell property changes its own field and no other byte") {
  const std::set<std::string> aliased = {
      "HPF Enable",          "Headroom Gain",           "KanzoHD Enable",
      "Hard Limiter Enable", "Hard Limiter Boost Gain", "Hard Limiter Output Gain"};
  Blocks before;
  for (const auto& [id, size] : kBroadwellLayout.sizes) before[id] = Bytes(size, 0xEE);

  for (Field field : kBroadwellLayout.fields) {
    if (field.name == "Process Enable" || field.name == "Space HPF Custom Freq") continue;
    CAPTURE(field.name);
    const Variant value = field.text ? Variant(field.text) : field.kind == Field::kSwitch ? 256 : field.value;
    if (field.kind == Field::kSwitch) field.value = 1;
    Blocks after = before;
    field.WriteTo(after);
    const std::string id = std::to_string(field.block);

    for (const std::string prefix : {"", "=MFX:ORVO-", "=EFX:ORVO-"}) {
      const bool known = prefix.empty() || aliased.contains(field.name);
      Store(before);
      CHECK(Put(prefix + field.name, value, 2) == S_OK);
      CHECK(Stored() == (known ? after : before));
      CHECK(traffic == (!known ? "" : field.block < 20 ? "W" + id + "*" : "R" + id + "* W" + id + "*"));
      CHECK(signalled);
    }

    CHECK(Put(field.name, field.text ? Variant(1) : Variant("1")) == E_INVALIDARG);
    CHECK(Put(field.name, 1.0f) == E_INVALIDARG);
    CHECK(traffic == "");
    CHECK(Put(field.name, int64_t{1}) == (field.kind == Field::kLevel ? S_OK : E_INVALIDARG));

    for (long call = field.block < 20 ? 1 : 2; call > 0; --call) {
      machine.faults.FailCall(call);
      CHECK(Put(field.name, value) == E_FAIL);
      CHECK(std::ssize(broadwell.traffic) == call);
    }
  }
}

TEST_CASE_FIXTURE(Rig, "Broadwell properties with rules of their own") {
  CHECK(Put("=VXHD Enable", 1) == S_OK);
  CHECK(At<uint32_t>(21, 0) == 1);
  CHECK(Put("SBR Level", 70000) == S_OK);
  CHECK(At<int16_t>(21, 28) == 32767);
  CHECK(Put("SBR Level", int64_t{0x1'0000'0032}) == S_OK);
  CHECK(At<int16_t>(21, 28) == 16384);

  CHECK(Put("Hard Limiter Boost Gain", -200) == S_OK);
  CHECK(At<int32_t>(22, 8) == 10 << 26);
  CHECK(Put("Hard Limiter Boost Gain", INT32_MIN) == S_OK);
  CHECK(At<int32_t>(22, 8) == INT32_MAX);

  for (const char* unknown : {"8", static_cast<const char*>(nullptr)}) {
    CHECK(Put("VXHD Input Mode", unknown) == S_OK);
    CHECK(At<uint32_t>(21, 4) == 55);
  }

  CHECK(Put("Space HPF Custom Freq", 360) == S_OK);
  CHECK(traffic == "R21 W101 W21");
  CHECK(At<uint32_t>(21, 20) == 9);
  CHECK(CascadeDb(Stored()[101], 0, 1, 360) == Decibels(-3.01));
  CHECK(Put("Space HPF Custom Freq", 24000) == E_FAIL);
  CHECK(traffic == "R21 W21");
}

TEST_CASE_FIXTURE(Rig, "A Broadwell status fails a write when negative, and a read before a write unless 0") {
  const struct {
    int32_t read, write;
    HRESULT result;
    const char* traffic;
  } cases[] = {
      {0, 1, S_OK, "R21 W21"}, {0, -1, E_FAIL, "R21 W21"}, {1, 0, E_FAIL, "R21"}, {-1, 0, E_FAIL, "R21"}};
  for (const auto& row : cases) {
    broadwell.status = [=](auto& call) {
      return call.command == sim::BroadwellDriver::kGet ? row.read : row.write;
    };
    CHECK(Put("KDHD Level", 50) == row.result);
    CHECK(traffic == row.traffic);
    CHECK(Run([&] { return dsp->put_APOEnable(5, 1); }) == (row.write < 0 ? E_FAIL : S_OK));
    CHECK(traffic == "W0*");
    CHECK(At<uint32_t>(0, 0) == 1);
    CHECK(Read("KDHD Level") == (row.read < 0 ? Reading(E_FAIL, {}) : Reading(S_OK, 16384)));
  }
}

TEST_CASE_FIXTURE(Rig, "Six Broadwell properties can be read, the levels as signed words") {
  const std::tuple<const char*, uint32_t, size_t, LONG> cases[] = {
      {"AEQ Enable", 6, 0, 1},      {"Process Enable", 0, 0, 1}, {"KDHD Enable", 21, 48, 1},
      {"KDHD Level", 21, 52, -256}, {"SBR Level", 21, 28, -256}, {"Definition Level", 21, 80, -256}};
  for (const auto& [name, id, offset, value] : cases) {
    Blocks blocks = {{id, Bytes(kBroadwellLayout.sizes.at(id))}};
    Store(blocks);
    CHECK(Read(name) == Reading(S_OK, 0));
    blocks[id][offset + 1] = 0xFF;
    Store(blocks);
    CHECK(Read(name, 1) == Reading(S_OK, value));
    CHECK(traffic == "R" + std::to_string(id) + "*");
  }
  CHECK(Read("Surround Level") == Reading(E_NOTIMPL, {}));
  machine.faults.FailCall(1);
  CHECK(Read("KDHD Level") == Reading(E_NOTIMPL, {}));
}
