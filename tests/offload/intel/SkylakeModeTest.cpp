// Whole modes and filters on the Skylake channel.

#include "offload/intel/skylake/FilterPresets.h"
#include "tests/dspmath/FilterResponse.h"
#include "tests/dspmath/HalfRatePeaks.h"
#include "tests/offload/intel/IntelRig.h"

namespace {

const Controls kMode = kSkylakeLayout.ToControls();
const Controls kHighPass = {{"HPF Order", "4"}, {"HPF Frequency", "150"}};
// The empty cutoff removes that control when With applies this set, which leaves the custom
// frequency to count.
const Controls kCustomFilters = {{"KDHD Speaker Audio Size", "185"},
                                 {"KDHD Speaker Audio Custom Size", "185"},
                                 {"KDHD Speaker Analysis Custom Size", "165"},
                                 {"Space HPF Cutoff Freq", ""},
                                 {"Space HPF Custom Freq", "360"}};

// The order in which a whole mode goes out. Block numbers are hexadecimal, so W11 is block 17, and
// it comes straight after block 1.
const std::string kWrites = "W1 W11 W2 W3 W4 W5 W6 W7 W8 W9 WA WB WC";
// The two filter blocks, 13 and 14, go to the default set whatever the caller asked for, and each
// is read back right after its write.
const std::string kFilters = "WD* RD* WE* RE*";
// Blocks 11, D and E are absent here. The leading space lets the text be appended to a write that
// may have stopped before it.
const std::string kReadBack = " R1 R2 R3 R4 R5 R6 R7 R8 R9 RA RB RC";
const std::string kTraffic = kWrites + " " + kFilters + " WS" + kReadBack;

struct Rig : IntelRig {
  Rig() : IntelRig(kSkylake) {}

  int16_t Half(uint32_t block, size_t offset) { return sim::Read<int16_t>(Stored()[block], offset); }
  // Block 13 opens with three words for the high-pass and three for the left equaliser; block 14
  // has only the three for the right one.
  std::vector<int32_t> Header(uint32_t block) { return WordsAt(Stored()[block], 0, block == 13 ? 6 : 3); }
};

using Numbers = std::vector<int32_t>;

Bytes Padded(Bytes bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // Replaces the first match only, and `from` must occur: otherwise find returns npos and replace
  // throws.
  return text.replace(text.find(from), from.size(), to);
}

std::string WholeLog() {
  const std::pair<std::string, std::string> blocks[] = {
      {"ORVO", ""},     {"KANZOHD", "KanzoHD"}, {"MURL", "Murdi"},        {"COMMONCONTROLS", "Common"},
      {"PB3D", "PB3D"}, {"QNHP", "QNHP"},       {"GEQ", "GEQ"},           {"TONE_CONTROLS", "Tone"},
      {"AEQ", "AEQ"},   {"MVOL", "Mvol"},       {"HARDLIMITER", "HdLmt"}, {"ADVGAIN", "AdvGain"}};
  const auto line = [](const std::string& block, const std::string& operation) {
    return "OK: [QMX_PARAM_ORVOSTG_" + block + "_CONTROLS_STU] QMXAPOIntelDSP_SKL::" + operation +
           "() succeeded.\n";
  };
  std::string writes, reads;
  for (const auto& [block, writer] : blocks) {
    writes += line(block, "SetORVO" + writer + "Controls");
    // The first block stands for two writes, W1 and W11, but for one read. That makes 13 lines for
    // writes and 12 for reads, as in kWrites and kReadBack.
    if (writer.empty()) writes += line("COMMON_CNFG", "SetORVOControls");
    reads += line(block, "GetORVOParameters");
  }
  return writes + "OK: [SetStatus] QMXAPOIntelDSP_SKL::SetPPModuleStatus() succeeded.\n" + reads +
         "OK: [Verify: ORVO parameters to/From DSP] CQMXAPOIntelDSP::SetControlParams() succeeded.\n";
}

}  // namespace

