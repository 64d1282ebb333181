// The feature messages, byte for byte, as the driver receives them.

#include "dspmath/FixedFilterDesign.h"
#include "tests/dspmath/FilterResponse.h"
#include "tests/dspmath/HalfRatePeaks.h"
#include "tests/offload/qualcomm/QualcommRig.h"

namespace {

using Words = std::vector<int32_t>;

template <class Field>
Bytes Fields(const std::vector<Field>& fields) {
  return sim::BytesAt(fields.data(), fields.size() * sizeof(Field));
}
Bytes Shorts(const std::vector<int16_t>& fields) { return Fields(fields); }
Bytes Longs(const Words& fields) { return Fields(fields); }

Words WordsAt(const Bytes& payload, size_t offset, size_t count) {
  Words words;
  for (size_t i = 0; i < count; ++i) words.push_back(sim::Read<int32_t>(payload, offset + 4 * i));
  return words;
}

// What the driver holds after a write, which must succeed.
std::map<uint32_t, Bytes> Written(const Tovimar& values) {
  // The copy of the map outlives the rig, whose end runs the check that the DLL can unload.
  QualcommRig rig(values);
  REQUIRE(rig.Write() == S_OK);
  return rig.driver.parameters;
}

// The designers have tests of their own; here they show that each gets the right controls.
Bytes SpeakerModels(float audio, float analysis) {
  SpeakerFilterBlock block;
  std::vector<std::byte> scratch(DesignScratchBytes(1));
  REQUIRE(DesignSpeakerFilter(audio, analysis, 48000, block, scratch) == 0);
  return sim::BytesAt(block.data(), 64);
}

Bytes BandsBlock(const std::vector<BiquadBand>& bands) {
  // Four bands of six words and two closing words make 26, or 104 bytes. The design reads four
  // bands from the pointer, so the vector must hold at least four.
  Words block(26);
  std::vector<std::byte> scratch(DesignScratchBytes(4));
  REQUIRE(DesignBiquadBandsQ31({4, bands.data(), 48000}, block, scratch) == 0);
  return Longs(block);
}

std::string BandName(int band) {
  return std::string(band < 4 ? "PEQ Left Band " : "PEQ Right Band ") + std::to_string(band % 4);
}

// Frequency is in hertz, Q in hundredths (71 for 0.71) and gain in decibels. Earlier values are
// overwritten, and the band's Enable control is left alone, so a test has to switch the band on
// itself.
void SetBand(Tovimar& values, int band, int frequency, int q, int gain) {
  values[BandName(band) + " Frequency"] = frequency;
  values[BandName(band) + " Q Factor"] = q;
  values[BandName(band) + " Gain"] = gain;
}

}  // namespace

// A gain of g dB becomes 32768 * 10^(g/20), rounded: -6 gives 16423 and -60 gives 33. A level of p
// percent becomes 32768 * p / 100: 20 gives 6554. Within a message the levels all differ, so two
// that changed places would show.
TEST_CASE("Each level of the enhancer and of the headphone processing lands in its own field") {
  Tovimar values = {{"Main Tech", 1},
                    {"ZELMAHDX Input Gain", -6},
                    {"ZELMAHDX Output Gain", -20},
                    {"ZELMAHDX Bypass Gain", -40},
                    {"QNHP Input Gain", -3},
                    {"QNHP Output Gain", -12},
                    {"QNHP Bypass Gain", -60},
                    {"SBR Level", 25},
                    {"Definition Level", 50},
                    {"ZELMAHDX KVL3D Center Level", 75},
                    {"ZELMAHDX KVL3D Space Level", 20},
                    {"KDHD Level", 30},
                    {"KDHD Compressor Level", 90},
                    {"KDHD Speaker Audio Custom Size", 120},
                    {"KDHD Speaker Analysis Custom Size", 400}};
  // With the split off, the analysis model is expected from the audio size of 120 and the 400 is
  // ignored; with it on, from the 400.
  for (const int split : {0, 1}) {
    CAPTURE(split);
    values["KDHD Split Analysis Enable"] = split;
    const auto sent = Written(values);
    const Bytes bass = Shorts({9830, 29491}) + SpeakerModels(120, split ? 400 : 120);
    CHECK(sent.at(kZelmahdxId) == Longs({0x180 + 8 * split}) +
                                      Shorts({16423, 3277, 328, 8192, 16384, 24576, 6554, 0}) +
                                      Longs({0x40000000}) + bass);
    CHECK(sent.at(kQnhpId) ==
          Longs({8 * split}) + Shorts({23198, 8231, 33, 8192, 16384, 0}) + Longs({0x10000000}) + bass);
  }
}

