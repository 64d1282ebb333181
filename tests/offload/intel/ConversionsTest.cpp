// Control values as driver fields.

#include "offload/intel/EnumReaders.h"
#include "offload/intel/LevelMixer.h"
#include "offload/intel/broadwell/SuiteOffsets.h"
#include "tests/support/Client.h"

using namespace QMXAPOIntelDSP_Utils;

namespace {

KVLQTVValueMap One(const std::string& text, const std::string& name = "X") { return {{name, {name, text}}}; }
KVLQTVValueMap Linear(const std::string& text) { return One(text, "X Float"); }

}  // namespace

TEST_CASE("Fields round half away from zero and saturate") {
  CHECK(ToFixed16(1.0, 1) == 32767);
  CHECK(ToFixed16(-1.5, 1) == 0x8000);
  CHECK(ToFixed16(-0.00001, 1) == 0);
  CHECK(ToFixed16(1.0, 4) == 4096);
  CHECK(ToFixed32(0.5, 1) == 0x40000000);
  CHECK(ToFixed32(-1.0, 1) == 0x80000000);
  for (const auto& [text, word] : {std::pair{"50", 16384}, {"100", 32767}, {"-100", 0x8000}, {"33", 10813}}) {
    CHECK(ReadPercentControl("X", One(text), 1) == word);
  }
  for (const auto& [text, word] :
       {std::pair{"0", 32767}, {"-60", 16423}, {"-200", 3277}, {"2147483647", 32767}}) {
    CHECK(ReadDbControl16("X", One(text), 10, 1) == word);
  }
}

TEST_CASE("A linear override wins over its dB control, and is read as far as it is a decimal number") {
  const std::pair<std::string, int> cases[] = {
      {"0.5", 16384},
      {" \t+.25 dB", 8192},
      {"5e-1", 16384},
      {"0.5e", 16384},
      {"-0.5", 0xC000},
      {"loud", 0},
      {"inf", 0},
      {"0x1", 0},
      {"1e999", 32767},
      {"1e-999", 0},
      // Beyond a double's range the digits, not the sign of the exponent, say how large it is.
      {"0." + std::string(400, '0') + "1 dB", 0},
      {"1" + std::string(400, '0') + "e-10", 32767},
      {"--1", 0},
      {"", 0}};
  for (const auto& [text, word] : cases) {
    CAPTURE(text);
    KVLQTVValueMap values = Linear(text);
    CHECK(ReadDbControl16("X", values, 10, 1) == word);
    values.merge(One("-200"));
    CHECK(ReadDbControl16("X", values, 10, 1) == word);
  }
  // 0.1 as a float is 13421773 / 2^27; only the intensity keeps the digits of a double.
  CHECK(ReadDbControl32("X", Linear("0.1"), 10, 1) == 13421773 * 16);
  CHECK(SetDbValue("X", Linear("0.1"), 10, 1) == 214748365);
}

TEST_CASE("The intensity is a percentage unless it is negative") {
  CHECK(SetDbValue("X", One("0"), 10, 1) == 0);
  CHECK(SetDbValue("X", One("50"), 10, 1) == 0x40000000);
  CHECK(SetDbValue("X", One("100"), 10, 1) == 0x7FFFFFFF);
  CHECK(SetDbValue("X", One("-200"), 10, 1) == doctest::Approx(0.1 * 0x1p31));
}

TEST_CASE("The truncating readers saturate, so a large gain cannot wrap into the accepted range") {
  CHECK(ReadDbControlQ29("X", Linear("0.5"), 10) == 0x10000000);
  CHECK(ReadDbControlQ29("X", Linear("3.0"), 10) == 0x60000000);
  CHECK(ReadDbControlQ29("X", One("35"), 10) == 803285376);
  CHECK(ReadDbControlQ29("X", Linear("9.0"), 10) == 0x7FFFFFFF);
  CHECK(ReadDbControlQ29("X", Linear("-7.0"), 10) == 0x80000000);
  CHECK(ReadFloatGainControl("X", One("0.5"), 4096) == 2048);
  CHECK(ReadFloatGainControl("X", One("0.9999"), 4096) == 4095);
  CHECK(ReadFloatGainControl("X", One("8.0"), 4096) == 32767);
  CHECK(ReadFloatGainControl("X", {}, 4096) == std::nullopt);
}

