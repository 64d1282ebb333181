// The client's whole road, walked over damaged settings and files, and walked many times.

#include <random>

#include "tests/com/Walk.h"
#include "tests/support/Process.h"

namespace {

// Values here arrive as a character reference, a CDATA section, an entity and a comment, so random
// edits can land inside each of these forms. The last test case counts the controls met in this
// text, so a control added or removed here changes that number too.
const std::string kConfiguration = ConfigXml(
    ModeXml("Music", {{"ORVO-KDHD Level", "40.0"}, {"ORVO-Main Tech", "HLVSND-VXHD"}},
            {{"Hidden", "&#x33;"}}) +
        ModeXml("Offload", {{"ORVO-KDHD Enable", "<![CDATA[Enabled]]>"}}, {}, "selector='dsp'") +
        "<operating_mode auto_mic='true'>" +
        ControlsXml({{"VEXA3-Operating Mode", "Voice"}, {"VEXA3-Speaker Type", "a &amp; b<!-- c -->"}}) +
        "<chain input='Mono;Stereo'><process tech_id='Orvo'/></chain></operating_mode>",
    {{"Product Name", "Test"}, {"CONFIG-Demo", "0"}});

// What a walk has met. With damaged input a call may fail, but only with an orderly result.
struct Tally {
  // FAILED gives 0 or 1, so it can be added up. Every success code passes; of the failures, only
  // E_FAIL and the code that WalkMode expects for an absent control name do. E_POINTER, for one,
  // would end the test case.
  void Note(HRESULT result) {
    failures += FAILED(result);
    REQUIRE((SUCCEEDED(result) || result == E_FAIL || result == HRESULT(0x80070490)));
  }

  int endpoints = 0;
  int controls = 0;
  int failures = 0;
};

void WalkMode(const ComPtr<IKVLOperatingMode>& mode, Tally& tally) {
  LONG value = 0;
  Get(mode, &IKVLOperatingMode::get_Name);
  tally.Note(mode->get_APOEnable(&value));
  tally.Note(mode->put_APOEnable(!value));
  const auto walkControls = [&](KVLAPOControlType type) {
    for (const auto& control : Drain<IKVLAPOControl>(ControlsOf(mode, type))) {
      ++tally.controls;
      Get(control, &IKVLAPOControl::get_DisplayValue);
      tally.Note(control->get_Value(&value));
      const HRESULT put = control->put_Value(1);
      tally.Note(put);
      // Only S_OK is taken as a promise that the value reads back; a put that fails or returns
      // another success code is not compared.
      if (put == S_OK) REQUIRE(ValueOf(control) == 1);
    }
  };
  walkControls(kKVLAPO_Cont_Public);
  // Runs after the public controls were set to 1, so there is something to undo, and before the
  // default controls are listed.
  tally.Note(mode->RestoreDefaults());
  walkControls(kKVLAPO_Cont_Private);
  walkControls(kKVLAPO_Cont_Default);
  ComPtr<IKVLAPOControl> control;
  CHECK(ControlsOf(mode)->GetControlFromName(Bstr(L"HLVSND-Absent"), &control) == HRESULT(0x80070490));
}

void Walk(Client& client, Tally& tally) {
  for (const auto& endpoint : Drain<IKVLEndpointInfo>(client.Endpoints())) {
    ++tally.endpoints;
    LONG connected = 0;
    Get(endpoint, &IKVLEndpointInfo::get_FriendlyName);
    tally.Note(As<IKVLEndpointInfo4>(endpoint)->get_HeadsetConnected(&connected));
    Join(Get(endpoint, &IKVLEndpointInfo::get_config_enum), &IKVLAPOConfigProperty::get_Value);
    // Read before this walk's first SetConfig or put_OpMode, so the call works from the settings
    // as the test case left them.
    ComPtr<IKVLOperatingMode> current;
    tally.Note(endpoint->get_OpMode(&current));
    for (const KVLAPOEndpointConfig kind : {kKVLAPO_EPCfg_DSP, kKVLAPO_EPCfg_None}) {
      tally.Note(endpoint->SetConfig(kind));
      // Listed anew for each kind. The four controls count as 8 in a walk, not 16, so a mode that
      // has controls shows up under only one of the two kinds.
      for (const auto& mode : ModesOf(endpoint)) {
        WalkMode(mode, tally);
        tally.Note(endpoint->put_OpMode(mode.Get()));
      }
    }
    tally.Note(endpoint->SetDefault());
  }
}

// A few random edits: a byte that a parser cares about, a bit, a hole, a repetition or a cut.
template <class Sequence>
Sequence Mutated(Sequence bytes, std::string_view special, std::mt19937& random) {
  // One to three edits. A cut at the first byte leaves nothing, and the loop must then stop, since
  // the next line takes a remainder by the size.
  for (int edits = 1 + random() % 3; edits > 0 && !bytes.empty(); --edits) {
    const auto at = bytes.begin() + random() % bytes.size();
    // Up to 24 bytes, clipped to what is left: at offset 6 of 10 bytes, a draw of 20 becomes 4.
    const auto end = at + std::min<size_t>(1 + random() % 24, bytes.end() - at);
    switch (random() % 8) {
      case 0:
        bytes.erase(at, end);
        break;
      case 1: {
        // Copied first, because a container may not be given a range of its own elements to
        // insert.
        const Sequence piece(at, end);
        bytes.insert(at, piece.begin(), piece.end());
        break;
      }
      case 2:
        bytes.erase(at, bytes.end());
        break;
      case 3:
      case 4:
        *at ^= 1 << random() % 8;
        break;
      default:
        *at = special[random() % special.size()];
    }
  }
  return bytes;
}

struct Road : Client {
  // Held, so that each walk does not load it anew and its own runtime's memory does not count.
  UniqueLibrary techLibrary{LoadLibraryW(L"kvtech64.dll")};
  // A fixed seed, and remainders instead of library distributions, repeat the same edits in each
  // run. The rounds of a case share one sequence, so a failing round is reached only by running
  // those before it.
  std::mt19937 random{20240607};
  Tally tally;
};

}  // namespace