// With the switches at rest the words are 0x180 and 0, so a row's bit is what it adds: SBR Enable
// adds 0x10 to the one and 0x02 to the other. The values 2 and -1 switch on just as 1 does. The
// KVL3D mode is stored plus one from bit 8 up: 0, 1 and 2 give 1, 2 and 3, while 7 and -1 both
// give 4.
TEST_CASE("Each switch has its own bit in each of the two feature words") {
  const struct {
    std::string control;
    int value;
    uint32_t zelmahdx, qnhp;
  } cases[] = {
      {"Limit Enable", 1, 0x181, 0x01},
      {"ZELMAHDX Enhance Mode", 1, 0x182, 0x00},
      {"KDHD Enable", 2, 0x184, 0x04},
      {"KDHD Split Analysis Enable", 1, 0x188, 0x08},
      {"SBR Enable", -1, 0x190, 0x02},
      {"Definition Enable", 1, 0x1A0, 0x40},
      {"KDHD Mode", 1, 0x1C0, 0x80},
      {"QNHP QN Decoder Enable", 1, 0x180, 0x10},
      {"QNHP QN Decoder Mode", 1, 0x180, 0x20},
      {"ZELMAHDX KVL3D Mode", 1, 0x280, 0x00},
      {"ZELMAHDX KVL3D Mode", 2, 0x380, 0x00},
      {"ZELMAHDX KVL3D Mode", 7, 0x480, 0x00},
      {"ZELMAHDX KVL3D Mode", -1, 0x480, 0x00},
  };
  for (const auto& row : cases) {
    CAPTURE(row.control);
    // A bass enhancement that is on needs a speaker.
    const auto sent =
        Written({{"Main Tech", 0}, {"KDHD Speaker Audio Custom Size", 120}, {row.control, row.value}});
    CHECK(sim::Read<uint32_t>(sent.at(kZelmahdxId), 0) == row.zelmahdx);
    CHECK(sim::Read<uint32_t>(sent.at(kQnhpId), 0) == row.qnhp);
  }
}

// In the input and output gains 0 dB is 8192, in the bypass gain 32768 and in the boost 2^23, so 6
// dB gives 16345 as input and 16737473 as boost. A bypass of 0 dB is one too many for 16 bits and
// becomes 32767; an input of 13 dB (36592) and a boost of 49 dB stop at their field's maximum too.
// At -999 dB the result rounds to 0.
TEST_CASE("The hard limiter's fields have their own scales, and saturate") {
  const struct {
    int input, output, bypass, boost, limit;
    int16_t inputField, outputField, bypassField;
    int32_t boostField;
    int16_t limitField;
  } cases[] = {
      {6, -20, -6, 6, 75, 16345, 819, 16423, 16737473, 24576},
      {0, 0, 0, 0, 100, 8192, 8192, 32767, 8388608, 32767},
      {-999, -999, -999, -999, 0, 0, 0, 0, 0, 0},
      // A percentage is unsigned.
      {13, INT_MAX, 1, 49, -1, 32767, 32767, 32767, INT_MAX, 32767},
  };
  for (const auto& row : cases) {
    CAPTURE(row.input);
    const auto sent = Written({{"Hard Limiter Enable", 1},
                               {"Hard Limiter Input Gain", row.input},
                               {"Hard Limiter Output Gain", row.output},
                               {"Hard Limiter Bypass Gain", row.bypass},
                               {"Hard Limiter Boost Offset", row.boost},
                               {"Hard Limiter Limit Level", row.limit}});
    CHECK(sent.at(kLimiterId) == Shorts({row.inputField, row.outputField, row.bypassField, 0}) +
                                     Longs({22, row.boostField}) + Shorts({row.limitField, 0}) + Longs({1}));
  }
}

TEST_CASE("Absent gains count as 0 dB and absent levels as nothing") {
  const Bytes message = Written({{"Main Tech", 1}}).at(kZelmahdxId);
  CHECK(sim::BytesAt(&message[4], 14) == Shorts({32767, 32767, 32767, 0, 0, 0, 0}));
}