TEST_CASE_FIXTURE(Rig, "Every control of a mode lands in its own Skylake field") {
  // One pattern could not tell two swapped switches apart if both had the same state; across all
  // the patterns any two differ at least once.
  for (int pattern = 0; pattern < DspLayout::kSwitchPatterns; ++pattern) {
    const DspLayout layout = kSkylakeLayout.WithSwitches(pattern);
    Blocks expected = layout.ToBlocks();
    // This block and the two below belong to no field of the layout, so their bytes are given by
    // hand. The mode has no filter controls, and both filter blocks go out all the same.
    expected[0x11] = Words({48000});
    expected[13] = Padded(Words({0, 0, 1, 1, 24, -1, 2, 1 << 30}), 360);
    expected[14] = Padded(Words({1, 24, -1, 2, 1 << 30}), 332);
    REQUIRE(Process(layout.ToControls()) == S_OK);
    CHECK(Stored() == expected);
    CHECK(skylake->enabled == expected[1][0]);
    CHECK(traffic == kTraffic);
    CHECK(printed == WholeLog());
    CHECK(signalled);
  }
}

TEST_CASE_FIXTURE(
    Rig, "A filter's name writes only the Skylake filter blocks; the read-back is never of the default set") {
  const Controls mode = With(kMode, kCustomFilters);
  // The speaker filter goes out just before block 4 and the space high-pass just after it. Any
  // setDefault other than zero stars the writes, but not the read-back.
  const std::string whole =
      Starred(Replaced(kWrites, "W4 W5", "WF W4 W10 W5")) + " " + kFilters + " WS*" + kReadBack;
  // "PEQ" is not one of the filter names, so the whole mode is written.
  CHECK(Write(mode, L"PEQ", 7) == S_OK);
  CHECK(traffic == whole);
  CHECK(IsSpeakerFilter(Stored()[15]));
  CHECK(CascadeDb(Stored()[16], 0, 1, 360) == Decibels(-3.01));
  for (const wchar_t* name : {L"HPF", L"PEQLEFT", L"PEQRIGHT", L"PEQALL"}) {
    CHECK(Write(mode, name) == S_OK);
    // Only the filter blocks move, although the mode holds everything else too. Nothing is
    // printed, yet the change event is still set.
    CHECK(traffic == kFilters);
    CHECK(printed == "");
    CHECK(signalled);
  }
  // A name counts whole, zeros included.
  CHECK(Write(mode, std::wstring(L"PEQLEFT\0", 8), 7) == S_OK);
  CHECK(traffic == whole);
}

TEST_CASE_FIXTURE(Rig, "Levels are mixed, and limited where the DSP needs it") {
  const Controls clarity = {{"SBR Enable", "1"}, {"SBR Level", "50"}};
  const Controls boost = {{"KDHD Level", "80"}, {"KDHD Boost Enable", "1"}, {"KDHD Boost Split", "50"}};
  // Each case names the changes, the block, the offset and the expected 16-bit word. A level is
  // scaled by its maximum: 50% of 50% is 0.25 * 32768 = 8192. The graphic equaliser's words have
  // 12 fraction bits, so a linear 0.5 is 2048. 20 dB would be 40960 and is held at 23060; -20 dB
  // would be about 410 and is held at 725.
  const std::tuple<Controls, uint32_t, size_t, int> cases[] = {
      {clarity, 5, 0, 1},
      {clarity, 5, 4, 16384},
      {clarity, 5, 12, 16384},
      {clarity, 6, 8, 1},
      {With(clarity, {{"SBR Max Level", "50"}}), 5, 12, 8192},
      {With(clarity, {{"SBR Max Level", "50"}}), 6, 12, 8192},
      {{{"SBR Enable", "1"}}, 5, 0, 0},
      {boost, 4, 4, 26214},
      {With(boost, {{"KDHD Max Level", "50"}}), 4, 4, 14746},
      {With(boost, {{"KDHD Max Level", "50"}, {"KDHD Boost Split", ""}}), 4, 4, 13107},
      {{{"Definition Level", "50"}, {"Definition Max Level", "1"}}, 4, 36, 1638},
      {{{"Main Tech", "7"}}, 1, 8, 0},
      {{{"GEQ 1kHz Gain", "200"}}, 7, 8, 23060},
      {{{"GEQ 1kHz Gain", "-200"}}, 7, 8, 725},
      {{{"GEQ 1kHz Gain Float", "8.0"}}, 7, 8, 23060},
      {{{"GEQ 1kHz Gain Float", "0.5"}, {"GEQ 1kHz Gain", ""}}, 7, 8, 2048},
  };
  for (const auto& [changes, block, offset, word] : cases) {
    CAPTURE(word);
    REQUIRE(Process(With(kMode, changes)) == S_OK);
    CHECK(Half(block, offset) == word);
  }
}

