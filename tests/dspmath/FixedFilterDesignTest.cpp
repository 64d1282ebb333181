/*
 * Checks the packed integer filters by unpacking them and measuring their response, and the L1
 * scaling of a float cascade by running an impulse through it. A packed block has a shift and five
 * coefficients for each section, then a shift and the overall gain, and a word w stands for w *
 * 2^(shift - bits in a word). Blocks are preset to a marker and scratch memory has a guard at its
 * end, so a test sees what a failed design has written and whether a design ran past its scratch.
 */
#include "dspmath/FixedFilterDesign.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <chrono>
#include <complex>
#include <numbers>

#include "FilterResponse.h"

namespace {

using enum BiquadType;

constexpr int32_t kUntouched = 77;
// The third entry has a type that passes the signal unchanged, and the fourth inverts it. Both
// must survive scaling and packing beside the other filters.
constexpr BiquadBand kEqualiser[] = {{LowShelf, 120, 0.7f, 9, 0},
                                     {Traditional, 900, 4, -12, 0},
                                     {BiquadType{10}, 1000, 1, 6, 0},
                                     {PeakingEQ, 3000, 2, 15, 1},
                                     {HighShelf, 9000, 1, -4, 0}};

// Dirty memory of just the promised size, as far from an 8-byte boundary as can be, with a guard behind it.
class Scratch {
 public:
  explicit Scratch(size_t sections) : bytes_(1 + DesignScratchBytes(sections) + kGuard, kDirt) {}
  ~Scratch() { CHECK(std::count(bytes_.end() - kGuard, bytes_.end(), kDirt) == kGuard); }
  std::span<std::byte> Bytes() { return std::span(bytes_).subspan(1, bytes_.size() - 1 - kGuard); }

 private:
  static constexpr int kGuard = 16;
  static constexpr std::byte kDirt{0xFF};
  std::vector<std::byte> bytes_;
};

template <typename Word>
std::vector<Word> Block(size_t sections) {
  return std::vector<Word>(6 * sections + 2, kUntouched);
}

void CheckWords(std::span<const int32_t> words, const std::vector<int32_t>& expected) {
  REQUIRE(words.size() == expected.size());
  for (size_t i = 0; i < words.size(); ++i) {
    CAPTURE(i);
    // The tolerance is relative: a word near 438374880 may be off by about 4400, while a shift
    // such as 2 has to match exactly.
    CHECK(words[i] == doctest::Approx(expected[i]).epsilon(1e-5));
  }
}

}  // namespace

static_assert(DesignScratchBytes(1) == 1588 && DesignScratchBytes(4) == 1708);
static_assert(sizeof(SpeakerFilterBlock) == 96 && sizeof(BiquadBand) == 20);

TEST_SUITE_BEGIN("dspmath");

TEST_CASE("scaling brings each section's largest L1 norm to 1 and keeps the response") {
  std::vector<float> cascade(CascadeFloats(5));
  REQUIRE(DesignBiquadBands({5, kEqualiser, kTestRate}, cascade) == 0);
  const std::vector<float> unscaled = cascade;
  // Work memory full of NaN would spoil the result if any of it were read before being written.
  std::vector<float> work(5 * 5 + 384, NAN);
  REQUIRE(ScaleCascadeL1(cascade, 5, work));

  // An impulse, filtered in place by one section after another, so each section is measured on the
  // output of all before it.
  std::vector<double> signal(20000);
  signal[0] = 1;
  for (size_t i = 0; i < 5; ++i) {
    const BiquadSection c = SectionAt(std::span(cascade), i);
    double s1 = 0, s2 = 0, outputNorm = 0, s1Norm = 0, s2Norm = 0;
    for (double& sample : signal) {
      const double x = sample;
      // The input was saved in x because the sample is overwritten here. s1 needs the old s2, so
      // s2 must be updated last.
      sample = c[0] * x + s1;
      s1 = c[1] * x + c[3] * sample + s2;
      s2 = c[2] * x + c[4] * sample;
      outputNorm += std::abs(sample);
      s1Norm += std::abs(s1);
      s2Norm += std::abs(s2);
    }
    // With a largest sum of absolute values of 1, an input within full scale keeps the output and
    // both states within it too.
    CHECK(std::abs(std::max({outputNorm, s1Norm, s2Norm}) - 1) < 1e-3);
  }
  for (const double frequency : {120.0, 900.0, 3000.0, 20000.0}) {
    CHECK(std::abs(Response(cascade, frequency) / Response(unscaled, frequency) - 1.0) < 1e-3);
  }
}

