// A mode of a client's own making, as the two DSP objects read its public controls.

#include "tests/offload/intel/IntelRig.h"
#include "tests/offload/qualcomm/QualcommRig.h"
#include "tests/support/PlainObjects.h"

namespace {

// A control for each DSP, so that a mode read to its end sends something to either.
const std::vector<plain::NextAnswer> kControls = {{S_OK, L"ORVO-Process Enable", 1},
                                                  {S_OK, L"TOVIMAR-Process Enable", 1}};

// Writes a mode and tells whether anything reached the driver or the change event.
using Write = std::function<std::pair<HRESULT, bool>(IKVLOperatingMode* mode)>;

void CheckWholeModesOnly(const Write& write) {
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
      {"a Next with a success of its own", S_OK, true, {{static_cast<HRESULT>(2)}}, E_FAIL},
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
}

}  // namespace

TEST_CASE("The Intel object sends a client's mode only when the mode hands over all its controls") {
  IntelRig rig(IntelRig::kBroadwell);
  CheckWholeModesOnly([&](IKVLOperatingMode* mode) {
    // Both equalisers go out whatever controls the mode has.
    const HRESULT result = rig.Run([&] { return rig.dsp->WriteControls(mode, Bstr(L"PEQALL"), 0); });
    return std::pair(result, !rig.traffic.empty() || rig.signalled);
  });
}

TEST_CASE("The Qualcomm object sends a client's mode only when the mode hands over all its controls") {
  QualcommRig rig({{"Process Enable", 1}});
  const auto dsp = rig.Dsp();
  CheckWholeModesOnly([&](IKVLOperatingMode* mode) {
    rig.driver.traffic.clear();
    const HRESULT result = dsp->WriteControls(mode);
    return std::pair(result, !rig.driver.traffic.empty());
  });
}
