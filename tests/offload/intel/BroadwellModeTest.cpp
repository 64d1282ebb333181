// Whole modes and filters on the Broadwell channel.

#include <chrono>

#include "dspmath/FilterDesign.h"
#include "tests/dspmath/FilterResponse.h"
#include "tests/dspmath/HalfRatePeaks.h"
#include "tests/offload/intel/IntelRig.h"

namespace {

// Has neither a high-pass nor custom filter sizes, so Process sends it without parameters 24, 100
// and 101.
const Controls kMode = kBroadwellLayout.ToControls();
const Controls kHighPass = {{"HPF Order", "4"}, {"HPF Frequency", "900"}};
const Controls kCustomFilters = {
    {"KDHD Speaker Audio Size", "185"},        {"KDHD Speaker Analysis Size", "165"},
    {"KDHD Speaker Audio Custom Size", "185"}, {"KDHD Speaker Analysis Custom Size", "165"},
    {"Space HPF Custom Freq", "360"},          {"Space HPF Custom Freq Value", "360"}};
const Controls kFullMode = With(With(kMode, kHighPass), kCustomFilters);

// Traffic is written as W for a write or R for a read with the parameter's number, in the order of
// the calls. A star follows when the last argument of the call was not 0.
const std::string kSettings = "W0 W1 W2 W3 W4 W5 W6 W20";
// 24 is the high-pass, 25 and 26 are the left and right equaliser, 100 the speaker filter, 101 the
// Space high-pass, 20 Kanzo, 21 VXHD and 22 the hard limiter. The order matters, since a failure
// at some of them stops the rest.
const std::string kFullTraffic = "W24 W25 W26 " + kSettings + " W100 W101 W21 W22";

struct Rig : IntelRig {
  // A fixture is built without arguments, so the kind of DSP is fixed here.
  Rig() : IntelRig(kBroadwell) {}
};

// The space after the word keeps "W2" from matching inside "W20". The word must be present and
// must not be the last one, or erase throws.
std::string Without(std::string traffic, const std::string& word) {
  return traffic.erase(traffic.find(word + " "), word.size() + 1);
}

// A SAFEARRAY argument, which must come back unlocked.
struct Array {
  template <class Element>
  Array(VARTYPE type, std::vector<Element> elements, LONG lowerBound = 0, UINT rank = 1) {
    // The second bound counts only when rank is 2; it then adds a dimension of one element, which
    // leaves the number of elements as it was.
    SAFEARRAYBOUND bounds[] = {{static_cast<ULONG>(elements.size()), lowerBound}, {1, 0}};
    // SafeArrayDestroy fails on an array that is still locked, so this check catches a lock left
    // behind. It runs when the last copy of the Array goes, which can be as late as the end of the
    // test.
    array.reset(SafeArrayCreate(type, rank, bounds),
                [](SAFEARRAY* done) { CHECK(SafeArrayDestroy(done) == S_OK); });
    // Copies raw elements, so Element must have the size that the VARTYPE stands for.
    std::ranges::copy(elements, static_cast<Element*>(array->pvData));
  }
  // Implicit, so that a table of cases can pass nullptr for a missing array.
  Array(std::nullptr_t) {}

  std::shared_ptr<SAFEARRAY> array;
};

Array Floats(std::vector<float> elements) { return {VT_R4, elements}; }
Array Longs(std::vector<LONG> elements) { return {VT_I4, elements}; }

HRESULT SetPEQ(IntelRig& rig, uint32_t channel, Array gains, Array q, Array hertz, LONG setDefault = 0) {
  // Passed as a plain number, which may lie outside the enumeration.
  using Method = HRESULT (*)(IQMXAPOIntelDSP4*, uint32_t, SAFEARRAY*, SAFEARRAY*, SAFEARRAY*, LONG);
  // Takes the method from slot 10 of the interface's table, where slots 0 to 2 belong to IUnknown,
  // and passes the interface pointer as the first argument. Adding or moving a method ahead of it
  // in the interface would make this call a different one.
  const Method method = (*reinterpret_cast<Method* const*>(rig.dsp.Get()))[10];
  return rig.Run([&] {
    return method(rig.dsp.Get(), channel, gains.array.get(), q.array.get(), hertz.array.get(), setDefault);
  });
}

}  // namespace