TEST_CASE("the designers reproduce the built-in Space high-pass and speaker filter") {
  Scratch scratch(1);
  auto highPass = Block<int32_t>(1);
  REQUIRE(DesignButterworthQ31(360, 2, kTestRate, ButterworthType::HighPass, highPass, scratch.Bytes()) == 0);
  // b0 is 438374880 * 2^(2 - 32) = 0.4083, and the gain is 1271898880 * 2^(3 - 32) = 2.369. Their
  // product, 0.967, is the b0 of the high-pass before scaling.
  CheckWords(highPass, {2, 438374880, -876749760, 438374880, 2075951104, -1004516480, 3, 1271898880});

  SpeakerFilterBlock speaker;
  REQUIRE(DesignSpeakerFilter(185, 165, kTestRate, speaker, scratch.Bytes()) == 0);
  // The first two groups of eight words belong to 185 and 165 Hz, and the last eight are a packed
  // section with its gain.
  CheckWords(speaker, {25751478,    2095980672,  -4661823,   2134411776,  -1061308544, -33733708,
                       2112158976,  -1040315072, 22997346,   2101488896,  -4160442,    2135879296,
                       -1062645696, -30138042,   2116107520, -1043878016, 2,           288205472,
                       -595477888,  308678496,   2071376896, -1002526144, 3,           1867511808});
}

TEST_CASE("packed Butterworth blocks are 3 dB down at the cutoff") {
  for (const auto type : {ButterworthType::LowPass, ButterworthType::HighPass}) {
    for (int32_t order = 1; order <= 8; ++order) {
      CAPTURE(type);
      CAPTURE(order);
      const size_t sections = SectionCount(order);
      const bool lowPass = type == ButterworthType::LowPass;
      Scratch scratch(sections);
      auto q31 = Block<int32_t>(sections);
      auto q15 = Block<int16_t>(sections);
      REQUIRE(DesignButterworthQ31(3000, order, kTestRate, type, q31, scratch.Bytes()) == 0);
      REQUIRE(DesignButterworthQ15(3000, order, kTestRate, type, q15, scratch.Bytes()) == 0);
      CHECK(std::abs(LevelDb(Unpack(q31), 3000) + 3.0103) < 0.001);
      CHECK(std::abs(LevelDb(Unpack(q15), 3000) + 3.0103) < 0.05);
      CHECK(std::abs(LevelDb(Unpack(q31), lowPass ? 0 : 24000)) < 0.001);
      for (size_t i = 0; i < sections; ++i) {
        const int zeros = i == 0 && order % 2 == 1 ? 1 : 2;
        // The zeros lie at -1 for a low-pass and at 1 for a high-pass, so b1 is b0 times their
        // number, with its sign. Rounding b1 alone could break this and move the zeros: 100.4 and
        // 200.8 would become 100 and 201.
        CHECK(q15[6 * i + 2] == (lowPass ? zeros : -zeros) * q15[6 * i + 1]);
      }
    }
  }
}

TEST_CASE("a Q15 low-pass whose b1 reaches full scale keeps its pass band") {
  auto block = Block<int16_t>(2);
  REQUIRE(DesignButterworthQ15(9824, 4, kTestRate, ButterworthType::LowPass, block, Scratch(2).Bytes()) == 0);
  // Makes sure that this cutoff hits the case: a b0 and b2 of 16384 ask for a b1 of 32768, one
  // more than an int16_t holds.
  REQUIRE(std::ranges::count(block, 16384) == 2);
  CHECK(std::abs(LevelDb(Unpack(block), 0)) < 0.01);
}