TEST_CASE_FIXTURE(Rig, "Optional Skylake blocks are kept, or get defaults when the DSP cannot show them") {
  // Each of these removals leaves one block incomplete: 3, 8, 10 and 12 in this order.
  const Controls mode = With(kMode, {{"Murell Process Gain", ""},
                                     {"Treble Gain", ""},
                                     {"Master Volume Enable", ""},
                                     {"Tone Input Gain", ""}});
  SUBCASE("kept") {
    // The filler 0xEE marks even the bytes that belong to no field, so a block rewritten from
    // defaults could not pass for one that was kept.
    Blocks held = kSkylakeLayout.ToBlocks(0xEE);
    Store(held);
    REQUIRE(Process(mode) == S_OK);
    // Where a control is missing, a read takes the place of the write. Block 12 is read and also
    // written, because its kept words are merged with the new ones.
    CHECK(traffic.starts_with("W1 W11 W2 R3 W4 W5 W6 W7 R8 W9 RA WB RC WC WD*"));
    for (const uint32_t block : {3, 8, 10, 12}) CHECK(Stored()[block] == held[block]);
  }
  SUBCASE("defaults") {
    REQUIRE(Process(mode) == S_OK);
    // The driver holds nothing here, so each read comes back without a block and a write of the
    // defaults follows it.
    CHECK(traffic.starts_with("W1 W11 W2 R3 W3 W4 W5 W6 W7 R8 W8 W9 RA WA WB RC WC WD*"));
    CHECK(Stored()[3] == Words({0, 32767, 803285376}));
    CHECK(Stored()[8] == Words({0, 0, 0}));
    CHECK(Stored()[10] == Words({0, 25, 0, 0}));
    CHECK(Half(12, 14) == 16423);
  }
  SUBCASE("of the advanced gains, each word that a reply holds whole is kept") {
    const Blocks held = kSkylakeLayout.ToBlocks(0xEE);
    // The sizes lie around the ends of the words at 0 and 14. With 15 bytes the word at 14 is cut
    // in half and takes its default 16423; with 16 it is whole and is kept.
    for (const size_t bytes : {1, 2, 8, 15, 16, 24}) {
      CAPTURE(bytes);
      Blocks reply = held;
      reply[12].resize(bytes);
      Store(reply);
      REQUIRE(Process(mode) == S_OK);
      CHECK(Half(12, 0) == (bytes >= 2 ? sim::Read<int16_t>(held.at(12), 0) : 0));
      CHECK(Half(12, 14) == (bytes >= 16 ? sim::Read<int16_t>(held.at(12), 14) : 16423));
    }
  }
  // Runs after each subcase: the log is the same whether blocks were kept or filled with defaults.
  CHECK(printed == WholeLog());
}

TEST_CASE_FIXTURE(Rig, "A missing control costs its block and the read-back") {
  CHECK(Process(With(kMode, {{"AEQ Enable", ""}})) == E_FAIL);
  // The other blocks, the filters and the module status still go out. Only the block that lacks
  // its control and the final read-back are left out.
  CHECK(traffic == Replaced(kWrites, "W9 ", "") + " " + kFilters + " WS");
  CHECK(printed.find("AEQ") == printed.npos);
  CHECK(skylake->enabled == 1);
  CHECK(!signalled);

  CHECK(Process(With(kMode, {{"Process Enable", ""}})) == E_FAIL);
  // Without this control neither block 1 nor block 11 is written, and the module ends up switched
  // off.
  CHECK(traffic.starts_with("W2 "));
  CHECK(skylake->enabled == 0);
}