TEST_CASE("The high-pass is a Butterworth filter of the given order and cutoff, padded with zeros") {
  for (const auto& [order, enabled] : {std::pair(1, 1), {2, 1}, {5, 0}, {8, 1}}) {
    CAPTURE(order);
    const Bytes message =
        Written({{"HPF Enable", enabled}, {"HPF Order", order}, {"HPF Frequency", 400}}).at(kHpfId);
    // Two orders share a section, and an odd one takes a section to itself: order 5 needs 3
    // sections and 20 words, so 24 zero bytes follow, while order 8 fills all 26 words.
    const size_t words = 6 * ((order + 1) / 2) + 2;
    const Words block = WordsAt(message, 4, words);
    CHECK(message == Longs({order}) + Longs(block) + Bytes(104 - 4 * words));
    // The listed numbers are ints; the double loop variable keeps 400 / frequency from being an
    // integer division.
    for (const double frequency : {200, 400, 8000}) {
      // At the cutoff the ratio is 1 and each order gives -3.01 dB; at 200 Hz order 8 gives -10 *
      // log10(1 + 2^16), about -48.2 dB.
      const double expected = -10 * std::log10(1 + std::pow(400 / frequency, 2 * order));
      CHECK(std::abs(LevelDb(Unpack(block), frequency) - expected) < 0.05);
    }
  }
}

TEST_CASE("The equaliser designs every band, on or off, into its own channel") {
  Tovimar values = {{"Link PEQ Enable", 1}, {"PEQ Left Band 1 Enable", 1}};
  std::vector<BiquadBand> channels[2];
  for (int band = 0; band < 8; ++band) {
    // Each band gets values of its own, from 300 Hz, Q 0.70 and -7 dB up to 6600 Hz, Q 3.15 and 7
    // dB, so that no two can change places unnoticed.
    const int frequency = 300 + 900 * band, q = 70 + 35 * band, gain = 2 * band - 7;
    SetBand(values, band, frequency, q, gain);
    channels[band / 4].push_back({BiquadType::Traditional, float(frequency), q / 100.0f, float(gain), 0});
  }
  // The first word is 3 plus 0x20 for left band 1, the one band that is on; the other seven are
  // designed all the same.
  CHECK(Written(values).at(kPeqId) ==
        Longs({0x23, 0x10001000, 0x1000}) + BandsBlock(channels[0]) + BandsBlock(channels[1]));
}

TEST_CASE("Each band has its own bit in the band word") {
  for (int band = 0; band < 8; ++band) {
    const auto sent = Written({{"Link PEQ Enable", 0}, {BandName(band) + " Enable", 1}});
    // Bands 0 to 7 take bits 4 to 11, and the 3 is there throughout: band 7 gives 0x803. The bits
    // are sent although the equaliser itself is off here.
    CHECK(sim::Read<int32_t>(sent.at(kPeqId), 0) == 3 + (16 << band));
  }
}

TEST_CASE("A band without a frequency or a Q passes the signal through") {
  Tovimar values = {{"Link PEQ Enable", 1}};
  SetBand(values, 0, 0, 100, 9);
  SetBand(values, 1, 1000, 400, 6);
  SetBand(values, 2, 10000, 0, -9);
  const Bytes message = Written(values).at(kPeqId);

  // Three header words put the left block at byte 12, and its 26 words put the right one at 12 +
  // 104 = 116. No right band has a control, so that channel must be flat.
  const auto left = Unpack(WordsAt(message, 12, 26)), right = Unpack(WordsAt(message, 116, 26));
  for (const auto& [frequency, level] : {std::pair(20, 0), {1000, 6}, {10000, 0}}) {
    CAPTURE(frequency);
    CHECK(std::abs(LevelDb(left, frequency) - level) < 0.05);
    CHECK(std::abs(LevelDb(right, frequency)) < 1e-6);
  }
}

TEST_CASE("A peak that passes everything goes out as its gain beside bands that ring for long") {
  // At 48 kHz the tangent term of the band at 18 kHz and Q 0.5 is infinite: its zeros cancel its poles on the
  // unit circle, and it goes out as its gain alone. The band at 100 Hz rings on well past a thousand samples,
  // and the fourth passes the signal.
  Tovimar values = {{"Link PEQ Enable", 1}};
  for (const int first : {0, 4}) {
    SetBand(values, first, 100, 71, -6);
    SetBand(values, first + 1, 18000, 50, 6);
    SetBand(values, first + 2, 10000, 71, 3);
  }
  const Words channel = {2, 625654080,  -1243558528, 618011008, 2121288192, -1047728192,  //
                         2, 1073742208, 0,           0,         0,          0,            //
                         1, 2011863424, -521529536,  3171928,   651702080,  -370499904,   //
                         2, 1073741824, 0,           0,         0,          0,            //
                         4, 1141677312};
  CHECK(Written(values).at(kPeqId) == Longs({3, 0x10001000, 0x1000}) + Longs(channel) + Longs(channel));
}

