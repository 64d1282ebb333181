/*
 * Turns cutoffs, bands and speaker frequencies into sections {b0, b1, b2, a1, a2}, normalized to a
 * leading denominator coefficient of 1. The feedback coefficients are stored negated, so a filter
 * adds their products. The Butterworth designs calculate in single precision throughout; the bands
 * are worked out in double as raw sections, then divided and rounded once. Both kinds of cascade
 * end in an overall gain of 1. The speaker model has a layout of its own and bypasses the
 * sections.
 */
#include "dspmath/FilterDesign.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

// The DSPs' coefficient words show every bit of a float, so the precision and the order of the operations in
// this file are part of the result.

namespace {

using Section = std::array<float, kSectionFloats>;

constexpr float kPiFloat = std::numbers::pi_v<float>;
constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * kPi;

// The tangent that prewarps a cutoff has its pole at half the rate, so designs must stay below it.
// The half is an integer division: 11025 Hz gives 5512.
bool ReachesNyquist(float frequency, int32_t sampleRate) {
  return frequency >= static_cast<float>(sampleRate / 2);
}

double LinearGain(double decibels) { return std::pow(10.0, decibels / 20); }

enum class Pass { Low, High };

// k is the prewarped cutoff.
Section FirstOrderButterworth(Pass pass, float k) {
  const float d = k + 1;
  // The zero lies at -1 for a low-pass and at 1 for a high-pass, and b0 makes the passband gain 1.
  // With k = 1 the low-pass is b0 = b1 = 0.5 with no feedback.
  const float b0 = (pass == Pass::Low ? k : 1) / d;
  return {b0, pass == Pass::Low ? b0 : -b0, 0, -(k - 1) / d, 0};
}

// c is the real part of the analog prototype's pair of poles.
Section SecondOrderButterworth(Pass pass, float k, float c) {
  const float kSquared = k * k;
  // c is negative, as the prototype's poles lie in the left half-plane, so d stays above 1 for a
  // positive k. For order 2 and k = 1, c is -0.707, d is 3.414 and b0 is 0.293.
  const float d = 1 - 2 * c * k + kSquared;
  const float b0 = (pass == Pass::Low ? kSquared : 1) / d;
  return {b0, (pass == Pass::Low ? 2 : -2) * b0, b0, -(2 * kSquared - 2) / d,
          -(1 + 2 * c * k + kSquared) / d};
}

int32_t DesignButterworth(Pass pass, float cutoff, uint32_t order, int32_t sampleRate, BiquadCascade out) {
  if (ReachesNyquist(cutoff, sampleRate) || out.size() < CascadeFloats(SectionCount(order))) {
    return FilterDesignError;
  }
  const float k = std::tan(kPiFloat * cutoff / static_cast<float>(sampleRate));
  const float n = static_cast<float>(order);
  auto next = out.begin();
  if (order % 2 != 0) next = std::ranges::copy(FirstOrderButterworth(pass, k), next).out;
  for (uint32_t pair = 1; pair <= order / 2; ++pair) {
    // The poles lie evenly spaced on the unit circle. Order 4 gives the angles 112.5 and 157.5
    // degrees, so c is -0.383, then -0.924: the most resonant pair comes first. Order 0 never gets
    // here, which keeps n = 0 out of the division.
    const float c = std::cos((n + static_cast<float>(2 * pair - 1)) * kPiFloat / (2 * n));
    next = std::ranges::copy(SecondOrderButterworth(pass, k, c), next).out;
  }
  *next = 1;
  return 0;
}

// A section before the division by a0, the leading coefficient of its denominator.
struct RawSection {
  double a0;
  // In the stored order, with the feedback already negated; only the division is left to do.
  std::array<double, kSectionFloats> coefficients;
};

// A cut mirrors the boost of the same size, which takes a wider denominator.
RawSection TraditionalSection(double w0, double q, double gain) {
  const double c = std::cos(w0);
  const double m = std::min(gain, 1.0);
  const double t = std::tan(w0 / (3 * q));
  // Numerator and denominator differ only in t * gain against t. These terms cancel at DC and at
  // Nyquist, where the gain is 1, and alone remain at w0, where it is exactly gain. For a gain of
  // 0.5, m is 0.5 and the section is the reciprocal of the one for 2.
  return {m + t, {m + t * gain, -2 * m * c, m - t * gain, 2 * m * c, t - m}};
}

// A high shelf is a low shelf with z replaced by -z: side is 1 for the low one and -1 for the high one.
RawSection ShelfSection(double side, double w0, double slope, double gain) {
  // Too steep a slope would make the radicand negative.
  constexpr double kMinRadicand = 0.0081;
  const double a = std::sqrt(gain);
  const double c = side * std::cos(w0);
  // For a gain of 4, a is 2. Slope 1 gives a radicand of 4 and beta = 2 sin(w0); slope 10 would
  // give -0.9 * 5 + 4 = -0.5, so the floor takes over.
  const double beta = std::sin(w0) * std::sqrt(std::max((1 / slope - 1) * (gain + 1) + 2 * a, kMinRadicand));
  const double zeros = (a + 1) - (a - 1) * c;
  const double poles = (a + 1) + (a - 1) * c;
  return {poles + beta,
          {a * (zeros + beta), side * 2 * a * ((a - 1) - (a + 1) * c), a * (zeros - beta),
           side * 2 * ((a - 1) + (a + 1) * c), -(poles - beta)}};
}

RawSection BandSection(const BiquadBand& band, int32_t sampleRate) {
  using enum BiquadType;
  const double w0 = kTwoPi * band.frequency / sampleRate;
  const double c = std::cos(w0);
  const double gain = LinearGain(band.gain);
  const double a = std::sqrt(gain);
  // The response of these two at w0 equals q, so the linear gain takes its place: -3.01 dB gives
  // 0.707, the Butterworth shape, and 0 dB gives 1.
  const double q = band.type == LowPass || band.type == HighPass ? gain : band.q;
  const double alpha = std::sin(w0) / (2 * q);
  const auto overResonance = [&](double b0, double b1, double b2) {
    return RawSection{1 + alpha, {b0, b1, b2, 2 * c, -(1 - alpha)}};
  };

  switch (band.type) {
    case Traditional:
      return TraditionalSection(w0, q, gain);
    case LowShelf:
      return ShelfSection(1, w0, q, gain);
    case HighShelf:
      return ShelfSection(-1, w0, q, gain);
    case LowPass:
      return overResonance((1 - c) / 2, 1 - c, (1 - c) / 2);
    case HighPass:
      return overResonance((1 + c) / 2, -(1 + c), (1 + c) / 2);
    case BandPass:
      return overResonance(alpha * gain, 0, -alpha * gain);
    case AllPass:
      // The numerator is the denominator in reverse order times gain, so the level is gain at
      // every frequency and only the phase varies.
      return overResonance((1 - alpha) * gain, -2 * c * gain, (1 + alpha) * gain);
    case Notch:
      return overResonance(1, -2 * c, 1);
    case PeakingEQ:
      // At w0 the ratio of alpha * a to alpha / a leaves a * a, which is gain. The opposite gain
      // in dB turns a into 1 / a and so swaps numerator and denominator.
      return {1 + alpha / a, {1 + alpha * a, -2 * c, 1 - alpha * a, 2 * c, -(1 - alpha / a)}};
    case Gain:
      return {1, {gain, 0, 0, 0, 0}};
  }
  // An unknown type passes the signal through; zeros would mute the whole cascade.
  return {1, {1, 0, 0, 0, 0}};
}

// Speakers that reach below this frequency have a model and an all-pass of their own.
constexpr double kLargeSpeakerLimit = 275;

struct Resonator {
  double frequency;  // Hz
  double gain;       // dB at that frequency
  double q;
};

// The model switches at the limit without blending: 100 Hz gives resonators at 101 and 175 Hz, 400
// Hz at 420 and 567 Hz.
std::array<Resonator, 2> SpeakerResonators(double frequency) {
  if (frequency < kLargeSpeakerLimit) return {{{1.01 * frequency, -2.5, 2.1}, {1.75 * frequency, 6.1, 1.34}}};
  return {{{1.05 * frequency, 1.5, 1.77}, {1.05 * frequency + 147, 5.4, 1.82}}};
}

void DesignResonator(const Resonator& resonator, double sampleRate, std::span<float, 3> out) {
  const double w = kTwoPi * resonator.frequency / sampleRate;
  const double radius = std::exp(-kPi * resonator.frequency / (sampleRate * resonator.q));
  const double radiusSquared = radius * radius;
  // Radius and angle map the poles of an analog resonator through z = exp(s / sampleRate). The
  // root needs a q of at least 0.5, which the q values in SpeakerResonators all exceed.
  const double theta = w * std::sqrt(1 - 1 / (4 * resonator.q * resonator.q));
  const double p = 2 * radius * std::cos(theta);
  const std::complex<double> delay1(std::cos(w), -std::sin(w));
  const std::complex<double> delay2(std::cos(2 * w), -std::sin(2 * w));
  // Scales a numerator of 1 - z^-2 so that the level at the resonator's frequency is the wanted
  // one: the denominator's magnitude there is multiplied in and the numerator's divided out.
  const double gain = LinearGain(resonator.gain) * std::abs(1.0 - p * delay1 + radiusSquared * delay2) /
                      std::abs(1.0 - delay2);
  out[0] = static_cast<float>(-gain);
  out[1] = static_cast<float>(p);
  out[2] = static_cast<float>(-radiusSquared);
}

}  // namespace

