// A mode of a client's own making, or one of this server's whose settings cannot be read, as the two DSP
// objects read its public controls.

#include "tests/offload/intel/IntelRig.h"
#include "tests/offload/qualcomm/QualcommRig.h"
#include "tests/support/PlainObjects.h"

namespace {

// A control for each DSP, so that a mode read to its end sends something to either.
const std::vector<plain::NextAnswer> kControls = {{S_OK, L"ORVO-Process Enable", 1},
                                                  {S_OK, L"TOVIMAR-Process Enable", 1}};

// A mode of this server with the same controls, on an endpoint whose settings key may allow only reading.
ComPtr<IKVLOperatingMode> ServerMode(Client& client, bool readOnly) {
  sim::Device& device = client.AddEndpoint(
      ConfigXml(ModeXml("Music", {{"ORVO-Process Enable", "1"}, {"TOVIMAR-Process Enable", "1"}})));
  if (readOnly) device.Settings().AllowOnlyReading();
  return CurrentMode(client.Open(device));
}

// Writes a mode and tells whether anything reached the driver or the change event.
using Write = std::function<std::pair<HRESULT, bool>(IKVLOperatingMode* mode)>;

void CheckWholeModesOnly(Client& client, const Write& write) {
  const HRESULT kOwnSuccess = 2;
  const wchar_t* const kLimiter = L"TOVIMAR-Hard Limiter Enable";
  const struct {
    const char* what;
    HRESULT enumeratorResult;
    bool handsOutEnumerator;
    std::vector<plain::NextAnswer> after;  // what Next gives after the two controls
    HRESULT expected;
  } cases[] = {
      {"a mode read to its end", S_OK, true, {}, S_OK},
      {"no enumerator, with a failure", E_ACCESSDENIED, false, {}, E_ACCESSDENIED},
      {"no enumerator, with S_OK", S_OK, false, {}, E_FAIL},
      {"no control, with S_OK", S_OK, true, {{S_OK}}, E_FAIL},
      {"a Next that fails", S_OK, true, {{E_OUTOFMEMORY}}, E_OUTOFMEMORY},
      {"a Next with a success of its own", S_OK, true, {{kOwnSuccess}}, E_FAIL},
      {"a value that cannot be read", S_OK, true, {{S_OK, kLimiter, 1, E_ACCESSDENIED}}, E_ACCESSDENIED},
      {"a value with a success of its own", S_OK, true, {{S_OK, kLimiter, 1, kOwnSuccess}}, E_FAIL},
      {"a value that cannot be read, without a name", S_OK, true, {{S_OK, L"", 1, E_ACCESSDENIED}}, S_OK},
  };
  for (const auto& row : cases) {
    INFO(std::string(row.what));
    plain::ScriptedMode mode;
    mode.enumeratorResult = row.enumeratorResult;
    mode.handsOutEnumerator = row.handsOutEnumerator;
    mode.answers = kControls;
    mode.answers.insert(mode.answers.end(), row.after.begin(), row.after.end());
    const auto [result, sent] = write(mode.get());
    CHECK(result == row.expected);
    CHECK(sent == (row.expected == S_OK));
    CHECK(mode.HeldReferences() == 0);
  }

  for (const bool readOnly : {false, true}) {
    INFO(std::string(readOnly ? "this server's mode, whose settings cannot be read" : "this server's mode"));
    const auto [result, sent] = write(ServerMode(client, readOnly).Get());
    CHECK(result == (readOnly ? E_FAIL : S_OK));
    CHECK(sent == !readOnly);
  }
}

Write WriteThrough(IntelRig& rig, const wchar_t* techName) {
  return [&rig, techName](IKVLOperatingMode* mode) {
    const UniqueBstr name(SysAllocString(techName));
    const HRESULT result = rig.Run([&] { return rig.dsp->WriteControls(mode, name.get(), 0); });
    return std::pair(result, !rig.traffic.empty() || rig.signalled);
  };
}

}  // namespace

TEST_CASE("The Intel object sends a mode only when the mode hands over all its controls") {
  for (const IntelRig::Dsp kind : {IntelRig::kBroadwell, IntelRig::kSkylake}) {
    CAPTURE(kind);
    IntelRig rig(kind);
    // Both equalisers go out whatever controls the mode has.
    CheckWholeModesOnly(rig, WriteThrough(rig, L"PEQALL"));
  }
}

TEST_CASE("The Qualcomm object sends a mode only when the mode hands over all its controls") {
  QualcommRig rig({{"Process Enable", 1}});
  const auto dsp = rig.Dsp();
  CheckWholeModesOnly(rig, [&](IKVLOperatingMode* mode) {
    rig.driver.traffic.clear();
    const HRESULT result = dsp->WriteControls(mode);
    return std::pair(result, !rig.driver.traffic.empty());
  });
}

TEST_CASE("A Skylake write of a mode that cannot be read whole keeps the controls that properties build on") {
  IntelRig rig(IntelRig::kSkylake);
  rig.Store(kSkylakeLayout.ToBlocks());
  REQUIRE(rig.Write({{"Definition Level", "100"}}, L"HPF") == S_OK);

  plain::ScriptedMode clientMode;
  clientMode.answers = {{S_OK, L"ORVO-Process Enable", 1}, {S_OK, L"ORVO-Definition Level", 50, E_FAIL}};
  const ComPtr<IKVLOperatingMode> serverMode = ServerMode(rig, /*readOnly=*/true);
  for (IKVLOperatingMode* mode : {clientMode.get(), serverMode.Get()}) {
    CHECK(WriteThrough(rig, nullptr)(mode) == std::pair(E_FAIL, false));
    // The maximum scales the level of the mode written before: 75 % of 100 %.
    CHECK(rig.Put("Definition Max Level", 75) == S_OK);
    CHECK(sim::Read<int16_t>(rig.Stored()[4], 36) == 24576);
  }
}