TEST_CASE_FIXTURE(Rig, "Every control of a mode lands in its own Broadwell field") {
  for (int pattern = 0; pattern < DspLayout::kSwitchPatterns; ++pattern) {
    const DspLayout layout = kBroadwellLayout.WithSwitches(pattern);
    Blocks expected = layout.ToBlocks();
    // Without any bands an equaliser payload is the count 0 followed by the two closing words.
    expected[25] = expected[26] = Words({0, 2, 1 << 30});
    REQUIRE(Process(layout.ToControls()) == S_OK);
    CHECK(Stored() == expected);
    CHECK(traffic == "W25 W26 " + kSettings + " W21 W22");
    CHECK(signalled);
    // Each pattern sets the switches differently, so two switches that swapped their fields would
    // show up in some pattern.
    CHECK(printed == "");
  }
}

TEST_CASE_FIXTURE(Rig, "The technology name selects the Broadwell writers") {
  CHECK(Process(kFullMode, 5) == S_OK);
  CHECK(traffic == Starred(kFullTraffic));
  const Blocks fromFile = Stored();
  // Cleared so that the comparison at the end sees only what the named writes below have stored.
  Store({});

  // Without a known name all parameters go out, but in another order than Process uses.
  const std::string all = "W24 W20 W22 W100 W101 W21 W0 W1 W2 W3 W4 W5 W6 W25 W26";
  // A name counts whole and with case.
  const std::wstring leftAndZero(L"PEQLEFT\0", 8), highPassAndZeros(L"HPF\0\0", 5);
  const std::pair<std::optional<std::wstring>, std::string> cases[] = {
      {L"HPF", "W24"}, {L"PEQLEFT", "W25"}, {L"PEQRIGHT", "W26"}, {L"PEQALL", "W25 W26"},
      {L"hpf", all},   {std::nullopt, all}, {leftAndZero, all},   {highPassAndZeros, all}};
  for (const auto& [name, expected] : cases) {
    CHECK(Write(kFullMode, name, -1) == S_OK);
    CHECK(traffic == Starred(expected));
    CHECK(signalled);
  }
  CHECK(Stored() == fromFile);

  // Here the high-pass is not optional.
  CHECK(Write(kMode) == E_ABORT);
  CHECK(traffic == "");
  CHECK(!signalled);
}

TEST_CASE_FIXTURE(Rig, "Broadwell filters are designed from the controls") {
  // Gains are given in tenths of a decibel, so 60 is 6 dB and -35 is -3.5 dB.
  Controls bands = With(PeqBand("Left", 0, 100, 60, "ORVO-Low Shelf"), PeqBand("Left", 1, 9000, -35));
  bands.merge(PeqBand("Left", 3, 1000, 120));  // behind a gap
  bands.merge(PeqBand("Right", 0, 5000, -90, "2"));
  bands.merge(PeqBand("Right", 1, 100, 120, "7"));  // no such type
  REQUIRE(Process(With(kFullMode, bands)) == S_OK);
  Blocks stored = Stored();

  // 4 bytes for the order, two sections of six 16-bit words, two closing words and a zero: 4 + 24
  // + 4 + 2 = 34.
  CHECK(stored[24].size() == 34);
  CHECK(sim::Read<int32_t>(stored[24], 0) == 4);
  CHECK(LevelDb(Unpack(WordsAt<int16_t>(stored[24], 2, 14)), 900) == Decibels(-3.01));
  CHECK(sim::Read<int16_t>(stored[24], 32) == 0);

  // The count, six words for each band and two closing words: 1 + 2 * 6 + 2 = 15 words, or 60
  // bytes. The band behind the gap is not among them.
  CHECK(stored[25].size() == 60);
  CHECK(sim::Read<int32_t>(stored[25], 0) == 2);
  CHECK(CascadeDb(stored[25], 1, 2, 1) == Decibels(6));
  CHECK(CascadeDb(stored[25], 1, 2, 9000) == Decibels(-3.5));
  // At 100 Hz the band of unknown type would add 12 dB if it were designed; its section passes the
  // signal unchanged.
  CHECK(CascadeDb(stored[26], 1, 2, 100) == Decibels(0));
  CHECK(CascadeDb(stored[26], 1, 2, 23999) == Decibels(-9));

  CHECK(IsSpeakerFilter(stored[100]));
  CHECK(CascadeDb(stored[101], 0, 1, 360) == Decibels(-3.01));
}