TEST_CASE("A filter that cannot be designed goes out as zeros only while it is off") {
  struct Case {
    uint32_t id;
    Tovimar values;
    // Byte offset of the 26 words that must be zero: 4 in the high-pass message, 12 or 116 for the
    // equaliser's left or right channel.
    size_t zeroBlock;
  };
  const auto highPass = [](int order, int frequency) {
    return Case{kHpfId, {{"HPF Order", order}, {"HPF Frequency", frequency}}, 4};
  };
  const auto equaliser = [](int band, int frequency) {
    Case result = {kPeqId, {}, band < 4 ? 12u : 116u};
    SetBand(result.values, band, frequency, 100, 3);
    return result;
  };
  // A frequency must lie below 24000, half the sample rate, and must not be negative; an order of
  // 0 or 9 is already out of range, while 8 can be designed.
  for (int number = 0;
       const Case& row : {highPass(2, 24000), highPass(2, -100), highPass(9, 100), highPass(0, 100),
                          highPass(-1, 100), highPass(INT_MAX, 100), equaliser(0, 24000), equaliser(7, -1)}) {
    ++number;
    CAPTURE(number);
    const bool isHighPass = row.id == kHpfId;
    Tovimar values = row.values;
    // insert leaves existing entries alone, so the row's bad order or frequency survives and just
    // the missing controls are filled in.
    values.insert({{"HPF Enable", 1}, {"HPF Order", 2}, {"HPF Frequency", 100}});
    values.insert({{"Hard Limiter Enable", 1}, {"Link PEQ Enable", 1}});
    // The high-pass has flag 0x08, the equaliser 0x10 and the limiter 0x20, so a bad high-pass
    // leaves 0x30 and a bad equaliser 0x28.
    const int otherFlags = isHighPass ? 0x30 : 0x28;
    std::vector<uint32_t> ids = {kHpfId, kLimiterId, kPeqId, kControlId};
    {
      // A failed design holds back its own message alone; the others still go out in order, the
      // control message last. The braces end this rig before the next one starts, so that the next
      // loads the DLL afresh.
      QualcommRig on(values);
      CHECK(on.Write() == E_FAIL);
      std::vector<uint32_t> others = ids;
      std::erase(others, row.id);
      CHECK(on.SentIds() == others);
      CHECK(on.Flags() == otherFlags);
    }
    values[isHighPass ? "HPF Enable" : "Link PEQ Enable"] = 0;
    QualcommRig off(values);
    CHECK(off.Write() == S_OK);
    CHECK(off.SentIds() == ids);
    CHECK(off.Flags() == otherFlags);
    CHECK(WordsAt(off.driver.parameters.at(row.id), row.zeroBlock, 26) == Words(26));
  }
}

TEST_CASE(
    "Speaker models that are no speaker's go out, and fail the write while a message that is on carries "
    "them and the bass enhancement is on") {
  // At 0 Hz: b 0 and a 1 saturated, then each resonator's gain 0/0 as 0, 2 r cos(theta) = 2 saturated, -r^2 =
  // -1.
  const Words zeroHertz = {0, INT32_MAX, 0, INT32_MAX, -(1 << 30), 0, INT32_MAX, -(1 << 30)};
  const Bytes models = Longs(zeroHertz) + Longs(zeroHertz);
  const struct {
    Tovimar sizes;
    HRESULT result;
  } cases[] = {
      {{}, E_FAIL},
      {{{"KDHD Speaker Audio Custom Size", 0}}, E_FAIL},
      {{{"KDHD Speaker Audio Custom Size", -50}}, E_FAIL},
      {{{"KDHD Speaker Audio Custom Size", 120}, {"KDHD Split Analysis Enable", 1}}, E_FAIL},
      {{{"KDHD Speaker Audio Custom Size", 120}}, S_OK},  // the analysis size is not used
  };
  // Each technique and the flags it sets: 1 switches on the enhancer's message, 4 the headphone processing's,
  // and the others neither.
  const std::pair<int, int> techniques[] = {{0, 0}, {1, 0x02}, {2, 0}, {3, 0}, {4, 0x04}, {5, 0}};
  for (const auto& [technique, flags] : techniques) {
    CAPTURE(technique);
    for (int number = 0; const auto& row : cases) {
      ++number;
      CAPTURE(number);
      std::map<uint32_t, Bytes> sent[2];
      for (const int bass : {0, 1}) {
        Tovimar values = row.sizes;
        values.insert({{"Main Tech", technique}, {"KDHD Enable", bass}});
        QualcommRig rig(values);
        CHECK(rig.Write() == (bass && flags != 0 ? row.result : S_OK));
        // Both messages go out even when the write fails, and the flags stay set; a high-pass that
        // cannot be designed is held back instead.
        CHECK(rig.SentIds() == std::vector{kZelmahdxId, kQnhpId, kControlId});
        CHECK(rig.Flags() == flags);
        sent[bass] = rig.driver.parameters;
      }
      // The switch is the one difference.
      for (const uint32_t id : {kZelmahdxId, kQnhpId}) {
        // The bass switch is bit 2 of the first word, which lies in byte 0 as the low byte comes
        // first. Once it is flipped the rest must match, models included.
        Bytes message = sent[1].at(id);
        message[0] ^= 0x04;
        CHECK(message == sent[0].at(id));
      }
      if (number <= 2) {
        CHECK(sent[1].at(kZelmahdxId) == Longs({0x184}) + Shorts({32767, 32767, 32767, 0, 0, 0, 0, 0}) +
                                             Longs({0x40000000}) + Shorts({0, 0}) + models);
        CHECK(sent[1].at(kQnhpId) == Longs({0x04}) + Shorts({32767, 32767, 32767, 0, 0, 0}) +
                                         Longs({0x10000000}) + Shorts({0, 0}) + models);
      }
    }
  }
}