TEST_CASE_FIXTURE(Rig, "A value out of range stops the write before its block") {
  // Each case has a value just inside the range, one outside it, and the first write that the
  // second must prevent. Unlike a missing control, a bad value also stops all the blocks after its
  // own.
  const std::tuple<std::string, const char*, const char*, const char*> cases[] = {
      {"Bypass Gain Float", "0", "-0.1", "W1"},
      {"KanzoHD Level Intensity Float", "1", "-0.1", "W2"},
      {"Murell Process Gain Float", "0.5", "0.49", "W3"},
      {"Murell Process Gain Float", "3", "3.01", "W3"},
      {"Murell Process Gain Float", "1", "9", "W3"},
      {"KDHD Mode", "2", "3", "W4"},
      {"KDHD Compressor Level", "0", "-1", "W4"},
      {"Virnex Level", "500", "-1", "W5"},
      {"QNHP Sabrel Level", "0", "-1", "W6"},
      {"Bass Gain", "12", "13", "W8"},
      {"Treble Gain", "-12", "-13", "W8"},
      {"AEQ Bypass Gain Float", "2", "-1", "W9"},
      {"Master Volume Volume Step", "100", "101", "WA"},
      {"Master Volume L/R Balance", "-10", "-11", "WA"},
      {"Hard Limiter Delay Length", "60", "59", "WB"},
      {"Hard Limiter Delay Length", "240", "241", "WB"},
      {"Hard Limiter Boost Offset Float", "99", "-1", "WC"},
  };
  for (const auto& [name, inside, outside, block] : cases) {
    CAPTURE(name);
    CHECK(Process(With(kMode, {{name, inside}})) == S_OK);
    CHECK(Process(With(kMode, {{name, outside}})) == E_FAIL);
    const size_t end = kWrites.find(block);
    // Cuts the list before the named block, along with the space in front of it. A bad value for
    // W1, which stands at 0, leaves no traffic at all.
    CHECK(traffic == kWrites.substr(0, end == 0 ? 0 : end - 1));
    CHECK(errorText == L"");
    CHECK(!signalled);
  }
}

TEST_CASE_FIXTURE(Rig, "The read-back notices a change in any byte that is compared") {
  // The same layout with two fillers: a byte that differs between them belongs to no field.
  const Blocks zeros = kSkylakeLayout.ToBlocks(0), ones = kSkylakeLayout.ToBlocks(1);
  // Made once for all the rounds, because every call of MakeMode adds an endpoint to the machine.
  const auto mode = MakeMode(With(kMode, kCustomFilters));
  for (const auto& [block, bytes] : zeros) {
    // Steps through the odd offsets, which hold the upper byte of each little-endian 16-bit word.
    for (size_t offset = 1; offset < bytes.size(); offset += 2) {
      CAPTURE(block);
      CAPTURE(offset);
      skylake->tamper = [&, id = 0x10014400 + block](auto& call, Bytes& value, ULONG&) {
        // The block starts 4 bytes into the reply. Flipping a single bit is the smallest change
        // that the comparison could overlook.
        if (call.parameter == id) value[4 + offset] ^= 1;
      };
      const bool reserved = bytes[offset] != ones.at(block)[offset];
      // Block 4 and the first 12 bytes of block 12 are read but not compared, so a change there
      // must still give success.
      const bool compared = !reserved && block != 4 && !(block == 12 && offset < 12);
      CHECK(Run([&] { return dsp->WriteControls(mode.Get(), nullptr, 0); }) == (compared ? E_FAIL : S_OK));
      // The line about the verification appears only when the write succeeds, so it must be
      // missing exactly where the byte is compared.
      CHECK((printed.find("Verify") == printed.npos) == compared);
    }
  }
}

TEST_CASE_FIXTURE(Rig, "No Skylake write that fails is reported as success") {
  const auto mode = MakeMode(With(With(kMode, kCustomFilters), kHighPass));
  const auto write = [&] { return Run([&] { return dsp->WriteControls(mode.Get(), nullptr, 0); }); };
  REQUIRE(write() == S_OK);
  const std::string whole = traffic;
  // A copy, since every later write clears the driver's own log.
  const auto calls = skylake->traffic;
  const long references = sim::liveReferences;
  for (size_t call = 0; call < calls.size(); ++call) {
    CAPTURE(call);
    // Faults are counted from 1 and the log from 0.
    machine.faults.FailCall(call + 1);
    // The common block is read back, but is not compared.
    const bool matters = calls[call].set || calls[call].parameter != 0x10014404;
    CHECK(write() == (matters ? E_FAIL : S_OK));
    // Clients are told of a change only when the whole write has succeeded.
    CHECK(signalled == !matters);
    CHECK(sim::liveReferences == references);
  }

  // These failures do not change what follows. The others end the write before the read-back.
  for (const std::string transfer : {"W1", "WF", "W10", "RD"}) {
    Refuse(transfer);
    CHECK(write() == E_FAIL);
    CHECK(traffic == whole);
  }
  Refuse("W2");
  CHECK(write() == kDriverError);
  // All the later writes still go out and only the read-back is dropped, so adding it gives the
  // full traffic. The result is the driver's own error code, not E_FAIL.
  CHECK(traffic + kReadBack == whole);
  CHECK(printed.find(
            "Error: [QMX_PARAM_ORVOSTG_KANZOHD_CONTROLS_STU] QMXAPOIntelDSP_SKL::SetORVOKanzoHDControls() "
            "failed.\n") != printed.npos);

  // Lifts the refusal of W2, so that the changed byte below is the only cause of failure.
  Refuse("");
  for (const uint32_t id : {0x1001440D, 0x1001440E}) {
    // The comparison is true for one filter block at a time and then flips the lowest bit of one
    // byte. The final read-back leaves these blocks out, so the read right after their write has
    // to notice it.
    skylake->tamper = [=](auto& call, Bytes& value, ULONG&) { value[300] ^= call.parameter == id; };
    CHECK(write() == E_FAIL);
  }
}