TEST_CASE_FIXTURE(Road, "damaged registry records neither crash nor hang a client") {
  using namespace std::string_view_literals;
  const sim::Device& device = AddEndpoint(kConfiguration);
  const std::pair<std::wstring, Bytes> records[] = {
      {L"KvlApoCurrOpMode",
       TextRecords({{L"VEXA3-Operating Mode", "Music"}, {L"VEXA3-Speaker Type", "Speakers"}})},
      {L"KvlApoGlobal",
       Record(L"VEXA3-Process Enable", {'.', 'J'}, {1, 0, 0, 0}) + Record(L"X", {4}, Bytes(8, 1))},
      {L"ApoOpMode:Music/Speakers", TextRecords({{L"ORVO-KDHD Level", "1.5e1"}}) +
                                        Record(L"ORVO-Main Tech", {7}, sim::BytesAt(L"ORVO-None", 18))},
  };
  for (int round = 0; round < 400; ++round) {
    CAPTURE(round);
    for (const auto& [name, bytes] : records) {
      // Each round damages the intact record again, so edits do not pile up from round to round.
      // The sv suffix keeps the leading zero byte, which a plain C string would end at.
      device.Settings().Set(name, REG_BINARY,
                            Mutated(bytes, "\0\1\2\3\4\5\6\7\10\11\12\x7F\x80\xFF"sv, random));
    }
    Walk(*this, tally);
  }
  // One endpoint over 400 rounds: damaged settings may make calls fail, but never take the
  // endpoint off the list.
  CHECK(tally.endpoints == 400);
  CHECK(tally.failures > 0);
}

TEST_CASE_FIXTURE(Road, "damaged configuration files neither crash nor hang a client") {
  using namespace std::string_view_literals;
  const sim::Device& device = AddEndpoint(kConfiguration);
  for (int round = 0; round < 1000; ++round) {
    CAPTURE(round);
    const std::string xml = Mutated(kConfiguration, "<>/&#;'\"=!?-[] \0\r\xFF.e9"sv, random);
    // Each round needs a file name of its own, because a file that has parsed is kept and later
    // edits to it are not seen.
    device.Properties().SetText(L"{7A8B74C8-FA66-4460-8542-D6119C59E9D4},2",
                                machine.WriteFile(std::to_wstring(round) + L".xml", xml));
    Walk(*this, tally);
  }
  // Both the refusal and the road behind it were taken.
  CHECK(tally.endpoints > 50);
  CHECK(tally.endpoints < 950);
}

TEST_CASE_FIXTURE(Road, "1,000 walks use up no handles, memory or references") {
  AddEndpoint(kConfiguration);
  // Ten walks come before the measurement, so that what is set up once and then kept does not
  // count as growth.
  for (int round = 0; round < 10; ++round) Walk(*this, tally);
  const long references = sim::liveReferences;
  const ProcessUsage before = ProcessUsage::Now();
  // Drops the counts of the ten first walks; the totals below are for the 1,000 measured ones
  // alone.
  tally = {};
  for (int round = 0; round < 1000; ++round) Walk(*this, tally);
  CheckNoGrowthSince(before, /*heapSlack=*/0);
  CHECK(sim::liveReferences == references);
  CHECK(tally.failures == 0);
  // Three public controls and a private one, each met once more among the defaults.
  CHECK(tally.controls == 8 * 1000);
}