TEST_CASE_FIXTURE(Rig, "Controls can select the fixed Broadwell filters") {
  // The custom values are blanked to show that the fixed tables do not need them.
  const Controls tables = {{"KDHD_Speaker Custom Table", "0"},     {"Space HPF Custom Freq Table", "0"},
                           {"KDHD Speaker Audio Custom Size", ""}, {"Space HPF Custom Freq Value", ""},
                           {"HPF Filter Cfg", "Default"},          {"Filter Cfg", "Default"}};
  using Halves = std::vector<int16_t>;
  REQUIRE(Process(With(kFullMode, tables)) == S_OK);
  CHECK(WordsAt<int16_t>(Stored()[24], 0, 17) == Halves{4, 0, 2, 5393, -10786, 5393, 32669, -16286, 2, 15463,
                                                        -30926, 15463, 32531, -16148, 3, 26101, 0});
  // The fixed left set consists of two sections that pass everything.
  CHECK(Stored()[25] == Words({2, 2, 1 << 30, 0, 0, 0, 0, 2, 1 << 30, 0, 0, 0, 0, 2, 1 << 30}));
  CHECK(Stored()[100] == Words(kSpeakerFilter));
  CHECK(Stored()[101] ==
        Words({2, 438374880, -876749760, 438374880, 2075951104, -1004516480, 3, 1271898880}));

  // The texts are compared with their case: "default" picks the other high-pass set, the one with
  // three sections. "x" picks an equaliser set of four bands in place of the flat one.
  REQUIRE(Process(With(kFullMode,
                       {{"HPF Order", "6"}, {"HPF Filter Cfg", "default"}, {"Filter Cfg", "x"}})) == S_OK);
  CHECK(Stored()[24].size() == 46);
  CHECK(WordsAt<int16_t>(Stored()[24], 0, 23) ==
        Halves{6,     0,      2, 4374, -8748,  4374, 32701, -16318, 2, 14891, -29782, 14891,
               32586, -16203, 3, 8772, -17544, 8772, 16260, -8069,  3, 31051, 0});
  CHECK(Stored()[26] ==
        Words({4,          2,           544458944,  -1088103296, 543667648,  2141238528,  -1067542528,
               2,          182296304,   -328028256, 146435776,   2119761792, -1050568256, 2,
               1174676608, -1529619712, 753366848,  1535543936,  -861768896, 1,           1510237824,
               992091072,  1082221184,  -991754688, -444096256,  5,          1712821632}));
}

TEST_CASE_FIXTURE(Rig, "A Broadwell filter that cannot be built is skipped, and the write fails") {
  REQUIRE(Process(kFullMode) == S_OK);
  const Blocks whole = Stored();
  // Each change spoils just one parameter, named beside it. 24000 Hz is half the sampling rate,
  // where no filter can be designed any more. Order 10665 rounds up to 5333 sections of 12 bytes,
  // and 10 more bytes make 64006, which is over the limit.
  const std::pair<Controls, uint32_t> cases[] = {
      {{{"HPF Frequency", "24000"}}, 24},
      {{{"HPF Order", "-1"}}, 24},
      {{{"HPF Order", "0"}}, 24},
      {{{"HPF Order", "2147483647"}}, 24},
      {{{"HPF Order", "10665"}, {"HPF Filter Cfg", "Default"}}, 24},  // 64006 bytes
      {PeqBand("Left", 0, 30000, 10), 25},
      {{{"KDHD Speaker Audio Custom Size", "30000"}}, 100},
      {{{"KDHD Speaker Audio Custom Size", "0"}}, 100},
      {{{"KDHD Speaker Analysis Custom Size", "-5"}}, 100},
      {{{"Space HPF Custom Freq Value", "24000"}}, 101},
  };
  for (const auto& [changes, skipped] : cases) {
    CAPTURE(changes.begin()->second);
    Store({});
    CHECK(Process(With(kFullMode, changes)) == E_FAIL);
    // The other parameters still go out, in their usual order; only the result and the missing
    // change event tell of the failure.
    CHECK(traffic == Without(kFullTraffic, "W" + std::to_string(skipped)));
    Blocks expected = whole;
    expected.erase(skipped);
    CHECK(Stored() == expected);
    CHECK(!signalled);
  }
}