TEST_CASE_FIXTURE(Rig, "The Skylake high-pass and equalisers are designed from the controls") {
  Controls filters = With(kHighPass, PeqBand("Left", 0, 2000, -35));
  // Eleven right bands are flat, and the last, at 1000 + 500 * 11 = 6500 Hz, has 6 dB. The level
  // measured there shows that all twelve places are used.
  for (int band = 0; band < 12; ++band)
    filters.merge(PeqBand("Right", band, 1000 + 500 * band, band == 11 ? 60 : 0));
  REQUIRE(Write(filters, L"HPF") == S_OK);
  const Bytes first = Stored()[13], second = Stored()[14];
  // Order 4 adds two sections of six words, 48 bytes, to the 360 of a block without a high-pass.
  CHECK(first.size() == 408);
  CHECK(Header(13) == Numbers{1, 4, 1, 1, 24, -1});
  // The high-pass starts after the six header words and takes 2 * 6 + 2 = 14 words, so the left
  // equaliser starts at word 20.
  CHECK(CascadeDb(first, 6, 2, 150) == Decibels(-3.01));
  CHECK(CascadeDb(first, 20, 1, 2000) == Decibels(-3.5));
  // One band ends at word 28, and the rest of the channel's area must be zero.
  CHECK(sim::IsZero(std::span(first).subspan(4 * 28)));
  CHECK(second.size() == 332);
  CHECK(Header(14) == Numbers{1, 24, -1});
  CHECK(CascadeDb(second, 3, 12, 6500) == Decibels(6));

  // The header joins both blocks' state: all six words are block 13's, and the last three must
  // also be block 14's, so a fault in one channel's bands takes the equaliser out of both. A
  // missing control drops its filter and still gives S_OK; an impossible value drops it and gives
  // E_FAIL. Half the sample rate, 24000 Hz, counts as impossible, and so does a thirteenth band.
  const struct {
    Controls changes;
    HRESULT result;
    Numbers header;
  } cases[] = {
      {{{"HPF Frequency", ""}}, S_OK, {0, 0, 1, 1, 24, -1}},
      {{{"HPF Frequency", "24000"}}, E_FAIL, {0, 0, 1, 1, 24, -1}},
      {{{"HPF Order", "-2"}}, E_FAIL, {0, 0, 1, 1, 24, -1}},
      {{{"HPF Order", "10"}}, S_OK, {1, 10, 1, 1, 24, -1}},
      {{{"PEQ Right Band 3 Gain", ""}}, S_OK, {1, 4, 1, 0, 0, 0}},
      {PeqBand("Left", 1, 24000, 10), E_FAIL, {1, 4, 1, 0, 0, 0}},
      {PeqBand("Right", 12, 100, 10), E_FAIL, {1, 4, 1, 0, 0, 0}},
  };
  for (const auto& [changes, result, header] : cases) {
    CAPTURE(changes.begin()->first);
    CHECK(Process(With(With(kMode, filters), changes)) == result);
    // Even a filter that is dropped leaves the number and order of the transfers as they were.
    CHECK(traffic == kTraffic);
    CHECK(Header(13) == header);
    CHECK(Header(14) == Numbers(header.begin() + 3, header.end()));
  }
  // When only the filters are written, a bad order ends the call before any transfer, while a
  // whole mode goes out without the high-pass.
  for (const char* order : {"0", "1", "11", "2147483647"}) {
    CHECK(Write(With(filters, {{"HPF Order", order}}), L"HPF") == E_FAIL);
    CHECK(traffic == "");
  }
}

