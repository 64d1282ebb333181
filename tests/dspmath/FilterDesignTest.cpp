/*
 * Measures designed filters through their transfer function and compares them with closed formulas
 * and tabled gains. A design fills a float span with b0, b1, b2, a1 and a2 for each section and
 * puts one overall gain behind the last. Where a test must tell which floats were written, it
 * fills the span with a marker first. Analog prototypes are compared on the warped scale tan(pi f
 * / rate), which the digital filters follow.
 */
#include "dspmath/FilterDesign.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <array>

#include "FilterResponse.h"

namespace {

using enum BiquadType;

constexpr float kUntouched = 77;
constexpr double kPi = std::numbers::pi;

std::array<float, 6> DesignOne(const BiquadBand& band) {
  std::array<float, 6> cascade;
  cascade.fill(kUntouched);
  REQUIRE(DesignBiquadBands({1, &band, kTestRate}, cascade) == 0);
  return cascade;
}

}  // namespace

TEST_SUITE_BEGIN("dspmath");

TEST_CASE("Butterworth cascades follow the Butterworth curve") {
  for (const bool highPass : {false, true}) {
    for (uint32_t order = 1; order <= 10; ++order) {
      CAPTURE(highPass);
      CAPTURE(order);
      std::vector<float> cascade(5 * ((order + 1) / 2) + 1);
      const auto design = highPass ? DesignButterworthHighPass : DesignButterworthLowPass;
      REQUIRE(design(2000, order, 44100, cascade) == 0);
      CHECK(cascade.back() == 1);
      // An odd order has one first-order section, and it comes first, with b2 and a2 at 0.
      CHECK((cascade[2] == 0 && cascade[4] == 0) == (order % 2 == 1));
      CHECK(std::abs(LevelDb(cascade, 2000, 44100) + 3.0103) < 0.001);
      for (const double frequency : {300.0, 1500.0, 2600.0, 15000.0}) {
        const double ratio = std::tan(kPi * frequency / 44100) / std::tan(kPi * 2000 / 44100);
        // The Butterworth power is 1 / (1 + r^2n), with r turned over for a high-pass. At the
        // cutoff r is 1, which gives half the power, the -3.0103 dB above.
        const double expected = -10 * std::log10(1 + std::pow(highPass ? 1 / ratio : ratio, 2 * order));
        CHECK(std::abs(LevelDb(cascade, frequency, 44100) - expected) < 0.001);
      }
    }
  }
}

TEST_CASE("Butterworth limits") {
  std::array<float, 6> cascade;
  cascade.fill(kUntouched);
  // Half of 44101 is 22050.5, yet 22050 is refused, while 22049 is taken below. The third call
  // fails because order 3 needs two sections, 11 floats, and gets 6.
  CHECK(DesignButterworthLowPass(22050, 2, 44101, cascade) == -1000);
  CHECK(DesignButterworthHighPass(24000, 2, 48000, cascade) == -1000);
  CHECK(DesignButterworthHighPass(100, 3, 48000, cascade) == -1000);
  CHECK(std::ranges::count(cascade, kUntouched) == 6);

  CHECK(DesignButterworthLowPass(22049, 0, 44101, cascade) == 0);
  CHECK(cascade[0] == 1);
  CHECK(cascade[1] == kUntouched);
}

TEST_CASE("each band type has its gain at DC, at its frequency and at half the sample rate") {
  // 6 dB as a factor is 1.9953. A shelf of 12 dB has half its decibels at its own frequency, hence
  // up there and up * up on the shelf.
  const double up = std::pow(10, 0.3), down = 1 / up;
  const struct {
    BiquadType type;
    float gain;
    double dc, centre, nyquist;
  } cases[] = {{Traditional, 6, 1, up, 1},
               {Traditional, -6, 1, down, 1},
               {LowShelf, 12, up * up, up, 1},
               {HighShelf, -12, 1, down, down * down},
               {LowPass, -6, 1, down, 0},
               {HighPass, 6, 0, up, 1},
               {BandPass, 6, 0, up, 0},
               {AllPass, -6, down, down, down},
               {Notch, 6, 1, 0, 1},
               {PeakingEQ, 6, 1, up, 1},
               {Gain, -6, down, down, down},
               {BiquadType{10}, 6, 1, 1, 1},
               {BiquadType{-1}, 6, 1, 1, 1}};
  for (const auto& c : cases) {
    CAPTURE(c.type);
    const auto cascade = DesignOne({c.type, 3000, 0.8f, c.gain, 0});
    CHECK(std::abs(Response(cascade, 0) - c.dc) < 1e-4);
    CHECK(std::abs(std::abs(Response(cascade, 3000)) - c.centre) < 1e-4);
    CHECK(std::abs(Response(cascade, 24000) - c.nyquist) < 1e-4);
    // A last field other than 0, here 5, turns the sign of the whole response, and does so
    // exactly.
    CHECK(Response(DesignOne({c.type, 3000, 0.8f, c.gain, 5}), 1234) == -Response(cascade, 1234));
  }
}