TEST_CASE_FIXTURE(Rig, "A fixed high-pass set goes out only in a payload of its own length") {
  using Halves = std::vector<int16_t>;
  // Two sections of six words and two closing words, which fits orders 3 and 4, as an odd order
  // rounds up.
  const Halves defaultSet = {2,     5393,   -10786, 5393,  32669,  -16286, 2,
                             15463, -30926, 15463,  32531, -16148, 3,      26101};
  // Three sections, for orders 5 and 6.
  const Halves otherSet = {2,     4374,   -8748, 4374, 32701,  -16318, 2,     14891, -29782, 14891,
                           32586, -16203, 3,     8772, -17544, 8772,   16260, -8069, 3,      31051};
  // The order as a 32-bit word, the set and a zero.
  const auto payload = [](int16_t order, Halves set) {
    set.insert(set.begin(), {order, 0});
    set.push_back(0);
    return sim::BytesAt(set.data(), 2 * set.size());
  };
  REQUIRE(Process(kFullMode) == S_OK);
  const Blocks designed = Stored();
  // An order whose section count differs from that of the chosen set sends nothing. Order 5 needs
  // three sections, for example, so it fails with "Default" and goes out with "Other".
  const std::tuple<const char*, const char*, std::optional<Bytes>> cases[] = {
      {"3", "Default", payload(3, defaultSet)},
      {"4", "Default", payload(4, defaultSet)},
      {"5", "Other", payload(5, otherSet)},
      {"6", "default", payload(6, otherSet)},
      {"2", "Default", std::nullopt},
      {"5", "Default", std::nullopt},
      {"6", "Default", std::nullopt},
      {"0", "Other", std::nullopt},
      {"4", "Other", std::nullopt},
      {"7", "Other", std::nullopt},
  };
  for (const auto& [order, text, sent] : cases) {
    CAPTURE(order);
    CAPTURE(text);
    Store({});
    CHECK(Process(With(kFullMode, {{"HPF Order", order}, {"HPF Filter Cfg", text}})) ==
          (sent ? S_OK : E_FAIL));
    Blocks expected = designed;
    if (sent)
      expected[24] = *sent;
    else
      expected.erase(24);
    CHECK(Stored() == expected);
  }
}

TEST_CASE_FIXTURE(Rig, "What a mode leaves out, the Broadwell DSP keeps") {
  // The driver starts out with known bytes, so a field that the write should have kept shows up
  // when it changes.
  Blocks expected = kBroadwellLayout.ToBlocks(0xEE);
  Store(expected);
  // One custom size alone counts as missing, and takes the other optional fields with it.
  REQUIRE(Process(With(kMode, {{"KDHD Speaker Audio Size", "185"},
                               {"Surround Level", "99"},
                               {"SBR Level", "50"},
                               {"Hard Limiter Delay Len", ""},
                               {"Hard Limiter Enable", "1"},
                               {"HPF Enable", "maybe"},
                               {"=MFX:ORVO-HPF Enable", "1"},
                               {"=MFX:ORVO-HPF Order", "2"},
                               {"=MFX:ORVO-HPF Frequency", "200"}})) == S_OK);
  // 21 and 22 are read first because fields of theirs are missing; a complete mode writes them
  // without reading. W24 goes out although kMode has no high-pass, so the order and frequency
  // under the =MFX:ORVO- names count too.
  CHECK(traffic == "W24 W25 W26 " + kSettings + " R21 W21 R22 W22");
  // 50 % of 32768 is 16384. The Surround Level of 99 leaves no trace, being one of the optional
  // fields that are dropped together.
  sim::Write<int16_t>(expected[21], 28, 16384);
  expected[22][0] = expected[5][0] = 1;
  for (const uint32_t id : {5, 21, 22}) CHECK(Stored()[id] == expected[id]);

  // This field is not optional. The write stops between reading and writing 22, so all parameters
  // before it have already changed in the driver.
  CHECK(Process(With(kMode, {{"Hard Limiter Boost Gain", ""}})) == E_ABORT);
  CHECK(errorText == L"ORVO-Hard Limiter Boost Gain - Can't find dB value");
  CHECK(traffic.ends_with("W21 R22"));

  // Answers each read with status 1 and each write with 0. Leaving out a field now makes the write
  // depend on a read that fails.
  broadwell.status = [](auto& call) { return call.command == sim::BroadwellDriver::kGet; };
  CHECK(Process(With(kMode, {{"Hard Limiter Delay Len", ""}})) == E_ABORT);
  CHECK(errorText == L"Hard Limiter - Getting of Hard Limiter controls failed.");
  CHECK(Process(With(kMode, {{"VXHD Enable", ""}})) == E_ABORT);
  CHECK(errorText == L"VXHD - Setting of VXHD controls failed.");
}