TEST_CASE_FIXTURE(
    Rig,
    "A Skylake equaliser sends a peak that passes everything as its gain beside bands that ring for long") {
  REQUIRE(Process(With(With(kMode, kHighPass), With(FlatPeakBands("Left"), FlatPeakBands("Right")))) == S_OK);
  CHECK(traffic == kTraffic);
  // Each channel's area of 74 words: the bands, then zeros.
  std::vector<int32_t> area = kFlatPeakWords;
  // Twelve sections of six words and the gain pair make 74. The three sections and their pair fill
  // 20, and the resize sets the other 54 to zero.
  area.resize(74);
  CHECK(Header(13) == Numbers{1, 4, 1, 1, 24, -1});
  CHECK(WordsAt(Stored()[13], 20, 74) == area);
  CHECK(Header(14) == Numbers{1, 24, -1});
  // The right channel has no high-pass in front of it, so its area starts right after the three
  // header words.
  CHECK(WordsAt(Stored()[14], 3, 74) == area);
}

TEST_CASE_FIXTURE(Rig, "A Skylake coefficient block that cannot be built is skipped") {
  const Controls mode = With(kMode, kCustomFilters);
  REQUIRE(Process(mode) == S_OK);
  const Blocks whole = Stored();
  const std::pair<std::string, std::string> impossible[] = {{"KDHD Speaker Audio Custom Size", "24000"},
                                                            {"KDHD Speaker Audio Custom Size", "0"},
                                                            {"KDHD Speaker Analysis Custom Size", "-1"},
                                                            {"Space HPF Custom Freq", "24000"}};
  for (const auto& change : impossible) {
    CAPTURE(change.first);
    // The speaker controls begin with "KDHD" and decide block 15; the space control decides block
    // 16.
    const bool speaker = change.first[0] == 'K';
    // Empties the driver, so that a block left from the round before cannot pass for one written
    // now.
    Store({});
    CHECK(Process(With(mode, {change})) == E_FAIL);
    // The plain traffic has neither optional block, so the one that can still be built is added on
    // its side of W4.
    CHECK(traffic == Replaced(kTraffic, "W4", speaker ? "W4 W10" : "WF W4"));
    Blocks expected = whole;
    // All other blocks, the filters included, must be just as in the full write.
    expected.erase(speaker ? 15 : 16);
    CHECK(Stored() == expected);
  }
}

TEST_CASE_FIXTURE(Rig, "The presets have their shapes, and take the place of the designed filters") {
  // Each case gives the name, the joined headers and the sizes of blocks 13 and 14. An unknown
  // name acts like "Default". The controls ask for a high-pass of order 4, but the headers show
  // order 0 or 6, so the preset has replaced it.
  const std::tuple<const char*, Numbers, size_t, size_t> cases[] = {
      {"Default", {0, 0, 1, 0, 0, 0}, 64, 36},    {"Unknown", {0, 0, 1, 0, 0, 0}, 64, 36},
      {"IirOnly", {0, 0, 1, 1, 6, -1}, 144, 116}, {"IirFir", {0, 0, 1, 1, 8, 56}, 408, 380},
      {"Fir50", {0, 0, 1, 1, 2, 49}, 308, 280},   {"Fir257", {0, 0, 1, 1, 2, 256}, 1136, 1108},
      {"HpfA", {1, 6, 1, 0, 0, 0}, 136, 36},      {"HpfB", {1, 6, 1, 0, 0, 0}, 136, 36}};
  for (const auto& [name, header, firstSize, secondSize] : cases) {
    CAPTURE(name);
    REQUIRE(Process(With(With(kMode, kHighPass), {{"Custom Filter Type", name}})) == S_OK);
    CHECK(Header(13) == header);
    CHECK(Header(14) == Numbers(header.begin() + 3, header.end()));
    CHECK(Stored()[13].size() == firstSize);
    CHECK(Stored()[14].size() == secondSize);
    // None of them is heard in the middle of the range.
    if (const int order = header[1] + header[4])
      CHECK(CascadeDb(Stored()[13], 6, order / 2, 3000) == Decibels(0));
  }

  // The first number picks the preset and the second is the rate at which its words are evaluated;
  // the one for 96 is evaluated at 48000.
  for (const auto& [kHz, rate] : {std::pair{32, 32000}, {44, 44100}, {96, 48000}}) {
    // Preset 5 must have its -3 dB point at 100 Hz and preset 6 at 200 Hz, whichever rate is
    // picked.
    CHECK(LevelDb(Unpack(SelectCustomFilterPreset(5, kHz).hpfCoefficients), 100, rate) == Decibels(-3.01));
    CHECK(LevelDb(Unpack(SelectCustomFilterPreset(6, kHz).hpfCoefficients), 200, rate) == Decibels(-3.01));
  }
}