int32_t DesignButterworthLowPass(float cutoff, uint32_t order, int32_t sampleRate, BiquadCascade out) {
  return DesignButterworth(Pass::Low, cutoff, order, sampleRate, out);
}

int32_t DesignButterworthHighPass(float cutoff, uint32_t order, int32_t sampleRate, BiquadCascade out) {
  return DesignButterworth(Pass::High, cutoff, order, sampleRate, out);
}

void DesignBiquad(const BiquadBand& band, int32_t sampleRate, BiquadSection out) {
  const RawSection raw = BandSection(band, sampleRate);
  std::ranges::transform(raw.coefficients, out.begin(),
                         [&](double coefficient) { return static_cast<float>(coefficient / raw.a0); });
  if (band.invert != 0) {
    // Negating the feedback as well would move the poles and change the filter, not just its
    // polarity.
    for (float& coefficient : out.first<kFeedForwardFloats>()) coefficient = -coefficient;
  }
}

int32_t DesignBiquadBands(const BiquadBandSet& set, BiquadCascade out) {
  const std::span<const BiquadBand> bands = set.Bands();
  if (out.size() < CascadeFloats(bands.size())) return FilterDesignError;
  for (size_t i = 0; i < bands.size(); ++i) {
    // Checked band by band, so the sections before the failing band are already written, but the
    // overall gain is not.
    if (ReachesNyquist(bands[i].frequency, set.sampleRate)) return FilterDesignError;
    DesignBiquad(bands[i], set.sampleRate, SectionAt(out, i));
  }
  OverallGain(out, bands.size()) = 1;
  return 0;
}