TEST_CASE("a packed band list keeps its response") {
  std::vector<float> cascade(CascadeFloats(5));
  REQUIRE(DesignBiquadBands({5, kEqualiser, kTestRate}, cascade) == 0);
  auto block = Block<int32_t>(5);
  REQUIRE(DesignBiquadBandsQ31({5, kEqualiser, kTestRate}, block, Scratch(5).Bytes()) == 0);
  for (const BiquadBand& band : kEqualiser) {
    CHECK(std::abs(Response(Unpack(block), band.frequency) / Response(cascade, band.frequency) - 1.0) < 1e-3);
  }
}

TEST_CASE("a filter without sections") {
  auto block = Block<int32_t>(0);
  CHECK(DesignButterworthQ31(100, 0, kTestRate, ButterworthType::HighPass, block, Scratch(0).Bytes()) == 0);
  CHECK(block == Block<int32_t>(0));
  // Order 0 writes nothing, so any block will do.
  for (const size_t words : {0, 1}) {
    std::vector<int32_t> q31(words, kUntouched);
    std::vector<int16_t> q15(words, kUntouched);
    CHECK(DesignButterworthQ31(100, 0, kTestRate, ButterworthType::LowPass, q31, Scratch(0).Bytes()) == 0);
    CHECK(DesignButterworthQ15(100, 0, kTestRate, ButterworthType::HighPass, q15, Scratch(0).Bytes()) == 0);
    CHECK(std::ranges::count(q31, kUntouched) == words);
    CHECK(std::ranges::count(q15, kUntouched) == words);
  }
  CHECK(DesignBiquadBandsQ31({0, nullptr, kTestRate}, block, Scratch(0).Bytes()) == 0);
  // Unlike order 0, an empty band list does write its gain: 2^30 * 2^(2 - 32) = 1.
  CHECK(block == std::vector<int32_t>{2, 1 << 30});
}

TEST_CASE("a band that rings for a million samples is still designed, and one that passes all as it is") {
  // At an infinite Q the zeros cancel the poles on the unit circle.
  for (const BiquadBand& band :
       {BiquadBand{Traditional, 10, 30, 12, 0}, {Traditional, 1000, INFINITY, 12, 0}}) {
    auto block = Block<int32_t>(1);
    REQUIRE(DesignBiquadBandsQ31({1, &band, kTestRate}, block, Scratch(1).Bytes()) == 0);
    CHECK(std::abs(LevelDb(Unpack(block), 1000)) < 0.01);
  }
}

TEST_CASE("a band that cannot be built fails and writes nothing") {
  // A low-pass with a gain of 400 dB has a damping of 10^-20, too little for a float to tell its
  // poles from the unit circle. 1000 dB is a factor of 10^50, past the largest float, and a
  // negative Q puts the poles outside the circle.
  const struct {
    const char* why;
    BiquadBand band;
  } cases[] = {{"half the sample rate", {Traditional, 24000, 1, 3, 0}},
               {"Q of 0", {PeakingEQ, 1000, 0, 3, 0}},
               {"not a number", {Traditional, NAN, 1, 3, 0}},
               {"grows", {PeakingEQ, 1000, -1, 3, 0}},
               {"rings for ever", {LowPass, 1000, 1, 400, 0}},
               {"lets nothing through", {LowPass, 0, 1, 0, 0}},
               {"infinite gain", {Gain, 1000, 1, 1000, 0}},
               {"a pole at 1 that no zero cancels, far below silence", {Traditional, 1000, 10, -300, 0}}};
  for (const auto& c : cases) {
    INFO(doctest::String(c.why));
    // A sound band comes first, so the test shows that the block stays untouched even when part of
    // the list can be built.
    const BiquadBand bands[] = {kEqualiser[0], c.band};
    auto block = Block<int32_t>(2);
    CHECK(DesignBiquadBandsQ31({2, bands, kTestRate}, block, Scratch(2).Bytes()) == -1000);
    CHECK(block == Block<int32_t>(2));
  }
}