TEST_CASE_FIXTURE(
    Rig, "A Skylake equaliser sends a flat peak whose poles lie outside the unit circle as its gain") {
  // At 0 dB a peak is designed with its numerator equal to its denominator, and where f > 36000 Q at 48 kHz
  // that denominator's poles lie outside the unit circle. The words keep the response that the design had as
  // a ratio of polynomials, finite on the circle wherever its poles are: for flat bands 0 dB, as their float
  // design gives it, and for the set of seven that of its recorded words.
  using enum BiquadType;
  // With the limit 36000 * Q, 5000 Hz at Q 0.1 is beyond 3600, and 21600 Hz at Q 0.5 is beyond
  // 18000. The flat peak stands alone, among bands that boost, and between flat shelves.
  const std::vector<BiquadBand> designs[] = {
      {{Traditional, 5000, 0.1f, 0, 0}},
      {{LowShelf, 80, 5, 12.5f, 0},
       {Traditional, 3150, 0.2f, 12.5f, 0},
       {Traditional, 21600, 0.5f, 0, 0},
       {Traditional, 6300, 0.7f, 12.5f, 0},
       {Traditional, 25, 0.1f, 12.5f, 0},
       {Traditional, 10000, 1, 0, 0},
       {HighShelf, 20, 2, 24, 0}},
      {{LowShelf, 100, 0.7f, 0, 0}, {Traditional, 5000, 0.1f, 0, 0}, {HighShelf, 10000, 0.7f, 0, 0}},
  };
  for (const auto& bands : designs) {
    CAPTURE(bands.size());
    Controls controls = kHighPass;
    for (int i = 0; const BiquadBand& band : bands) {
      // Built before `i++` below, so the name and the band share one index. The controls hold
      // whole hundredths of Q, so 0.1 goes in as 10.
      const std::string name = "PEQ Left Band " + std::to_string(i) + " Q Factor";
      controls.merge(With(PeqBand("Left", i++, static_cast<int>(band.frequency), std::lround(10 * band.gain),
                                  std::to_string(static_cast<int>(band.type)).c_str()),
                          {{name, std::to_string(std::lround(100 * band.q))}}));
    }
    REQUIRE(Write(controls, L"HPF") == S_OK);
    // The high-pass of order 4 is there to fix the start of the left equaliser at word 20.
    const auto words = Unpack(WordsAt(Stored()[13], 20, 6 * bands.size() + 2));
    // Checked apart from the level, because a filter can have the right response on the unit
    // circle and still be unstable.
    CHECK(LargestPole(words) < 1);
    const std::vector<float> flat = FloatDesign(bands);
    const auto level =
        bands.size() == 7 ? Unpack(kSevenBandWords) : std::vector<double>(flat.begin(), flat.end());
    CHECK(LargestDifferenceDb(words, level) < 0.01);
  }
}

TEST_CASE_FIXTURE(
    Rig, "A Skylake equaliser sends a peak whose zero cancels its one endless pole as the first-order rest") {
  for (const auto& [hertz, q, decibels] : kHalfRatePeaks) {
    CAPTURE(hertz);
    CAPTURE(q);
    CAPTURE(decibels);
    const auto hundredths = std::to_string(std::lround(100 * q));
    // Gain goes in as tenths of a decibel and Q as hundredths, the latter in place of PeqBand's
    // 71.
    REQUIRE(Write(With(With(kHighPass, PeqBand("Left", 0, hertz, 10 * decibels)),
                       {{"PEQ Left Band 0 Q Factor", hundredths}}),
                  L"HPF") == S_OK);
    // One section and the gain pair: 6 + 2 words.
    const auto words = Unpack(WordsAt(Stored()[13], 20, 8));
    CHECK(LargestPole(words) < 1);
    const BiquadBand band = {BiquadType::Traditional, static_cast<float>(hertz), q,
                             static_cast<float>(decibels), 0};
    // The reference is the float design of the same band, computed here from the unrounded Q. The
    // words may differ from it by less than 0.1 dB, a wider margin than for the flat peaks.
    CHECK(LargestDifferenceDb(words, FloatDesign({band})) < 0.1);
  }
}