TEST_CASE_FIXTURE(Rig, "No Broadwell write that fails is reported as success") {
  // A failure at one of these ends the write with a message and E_ABORT, while after a bad status
  // from any other parameter the rest still go out.
  const std::map<uint32_t, std::wstring> kStopping = {
      {20, L"Kanzo - Setting of Kanzo controls failed."},
      {21, L"VXHD - Setting of VXHD controls failed."},
      {22, L"Hard Limiter - Error: Setting of Hard Limiter Controls failed. Verify values in XML."}};
  const auto check = [&](HRESULT result, HRESULT expected, uint32_t id, const std::wstring& message) {
    CHECK(result == (message.empty() ? expected : E_ABORT));
    CHECK(signalled == (result == S_OK));
    CHECK(errorText == message);
    // With no message the traffic must be complete; with one it must end at the parameter that
    // failed.
    CHECK((message.empty() ? traffic == kFullTraffic : traffic.ends_with("W" + std::to_string(id))));
  };

  // The parameters stand in the order in which Process writes them, so the call that fails is the
  // one for id.
  for (long call = 0; const uint32_t id : {24, 25, 26, 0, 1, 2, 3, 4, 5, 6, 20, 100, 101, 21, 22}) {
    CAPTURE(id);
    const std::wstring message = kStopping.contains(id) ? kStopping.at(id) : L"";
    machine.faults.FailCall(++call);
    // For 0 to 6 a failed driver call stops the write with a message, but a negative status,
    // tested below, only turns the result into E_FAIL.
    check(Process(kFullMode), E_FAIL, id,
          id <= 6 ? L"Global - Settings of parameters in driver failed." : message);
    // Status 1 stops 20, 21 and 22 just as -1 does, but counts as success for the others. The loop
    // ends on 0 so that the driver answers normally when the next id begins.
    for (const int32_t status : {-1, 1, 0}) {
      broadwell.status = [=](auto& transfer) { return transfer.parameter == id ? status : 0; };
      if (status != 0) check(Process(kFullMode), status < 0 ? E_FAIL : S_OK, id, message);
    }
  }

  // Built before any call is made to fail, so that the count covers only WriteControls, which
  // makes one call for each of the 15 parameters.
  const auto mode = MakeMode(kFullMode);
  for (long call = 1; call <= 15; ++call) {
    machine.faults.FailCall(call);
    CHECK(FAILED(Run([&] { return dsp->WriteControls(mode.Get(), nullptr, 0); })));
    CHECK(!signalled);
  }
}

TEST_CASE_FIXTURE(Rig, "SetPEQ designs peaks between two shelves") {
  const Array q = Floats({0.7f, 4, 0.7f});
  REQUIRE(SetPEQ(*this, 0, Floats({6, -12, 3}), q, Longs({150, 1000, 16000}), 2) == S_OK);
  CHECK(traffic == "W25*");
  CHECK(Stored()[25].size() == 84);
  CHECK(sim::Read<int32_t>(Stored()[25], 0) == 3);
  // The shelves are measured at the far ends, where they have reached their full gain, and the
  // peak at its centre.
  for (const auto& [hertz, level] : {std::pair{0.1, 6}, {1000, -12}, {23999, 3}}) {
    // The shelves reach a little into the peak.
    CHECK(std::abs(CascadeDb(Stored()[25], 1, 3, hertz) - level) < 0.1);
  }

  // Channels 1 and 2 both address the right equaliser.
  for (const uint32_t channel : {1, 2}) {
    REQUIRE(SetPEQ(*this, channel, Floats({-6}), Floats({0.7f}), Longs({1000})) == S_OK);
    CHECK(traffic == "W26");
    // A single band acts as a high shelf: set at 1000 Hz, it still has its whole -6 dB just below
    // half the sampling rate.
    CHECK(CascadeDb(Stored()[26], 1, 1, 23999) == Decibels(-6));
  }
  broadwell.status = [](auto&) { return -1; };
  CHECK(SetPEQ(*this, 0, Floats({-6}), Floats({0.7f}), Longs({1000})) == E_FAIL);
}