TEST_CASE("a Butterworth filter that cannot be built fails and writes nothing") {
  // Order 5 needs three sections, 20 words, where the block has 14. Order 4 needs scratch for two
  // sections and gets it for one. At INT32_MAX, adding 1 to count the sections would overflow.
  const struct {
    const char* why;
    float cutoff;
    int32_t order, type;
    size_t scratchSections = 4;
  } cases[] = {{"half the sample rate", 24000, 2, 1},
               {"unknown type", 100, 2, 2},
               {"negative order", 100, -1, 1},
               {"lowest order", 100, INT32_MIN, 1},
               {"highest order", 100, INT32_MAX, 1},
               {"block too small", 100, 5, 1},
               {"scratch too small", 100, 4, 1, 1},
               {"negative cutoff", -100, 2, 1},
               {"not a number", NAN, 2, 1}};
  for (const auto& c : cases) {
    INFO(doctest::String(c.why));
    Scratch scratch(c.scratchSections);
    auto q31 = Block<int32_t>(2);
    auto q15 = Block<int16_t>(2);
    CHECK(DesignButterworthQ31(c.cutoff, c.order, kTestRate, ButterworthType{c.type}, q31, scratch.Bytes()) ==
          -1000);
    CHECK(DesignButterworthQ15(c.cutoff, c.order, kTestRate, ButterworthType{c.type}, q15, scratch.Bytes()) ==
          -1000);
    CHECK(q31 == Block<int32_t>(2));
    CHECK(q15 == Block<int16_t>(2));
  }
}

TEST_CASE("the speaker filter at its limits") {
  SpeakerFilterBlock block;
  block.fill(kUntouched);
  CHECK(DesignSpeakerFilter(14000, 200, kTestRate, block, Scratch(1).Bytes()) == -1000);
  // The two resonator groups are written before the failure, so they are filled, and just the last
  // eight words keep the marker.
  CHECK(std::count(block.begin(), block.begin() + 16, kUntouched) == 0);
  CHECK(std::count(block.begin() + 16, block.end(), kUntouched) == 8);

  // At 0 Hz the resonators' gains are 0/0, and their poles lie at 1: no speaker, though the words are
  // written.
  const std::array zeroHertz = {0, INT32_MAX, 0, INT32_MAX, -(1 << 30), 0, INT32_MAX, -(1 << 30)};
  // Coefficients are stored with 1 as 2^30. A double pole at 1 has an a1 of 2, which would be 2^31
  // and is held at INT32_MAX, and an a2 of -1, which fits. The 0/0 gain becomes 0.
  block.fill(kUntouched);
  CHECK(DesignSpeakerFilter(0, 0, kTestRate, block, Scratch(1).Bytes()) == -1000);
  CHECK(std::ranges::equal(std::span(block).first(8), zeroHertz));
  CHECK(std::ranges::equal(std::span(block).subspan(8, 8), zeroHertz));
  CHECK(std::count(block.begin() + 16, block.end(), kUntouched) == 8);
  for (const auto& [audio, analysis] : {std::pair{120.0f, 0.0f}, {-50.0f, 120.0f}, {120.0f, -0.5f}}) {
    CAPTURE(audio);
    CAPTURE(analysis);
    block.fill(kUntouched);
    CHECK(DesignSpeakerFilter(audio, analysis, kTestRate, block, Scratch(1).Bytes()) == -1000);
    CHECK(std::count(block.begin() + 16, block.end(), kUntouched) == 8);
  }
}