TEST_CASE("Q and slope shape a band as they shape its analog prototype") {
  const double q = 0.75, a = std::pow(10, 9.0 / 40);
  const auto warp = [](double frequency) { return std::tan(kPi * frequency / kTestRate); };
  const std::complex<double> s(0, warp(4000) / warp(3000));
  const auto resonance = [&](double damping) { return s * s + damping * s + 1.0; };
  // At a slope of 100 the value under the root would be negative, (1.679 + 0.596) * (0.01 - 1) + 2
  // = -0.25, so that row expects a fixed damping of 0.09.
  const double shelf = std::sqrt(a * ((a + 1 / a) * (1 / q - 1) + 2));
  const auto lowShelf = [&](double damping) {
    return a * (s * s + damping * s + a) / (a * s * s + damping * s + 1.0);
  };
  const double w0 = 2 * kPi * 3000 / kTestRate;
  const double width = 2 * std::tan(w0 / (3 * q)) / std::sin(w0);
  // Low-pass and high-pass take their resonance from the gain, as a damping of 1 / (a * a), and
  // their q does not enter. A Traditional cut is the inverse of the boost by the same gain.
  const struct {
    BiquadType type;
    double q;
    float gain;
    std::complex<double> expected;
  } cases[] = {{Traditional, q, 9, resonance(width * a * a) / resonance(width)},
               {Traditional, q, -9, resonance(width) / resonance(width * a * a)},
               {LowShelf, q, 9, lowShelf(shelf)},
               {LowShelf, 100, 9, lowShelf(0.09)},
               {HighShelf, q, 9, a * a / lowShelf(shelf)},
               {LowPass, q, 9, 1.0 / resonance(1 / (a * a))},
               {HighPass, q, 9, s * s / resonance(1 / (a * a))},
               {BandPass, q, 0, s / q / resonance(1 / q)},
               {AllPass, q, 0, resonance(-1 / q) / resonance(1 / q)},
               {Notch, q, 0, resonance(0) / resonance(1 / q)},
               {PeakingEQ, q, 9, resonance(a / q) / resonance(1 / (a * q))}};
  for (const auto& c : cases) {
    CAPTURE(c.type);
    const auto cascade = DesignOne({c.type, 3000, static_cast<float>(c.q), c.gain, 0});
    CHECK(std::abs(Response(cascade, 4000) - c.expected) < 1e-4);
  }
}

TEST_CASE("a band list stops at a band that reaches half the sample rate") {
  const BiquadBand bands[] = {{Gain, 100, 1, 20, 0}, {Notch, 24000, 1, 0, 0}};
  std::array<float, 11> cascade;
  cascade.fill(kUntouched);
  CHECK(DesignBiquadBands({2, bands, kTestRate}, cascade) == -1000);
  // The first band was written before the second failed, and its 20 dB are a factor of 10. The
  // second section's five floats and the overall gain stay untouched.
  CHECK(cascade[0] == 10);
  CHECK(std::ranges::count(cascade, kUntouched) == 6);

  // A negative count acts as an empty list, which leaves just the overall gain of 1 in the first
  // place.
  CHECK(DesignBiquadBands({-1, nullptr, kTestRate}, cascade) == 0);
  CHECK(cascade[0] == 1);
}

TEST_CASE("the speaker all-pass turns the phase at its shifted frequency") {
  std::array<float, 6> cascade;
  for (const auto& [speaker, shifted] : {std::pair{274.0, 776.79}, {275.0, 751.275}}) {
    DesignSpeakerAllPass(speaker, kTestRate, cascade);
    // A second-order all-pass has turned by half a turn at its own frequency, so its response
    // there is -1.
    CHECK(std::abs(Response(cascade, shifted) + 1.0) < 1e-4);
  }
  cascade.fill(kUntouched);
  DesignSpeakerAllPass(14000, kTestRate, cascade);
  CHECK(std::ranges::count(cascade, kUntouched) == 6);
}

TEST_CASE("the speaker model changes its resonators at 275 Hz") {
  const struct {
    double speaker;
    size_t offset;
    double frequency, gain, q;
  } cases[] = {{274, 2, 276.74, -2.5, 2.1},
               {274, 5, 479.5, 6.1, 1.34},
               {275, 2, 288.75, 1.5, 1.77},
               {275, 5, 435.75, 5.4, 1.82}};
  for (const auto& c : cases) {
    CAPTURE(c.frequency);
    std::array<float, 8> model;
    DesignSpeakerModel(c.speaker, kTestRate, model);
    const double g = model[c.offset], a1 = model[c.offset + 1], a2 = model[c.offset + 2];
    // A resonator is stored as g, a1 and a2. Its numerator g, 0, -g has zeros at 0 Hz and at half
    // the sample rate.
    CHECK(std::abs(LevelDb(std::array{g, 0.0, -g, a1, a2, 1.0}, c.frequency) - c.gain) < 0.001);

    // The pole, mapped back to the s-plane, in hertz.
    const auto pole = std::log(std::complex(a1 / 2, std::sqrt(-a2 - a1 * a1 / 4))) * (kTestRate / (2 * kPi));
    // The pole's distance from the origin is the resonance, and with its real part it gives Q as
    // |p| / (-2 Re p).
    CHECK(std::abs(std::abs(pole) - c.frequency) < 0.05);
    CHECK(std::abs(std::abs(pole) / (-2 * pole.real()) - c.q) < 0.001);
  }
}

TEST_SUITE_END();