TEST_CASE_FIXTURE(Rig, "SetPEQ refuses what it cannot design, and leaves no array locked") {
  const Array one = Floats({1}), hertz = Longs({1000});
  // One count, 2667 * 6 words and two closing words make 16005 words of 4 bytes. With 2666 bands
  // it would be 63996 bytes, which still fits.
  const Array many = Floats(std::vector<float>(2667, 1));  // 64020 bytes
  // Besides channels, sizes and values out of range, the rows try arrays of the wrong element
  // type, lower bound or rank, and arrays of unequal length. Each must be refused before anything
  // reaches the driver.
  const std::tuple<uint32_t, Array, Array, Array> cases[] = {
      {3, one, one, hertz},
      {UINT32_MAX, one, one, hertz},
      {0, nullptr, one, hertz},
      {0, one, one, nullptr},
      {0, one, hertz, hertz},
      {0, one, one, one},
      {0, Array(VT_R8, std::vector{1.0}), one, hertz},
      {0, one, Array(VT_R4, std::vector{1.0f}, /*lowerBound=*/1), hertz},
      {0, one, Array(VT_R4, std::vector{1.0f}, 0, /*rank=*/2), hertz},
      {0, one, one, Longs({100, 200})},
      {0, Floats({}), Floats({}), Longs({})},
      {0, one, one, Longs({24000})},
      {0, Floats({NAN}), one, hertz},
      {0, many, many, Longs(std::vector<LONG>(2667, 1000))},
  };
  for (const auto& [channel, gains, q, frequencies] : cases) {
    CHECK(SetPEQ(*this, channel, gains, q, frequencies) == E_INVALIDARG);
    CHECK(traffic == "");
  }
}

TEST_CASE_FIXTURE(Rig, "SetPEQ refuses at once a band that never dies away") {
  // As many bands as the parameter holds, all flat but one. At 23999 Hz its float coefficients put a pole at
  // -1, and a measurement would run through every band for its whole length.
  std::vector<float> gains(2666, 0), q(2666, 1);
  std::vector<LONG> hertz(2666, 1000);
  gains[1333] = 12;
  hertz[1333] = 23999;
  const auto start = std::chrono::steady_clock::now();
  CHECK(SetPEQ(*this, 0, Floats(gains), Floats(q), Longs(hertz)) == E_INVALIDARG);
  CHECK(std::chrono::steady_clock::now() - start < std::chrono::seconds(2));
  CHECK(traffic == "");

  // At 1 Hz and Q 100 the coefficients round to a pole at 1. The float response fades by rounding alone, but
  // the section goes out as it is.
  CHECK(SetPEQ(*this, 0, Floats({3, 0}), Floats({100, 1}), Longs({1, 1000})) == E_INVALIDARG);
  CHECK(traffic == "");

  // The peak of -300 dB has a pole at 1 that no zero comes near; it is silent only for its level, and the
  // shelves of +200 and +100 dB would lift its ring far above silence.
  CHECK(SetPEQ(*this, 0, Floats({200, -300, 100}), Floats({0.7f, 10, 0.7f}), Longs({20000, 1000, 100})) ==
        E_INVALIDARG);
  CHECK(traffic == "");
}

TEST_CASE_FIXTURE(Rig, "A peak that passes everything goes out as its gain beside bands that ring for long") {
  const Bytes expected = Words({3}) + Words(kFlatPeakWords);
  CHECK(SetPEQ(*this, 0, Floats({-6, 6, 3}), Floats({0.71f, 0.5f, 0.71f}), Longs({100, 18000, 10000})) ==
        S_OK);
  CHECK(traffic == "W25");
  CHECK(Stored()[25] == expected);

  // The words keep the response of the float design.
  const BiquadBand bands[] = {{BiquadType::LowShelf, 100, 0.71f, -6, 0},
                              {BiquadType::Traditional, 18000, 0.5f, 6, 0},
                              {BiquadType::HighShelf, 10000, 0.71f, 3, 0}};
  std::array<float, 16> design;
  REQUIRE(DesignBiquadBands({3, bands, kTestRate}, design) == 0);
  // Steps of 5 % cover the range evenly on a logarithmic scale.
  for (double hertz = 20; hertz <= 23000; hertz *= 1.05) {
    CAPTURE(hertz);
    CHECK(std::abs(CascadeDb(expected, 1, 3, hertz) - LevelDb(design, hertz)) < 0.005);
  }

  // The same three filters given as controls must produce the very same bytes, on both sides.
  CHECK(Process(With(kFullMode, With(FlatPeakBands("Left"), FlatPeakBands("Right")))) == S_OK);
  CHECK(traffic == kFullTraffic);
  CHECK(Stored()[25] == expected);
  CHECK(Stored()[26] == expected);
}