TEST_CASE("a section that cannot die away is refused as soon as the shortest measurement has run") {
  // Poles at radius r and angle 0.3 have a1 = 2r cos 0.3 and a2 = -r^2. This is a1 for radius 1,
  // and the factors of 0.99 below move the poles inside.
  const float ring = 2 * std::cos(0.3f);
  // For a1 = 1.5 and a2 = -0.4 the poles are (1.5 + 0.806) / 2 = 1.153 and (1.5 - 0.806) / 2 =
  // 0.347, so the first one grows.
  const struct {
    const char* why;
    std::array<float, 5> section;  // b0, b1, b2, a1, a2
    bool scaled;
  } cases[] = {
      {"poles inside", {1, 0.5f, 0.25f, ring * 0.99f, -0.99f * 0.99f}, true},
      {"poles on the circle", {1, 0.5f, 0.25f, ring, -1}, false},
      {"a double pole at 1", {1, 0, 0, 2, -1}, false},
      {"a pole at -1", {1, 0, 0, -1, 0}, false},
      {"poles outside", {1, 0, 0, 0, -1.5f}, false},
      {"a real pole outside", {1, 0, 0, 1.5f, -0.4f}, false},
      {"not a number", {1, 0, 0, NAN, 0}, false},
      {"zeros that cancel the poles", {0.5f, -0.5f * ring, 0.5f, ring, -1}, true},
      {"zeros that cancel the poles but for b0", {0, 0, 0, ring, -1}, false},
      {"poles on the circle that no zero cancels, far below silence", {1e-16f, 0, 0, ring, -1}, false},
      // The pole at -1 beside a zero at -1 + 1e-5, and another at 0.5 on a zero there: silent for its level.
      {"a zero beside a pole on the circle, farther than rounding to float reaches, far below silence",
       {1e-9f, 0.49999e-9f, -0.499995e-9f, -0.5f, 0.5f},
       false},
  };
  // Behind sections that are sound: running so many through the whole measurement would take seconds.
  constexpr size_t kSections = 200;
  for (const auto& c : cases) {
    INFO(doctest::String(c.why));
    // The first section has a tail, so those behind it get more than a lone impulse. Then come 198
    // that pass all, and the one under test is last.
    std::vector<float> cascade = {1, 0.3f, 0, 0.2f, 0};
    for (size_t i = 2; i < kSections; ++i) cascade.insert(cascade.end(), {1, 0, 0, 0, 0});
    cascade.insert(cascade.end(), c.section.begin(), c.section.end());
    cascade.push_back(1);
    std::vector<float> work(ScalingWorkFloats(kSections));
    const auto start = std::chrono::steady_clock::now();
    CHECK(ScaleCascadeL1(cascade, kSections, work) == c.scaled);
    CHECK(std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300));
  }
}

TEST_CASE("a section whose zero cancels its one endless pole is scaled as the first-order rest") {
  // 1 - z^-1 - 0.75 z^-2 over 1 - 1.5 z^-1: the zero at 1.5 cancels the pole there, and 1 + 0.5 z^-1 is left.
  std::vector<float> cascade = {1, -1, -0.75f, 1.5f, 0, 1};
  std::vector<float> work(ScalingWorkFloats(1));
  REQUIRE(ScaleCascadeL1(cascade, 1, work));
  // With b2, a1 and a2 at 0 the section has no feedback left, so rounding errors cannot grow
  // through the pole at 1.5.
  CHECK(std::vector(cascade.begin() + 2, cascade.end() - 1) == std::vector<float>{0, 0, 0});
  // Its L1 norm is 1.5.
  CHECK(cascade[0] == doctest::Approx(1 / 1.5));
  CHECK(cascade[5] == doctest::Approx(1.5));
  for (const double hertz : {0.0, 1000.0, 12000.0, 23999.0}) {
    const std::complex<double> delay = std::polar(1.0, -2 * std::numbers::pi * hertz / kTestRate);
    CHECK(std::abs(Response(cascade, hertz) - (1.0 + 0.5 * delay)) < 1e-6);
  }

  // Peaks whose float coefficients put one real pole on z = -1 beside a zero.
  const struct {
    int32_t rate;
    BiquadBand band;
  } peaks[] = {{16000, {Traditional, 7999, 0.25f, -24, 0}}, {kTestRate, {Traditional, 23997, 0.25f, -24, 0}}};
  for (const auto& [rate, band] : peaks) {
    CAPTURE(rate);
    std::vector<float> design(CascadeFloats(1));
    REQUIRE(DesignBiquadBands({1, &band, rate}, design) == 0);
    auto block = Block<int32_t>(1);
    REQUIRE(DesignBiquadBandsQ31({1, &band, rate}, block, Scratch(1).Bytes()) == 0);
    // The pole on the circle must have moved strictly inside it or gone, or an error in the
    // filter's state would never die away.
    CHECK(LargestPole(Unpack(block)) < 1);
    // The sweep ends at 7200 Hz for the rate of 16000 and at 20000 Hz for 48000, short of z = -1,
    // where the float design has its pole. Points below -100 dB are left out.
    CHECK(LargestDifferenceDb(Unpack(block), design, rate, -100) < 0.01);
  }
}

TEST_SUITE_END();