BiquadBand SpeakerAllPassBand(double frequency) {
  const double shifted = frequency < kLargeSpeakerLimit ? 2.835 * frequency : 1.701 * frequency + 283.5;
  return {
      .type = BiquadType::AllPass, .frequency = static_cast<float>(shifted), .q = 1, .gain = 0, .invert = 0};
}

void DesignSpeakerAllPass(double frequency, int32_t sampleRate, std::span<float, CascadeFloats(1)> out) {
  const BiquadBand band = SpeakerAllPassBand(frequency);
  // The fixed extent of out rules out a short buffer. The result is dropped, so a caller cannot
  // tell here that a band at or above the limit left out untouched.
  DesignBiquadBands({1, &band, sampleRate}, out);
}

void DesignSpeakerModel(double frequency, int32_t sampleRate, std::span<float, kSpeakerModelFloats> out) {
  const double omega = kTwoPi * frequency;
  // A bilinear transform without prewarping. The root places the analog response exactly 3 dB down
  // at the frequency, as 10^0.3 is 3 dB in power. At 100 Hz and 48000 Hz, b is about 0.0065 and a
  // about 0.9870; 2 * b + a is always 1 before rounding.
  const double k = 2.0 * sampleRate * std::sqrt(std::pow(10.0, 0.3) - 1);
  out[0] = static_cast<float>(omega / (omega + k));
  out[1] = static_cast<float>((k - omega) / (omega + k));

  const auto [first, second] = SpeakerResonators(frequency);
  DesignResonator(first, sampleRate, out.subspan<2, 3>());
  DesignResonator(second, sampleRate, out.subspan<5, 3>());
}