TEST_CASE("A flat peak whose poles lie outside the unit circle goes out as its gain") {
  // At 0 dB a peak is designed with its numerator equal to its denominator, and where f > 36000 Q at 48 kHz
  // that denominator's poles lie outside the unit circle. The words keep the response of the float design,
  // a ratio of polynomials that is finite on the circle wherever its poles are. Bands that are not listed are
  // flat at 1000 Hz, where the poles lie inside; the gains are whole decibels.
  using Band = std::array<int, 3>;  // frequency, Q factor, gain
  // By that rule 5000 Hz at Q 0.1 (limit 3600) and 21600 Hz at Q 0.5 (limit 18000) have poles
  // outside, while 10000 Hz at Q 1 (limit 36000) has them inside.
  const std::vector<Band> designs[] = {
      {{5000, 10, 0}},
      {{80, 500, 12},
       {3150, 20, 12},
       {21600, 50, 0},
       {6300, 70, 12},
       {25, 10, 12},
       {10000, 100, 0},
       {20, 200, 24}},
      {{100, 70, 0}, {5000, 10, 0}, {10000, 70, 0}},
  };
  for (const auto& listed : designs) {
    CAPTURE(listed.size());
    std::vector<Band> bands = listed;
    // The listed bands fill the left channel first: a list of seven takes all of it and three
    // bands of the right.
    bands.resize(8, {1000, 100, 0});
    Tovimar values = {{"Link PEQ Enable", 1}};
    std::vector<BiquadBand> channels[2];
    for (int band = 0; band < 8; ++band) {
      const auto [frequency, q, gain] = bands[band];
      SetBand(values, band, frequency, q, gain);
      channels[band / 4].push_back({BiquadType::Traditional, static_cast<float>(frequency),
                                    static_cast<float>(q) / 100, static_cast<float>(gain), 0});
    }
    const Bytes message = Written(values).at(kPeqId);
    for (const size_t channel : {0, 1}) {
      const auto words = Unpack(WordsAt(message, 12 + 104 * channel, 26));
      CHECK(LargestPole(words) < 1);
      CHECK(LargestDifferenceDb(words, FloatDesign(channels[channel])) < 0.01);
    }
  }
}

TEST_CASE("A peak whose zero cancels its one endless pole goes out as the first-order rest") {
  // The other bands of the channel are flat at 1000 Hz.
  for (const auto& [hertz, q, decibels] : kHalfRatePeaks) {
    CAPTURE(hertz);
    CAPTURE(q);
    CAPTURE(decibels);
    Tovimar values = {{"Link PEQ Enable", 1}};
    std::vector<BiquadBand> bands(4, {BiquadType::Traditional, 1000, 1, 0, 0});
    bands[0] = {BiquadType::Traditional, static_cast<float>(hertz), q, static_cast<float>(decibels), 0};
    for (int band = 0; band < 4; ++band) {
      // The float design uses the table's own numbers, so these must be whole hertz, whole
      // decibels and hundredths of Q, or two different filters would be compared. lround keeps a
      // product just below a whole number from being cut to the one beneath.
      SetBand(values, band, static_cast<int>(bands[band].frequency),
              static_cast<int>(std::lround(100 * bands[band].q)), static_cast<int>(bands[band].gain));
    }
    const auto words = Unpack(WordsAt(Written(values).at(kPeqId), 12, 26));
    CHECK(LargestPole(words) < 1);
    CHECK(LargestDifferenceDb(words, FloatDesign(bands)) < 0.1);
  }
}