TEST_CASE("A control that cannot be read is named in the exception") {
  CHECK(ReadBoolControl("X", One("Enabled")) == 1);
  CHECK(ReadBoolControl("X", One("1.0")) == 1);
  CHECK_THROWS_WITH(ReadBoolControl("X", One("2")), "X - Illegal bool value: X = 2");
  CHECK_THROWS_WITH(ReadBoolControl("X", One("on")), "X - Illegal bool value: X = on");

  const KVLQTVValueMap other = One("1", "x");
  uint32_t out = 0;
  CHECK_THROWS_WITH(ReadBoolControl("X", other), "X - Can't find bool control: X");
  CHECK_THROWS_WITH(ReadIntControl("X", other), "X - Can't find integer value.");
  CHECK_THROWS_WITH(ReadPercentControl("X", other, 1), "X - Can't find int value.");
  CHECK_THROWS_WITH(ReadDbControlQ29("X", other, 10), "X - Can't find dB value");
  CHECK_THROWS_WITH(SetDbValue("X", other, 10, 1),
                    "X - SetDbValue() failed, can't find value in control list.");
  CHECK_THROWS_WITH(ReadSpaceHpfCutoffControl("X", other, out), "X - Can't find enum value.");
  CHECK_THROWS_WITH(ReadInputModeControl("X", other, out), "X - Can't find control in value map.");
  CHECK_THROWS_WITH(ReadEnumControl("X", One("1"), KDHDModeTable, out), "X - Specified enum is invalid.");
  CHECK_THROWS_WITH_AS(ReadInputModeControl("X", One("ab"), out), "invalid stoi argument",
                       std::invalid_argument);
  CHECK_THROWS_AS(ReadInputModeControl("X", One("21"), out), IntelException);
  CHECK_THROWS_AS(ReadInputModeControl("X", One("-1"), out), IntelException);
  CHECK(out == 0);
}

TEST_CASE("Each enumerated control has its names and its own fallback") {
  constexpr int32_t kUntouched = 777;
  const std::pair<EnumReader, std::map<std::string, int32_t>> readers[] = {
      {ReadKDHDModeControl, {{"ORVO-Stereo", 1}, {"ORVO-KDHD Mono", 0}, {"1", 1}, {"Stereo", -1}, {"", -1}}},
      {ReadKVL3DModeControl, {{"ORVO-Stereo", 2}, {"KVL3D-Single Speaker", 1}, {"7", 7}}},
      {ReadQNDecoderModeControl,
       {{"KVL_QND_MUSIC", 4}, {"ORVO-Cinema", 1}, {"0", 1}, {"7", 4}, {"Music", 4}}},
      {ReadSpaceHpfCutoffControl, {{"ORVO-240Hz", 3}, {"KVL_SPACEHPF_CUTOFF_FREQ_800HZ", 8}, {"3", 9}}},
      {ReadCustomFilterTypeControl, {{"Fir50", 3}, {"HpfB", 6}, {"fir50", kUntouched}, {"3", kUntouched}}},
      {ReadMainTechControl,
       {{"ORVO-ZELMAHDX", 1}, {"4", 4}, {" 2", 2}, {"+3x", 3}, {"abc", 0}, {"ORVO-Stereo", kUntouched}}},
      {ReadSpeakerSizeControl, {{"ORVO-150Hz", 4}, {"150", 4}, {"400", 8}, {"45", 9}, {"0150", 9}}},
      {ReadInputModeControl, {{"ORVO-LtRt", 259}, {"8", 63}, {"20", 2111}, {"ORVO-Mono", kUntouched}}},
  };
  for (const auto& [read, cases] : readers) {
    for (const auto& [text, expected] : cases) {
      CAPTURE(text);
      uint32_t out = kUntouched;
      read("X", One(text), out);
      CHECK(static_cast<int32_t>(out) == expected);
    }
  }
}

TEST_CASE("A channel configuration's mask follows from the digits of its name") {
  int named = 0;
  for (const NamedConstant& row : ChannelConfigTable) {
    const std::string_view name = row.names[0];
    if (name[1] != '_') continue;
    constexpr int kSurroundBits[] = {0, 0x40, 0x30, 0x70};
    CHECK(row.value == (((1 << (name[0] - '0')) - 1) | kSurroundBits[name[2] - '0'] | (name[4] - '0') << 3));
    ++named;
  }
  CHECK(named == 17);
}

TEST_CASE("Offsets in the suite block are found by exact name") {
  CHECK(FindLevelOffset(Bstr(L"ORVO-KDHD Level")) == 52);
  CHECK(FindLevelOffset(Bstr(L"orvo-kdhd level")) == -1);
  CHECK(FindEnableOffset(Bstr(L"VXHD Enable")) == 0);
  CHECK(FindEnableOffset(Bstr(L"ORVO-Main Tech")) == -1);
}

TEST_CASE("The level mixer scales its ceiling or lifts its floor") {
  const struct {
    float input, level, intensity;
    uint32_t mode;
    float output;
  } cases[] = {{0.5, 0.8, 0.5, 0, 0.2}, {0.5, 0.8, 0.5, 1, 0.6}, {0, 0.8, 0.5, 7, 0.4},
               {0.5, 0.8, 1, 1, 0.4},   {1, 0.05, 1, 0, 0.1},    {0.5, 2, 2, 0, 0.5},
               {0.5, 1, -1, 0, 0},      {0.5, NAN, NAN, 1, 0.5}};
  for (const auto& row : cases) {
    LevelMixer mixer;
    mixer.SetInput(row.input);
    CHECK(mixer.GetOutput() == row.input);
    mixer.SetLevel(row.level);
    mixer.SetIntensity(row.intensity);
    mixer.SetMode(row.mode);
    CHECK(mixer.GetOutput() == doctest::Approx(row.output));
  }
}