TEST_CASE("SetPEQ fails on a machine without the Broadwell driver") {
  // This machine has only the Skylake DSP, and the call must not fall back on its driver.
  IntelRig rig(IntelRig::kSkylake);
  CHECK(SetPEQ(rig, 0, Floats({-6}), Floats({0.7f}), Longs({1000})) == E_FAIL);
  CHECK(rig.traffic == "");
}

TEST_CASE("SetPEQ goes to the Broadwell driver from an object bound to a Skylake module, or to none") {
  IntelRig rig(IntelRig::kBroadwell);
  // Both drivers are now present, so a band sent to the wrong one would be noticed.
  rig.skylake = sim::AddSkylakeDsp(rig.machine, rig.device);
  const auto sendsToBroadwell = [&](const ComPtr<IQMXAPOIntelDSP4>& dsp) {
    rig.dsp = dsp;
    // Without this the check could pass on the block that an earlier call had stored.
    rig.broadwell.parameters.erase(26);
    CHECK(SetPEQ(rig, 1, Floats({-6}), Floats({0.7f}), Longs({1000})) == S_OK);
    CHECK(rig.traffic == "W26");
    CHECK(CascadeDb(rig.broadwell.parameters[26], 1, 1, 23999) == Decibels(-6));
  };
  ComPtr<IQMXAPOIntelDSP> ofEndpoint;
  REQUIRE(rig.Open(rig.device)->GetIntelInterface(&ofEndpoint) == S_OK);
  sendsToBroadwell(As<IQMXAPOIntelDSP4>(ofEndpoint));
  const auto dsp = rig.Create();
  REQUIRE(dsp->put_dspDeviceId(Bstr(rig.device.id)) == S_OK);
  sendsToBroadwell(dsp);
  // Binding to an unknown device fails, and SetPEQ must still reach the Broadwell driver
  // afterwards.
  REQUIRE(dsp->put_dspDeviceId(Bstr(L"elsewhere")) == E_FAIL);
  sendsToBroadwell(dsp);
}

namespace {

// The bands that SetPEQ designs: a low shelf, peaks, then a high shelf.
std::vector<BiquadBand> SetPeqBands(const std::vector<float>& gains, const std::vector<float>& q,
                                    const std::vector<LONG>& hertz) {
  // Meant for sets of two bands or more, where the first is the low shelf and the last the high
  // shelf.
  std::vector<BiquadBand> bands;
  for (size_t i = 0; i < gains.size(); ++i) {
    const BiquadType type = i == 0                  ? BiquadType::LowShelf
                            : i + 1 == gains.size() ? BiquadType::HighShelf
                                                    : BiquadType::Traditional;
    bands.push_back({type, static_cast<float>(hertz[i]), q[i], gains[i], 0});
  }
  return bands;
}

}  // namespace

TEST_CASE_FIXTURE(Rig, "A flat peak whose poles lie outside the unit circle goes out as its gain") {
  // At 0 dB a peak is designed with its numerator equal to its denominator, and where f > 36000 Q at 48 kHz
  // that denominator's poles lie outside the unit circle. The words keep the response that the design had as
  // a ratio of polynomials, finite on the circle wherever its poles are: for flat bands 0 dB, as their float
  // design gives it, and for the set of seven that of its recorded words.
  const auto check = [&](const std::vector<BiquadBand>& bands, const std::vector<double>& level) {
    const Bytes sent = Stored()[25];
    CHECK(sim::Read<int32_t>(sent, 0) == static_cast<int32_t>(bands.size()));
    const auto words = Unpack(WordsAt(sent, 1, 6 * bands.size() + 2));
    CHECK(LargestPole(words) < 1);
    CHECK(LargestDifferenceDb(words, level) < 0.01);
  };
  const auto flat = [](const std::vector<BiquadBand>& bands) {
    const std::vector<float> design = FloatDesign(bands);
    return std::vector<double>(design.begin(), design.end());
  };
  const std::vector<BiquadBand> band = {{BiquadType::Traditional, 5000, 0.1f, 0, 0}};
  // The Q control is in hundredths, so "10" is the 0.1 of the band above.
  REQUIRE(Write(With(PeqBand("Left", 0, 5000, 0), {{"PEQ Left Band 0 Q Factor", "10"}}), L"PEQLEFT") == S_OK);
  CHECK(traffic == "W25");
  check(band, flat(band));

  // In the set of seven, the flat band at 21600 Hz has Q 0.5 and lies past the limit of 36000 *
  // 0.5 = 18000 Hz. In the set of three it is 5000 Hz with Q 0.1, where the limit is 3600 Hz.
  const struct {
    std::vector<float> gains, q;
    std::vector<LONG> hertz;
  } sets[] = {
      {{12.5f, 12.5f, 0, 12.5f, 12.5f, 0, 24},
       {5, 0.2f, 0.5f, 0.7f, 0.1f, 1, 2},
       {80, 3150, 21600, 6300, 25, 10000, 20}},
      {{0, 0, 0}, {0.7f, 0.1f, 0.7f}, {100, 5000, 10000}},
  };
  for (const auto& [gains, q, hertz] : sets) {
    CAPTURE(gains.size());
    REQUIRE(SetPEQ(*this, 0, Floats(gains), Floats(q), Longs(hertz)) == S_OK);
    CHECK(traffic == "W25");
    const auto bands = SetPeqBands(gains, q, hertz);
    check(bands, bands.size() == 7 ? Unpack(kSevenBandWords) : flat(bands));
  }
}

TEST_CASE_FIXTURE(Rig, "A peak whose zero cancels its one endless pole goes out as the first-order rest") {
  // Sent alone or between flat shelves, through the controls or SetPEQ.
  for (const auto& [hertz, q, decibels] : kHalfRatePeaks) {
    CAPTURE(hertz);
    CAPTURE(q);
    CAPTURE(decibels);
    const auto gain = static_cast<float>(decibels);
    const std::vector<BiquadBand> band = {{BiquadType::Traditional, static_cast<float>(hertz), q, gain, 0}};
    // Rounded, because a float Q times 100 may fall just short of the whole number, and cutting it
    // off would give the next lower Q.
    const auto hundredths = std::to_string(std::lround(100 * q));
    REQUIRE(Write(With(PeqBand("Left", 0, hertz, 10 * decibels), {{"PEQ Left Band 0 Q Factor", hundredths}}),
                  L"PEQLEFT") == S_OK);
    CHECK(traffic == "W25");
    const auto single = Unpack(WordsAt(Stored()[25], 1, 8));
    CHECK(LargestPole(single) < 1);
    CHECK(LargestDifferenceDb(single, FloatDesign(band)) < 0.1);

    // Shelves of 0 dB add nothing, so the set must respond like the peak alone, now in 3 * 6 + 2 =
    // 20 words.
    REQUIRE(SetPEQ(*this, 0, Floats({0, gain, 0}), Floats({0.7f, q, 0.7f}), Longs({1000, hertz, 1000})) ==
            S_OK);
    CHECK(traffic == "W25");
    const auto set = Unpack(WordsAt(Stored()[25], 1, 20));
    CHECK(LargestPole(set) < 1);
    CHECK(LargestDifferenceDb(
              set, FloatDesign(SetPeqBands({0, gain, 0}, {0.7f, q, 0.7f}, {1000, hertz, 1000}))) < 0.1);
  }
}

TEST_CASE_FIXTURE(Rig, "No flat peak sends a pole on or outside the unit circle") {
  // The pairs lie on both sides of the limit of 36000 Q: for "1", which is Q 0.01, it is 360 Hz,
  // so 100 Hz is below and the rest above, while for "100" all of them are below.
  for (const int hertz : {100, 5000, 12000, 18000, 20000, 23999}) {
    for (const char* q : {"1", "10", "30", "50", "100"}) {
      CAPTURE(hertz);
      CAPTURE(q);
      REQUIRE(Write(With(PeqBand("Left", 0, hertz, 0), {{"PEQ Left Band 0 Q Factor", q}}), L"PEQLEFT") ==
              S_OK);
      const auto words = Unpack(WordsAt(Stored()[25], 1, 8));
      CHECK(LargestPole(words) < 1);
      CHECK(std::abs(LevelDb(words, 1000)) < 1e-6);
    }
  }

  // At 0 Hz each section of a high-pass has a double pole at z = 1 on its double zero, and passes everything.
  REQUIRE(Write({{"HPF Order", "4"}, {"HPF Frequency", "0"}}, L"HPF") == S_OK);
  using Halves = std::vector<int16_t>;
  CHECK(WordsAt<int16_t>(Stored()[24], 2, 14) ==
        Halves{2, 16384, 0, 0, 0, 0, 2, 16384, 0, 0, 0, 0, 2, 16384});
}
