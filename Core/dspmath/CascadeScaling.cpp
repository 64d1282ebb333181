#include "dspmath/CascadeScaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <optional>

namespace {

constexpr size_t kBlockSamples = 128;
constexpr int kMinBlocks = 11;
// For poles just inside the unit circle. A band as narrow as 10 Hz at Q 30 needs a quarter of this.
constexpr int kMaxBlocks = 32768;
// The L1 sum of a block in which the response counts as over.
constexpr double kSilence = 1.28e-10;

constexpr size_t kStatesPerSection = 2;
constexpr size_t kSumsPerSection = 3;

using Block = std::span<float, kBlockSamples>;
using SectionState = std::span<float, kStatesPerSection>;
using SectionSums = std::span<float, kSumsPerSection>;

// The caller's work floats, divided up and zeroed.
class WorkArea {
 public:
  WorkArea(std::span<float> work, size_t sections)
      : states_(work.first(kStatesPerSection * sections)),
        blocks_(work.subspan(states_.size(), 3 * kBlockSamples)),
        sums_(work.subspan(states_.size() + blocks_.size(), kSumsPerSection * sections)) {
    std::ranges::fill(work.first(ScalingWorkFloats(sections)), 0.0f);
  }

  Block Signal() const { return blocks_.subspan<0, kBlockSamples>(); }
  Block S1Record() const { return blocks_.subspan<kBlockSamples, kBlockSamples>(); }
  Block S2Record() const { return blocks_.subspan<2 * kBlockSamples, kBlockSamples>(); }

  SectionState State(size_t section) const {
    return states_.subspan(kStatesPerSection * section).first<kStatesPerSection>();
  }

  // The L1 sums of the section's output, s1 and s2.
  SectionSums Sums(size_t section) const {
    return sums_.subspan(kSumsPerSection * section).first<kSumsPerSection>();
  }

 private:
  std::span<float> states_;
  std::span<float> blocks_;
  std::span<float> sums_;
};

// The roots of z^2 - a1 z - a2 lie inside the unit circle exactly when both hold.
bool PolesDieAway(std::span<const float, kSectionFloats> section) {
  const double a1 = section[3], a2 = section[4];
  return std::abs(a2) < 1 && std::abs(a1) < 1 - a2;
}

// Zeros that cancel the poles exactly leave a plain gain of b0.
bool ZerosCancelPoles(BiquadSection section) {
  // The product of two floats is exact in double.
  const double b0 = section[0], b1 = section[1], b2 = section[2], a1 = section[3], a2 = section[4];
  return b0 != 0 && b1 == -a1 * b0 && b2 == -a2 * b0;
}

using Root = std::complex<double>;

// c2 z^2 + c1 z + c0, with coefficients that were rounded to float.
struct Quadratic {
  double c2, c1, c0;
};

// The roots, as many as the degree: none for a constant.
struct Roots {
  std::array<Root, 2> at{};
  size_t count = 0;
};

Roots RootsOf(const Quadratic& p) {
  if (p.c2 == 0) return p.c1 == 0 ? Roots{} : Roots{{-p.c0 / p.c1}, 1};
  const double discriminant = p.c1 * p.c1 - 4 * p.c2 * p.c0;
  if (discriminant < 0) {
    const Root root(-p.c1 / (2 * p.c2), std::sqrt(-discriminant) / (2 * std::abs(p.c2)));
    return {{root, std::conj(root)}, 2};
  }
  // Without subtracting nearly equal terms, which would lose the smaller root.
  const double q = -(p.c1 + std::copysign(std::sqrt(discriminant), p.c1)) / 2;
  if (q == 0) return {{0.0, 0.0}, 2};
  return {{q / p.c2, p.c0 / q}, 2};
}

// How far rounding each coefficient to float, by up to half a unit in its last place, can move a root: the
// smallest s at which |p'(r)| s + |p''| s^2 / 2 makes up the most that the rounding changes p(r). At a simple
// root this is that change over |p'(r)|; at a double one, where p'(r) is 0, its square root.
double RoundingReach(const Quadratic& p, Root root) {
  constexpr double kHalfUnit = 0x1p-24;
  const double r = std::abs(root);
  const double change = kHalfUnit * (std::abs(p.c2) * r * r + std::abs(p.c1) * r + std::abs(p.c0));
  const double slope = std::abs(2 * p.c2 * root + p.c1), curvature = 2 * std::abs(p.c2);
  return 2 * change / (slope + std::sqrt(slope * slope + 2 * curvature * change));
}

bool AllFinite(std::span<const float> values) {
  return std::ranges::all_of(values, [](float value) { return std::isfinite(value); });
}

float L1Sum(Block block) {
  float sum = 0;
  for (const float sample : block) sum += std::abs(sample);
  return sum;
}

// Filters the signal in place, in transposed direct form II, and records both states after each sample.
void FilterImpulseBlock(BiquadSection section, SectionState state, const WorkArea& work) {
  const float b0 = section[0], b1 = section[1], b2 = section[2], a1 = section[3], a2 = section[4];
  const Block signal = work.Signal(), s1Record = work.S1Record(), s2Record = work.S2Record();
  float s1 = state[0], s2 = state[1];
  for (size_t n = 0; n < kBlockSamples; ++n) {
    const float x = signal[n];
    const float y = b0 * x + s1;
    s1 = b1 * x + a1 * y + s2;
    s2 = b2 * x + a2 * y;
    signal[n] = y;
    s1Record[n] = s1;
    s2Record[n] = s2;
  }
  state[0] = s1;
  state[1] = s2;
}

void AccumulateL1Norms(SectionSums sums, const WorkArea& work) {
  sums[0] += L1Sum(work.Signal());
  sums[1] += L1Sum(work.S1Record());
  sums[2] += L1Sum(work.S2Record());
}

// Whether the section's own impulse response, from the zeroed state, is silent once the shortest
// measurement has run.
bool FallsSilentAlone(BiquadSection section, SectionState state, const WorkArea& work) {
  for (int blocks = 0; blocks < kMinBlocks; ++blocks) {
    std::ranges::fill(work.Signal(), 0.0f);
    if (blocks == 0) work.Signal()[0] = 1;
    FilterImpulseBlock(section, state, work);
  }
  // A response that is not a number is not silent either.
  return L1Sum(work.Signal()) <= kSilence;
}

using Section = std::array<float, kSectionFloats>;

// What is left of a section whose poles do not both die away, where its zeros cancel each pole that does not:
// of two, the plain gain b0; of one real pole, the first-order section of the other pole and the other zero.
// Nothing where such a pole has no zero on it. A zero is on a pole where rounding the coefficients to float
// could have moved the two onto one point: the float section cannot tell them apart.
std::optional<Section> WhatZerosLeave(BiquadSection section) {
  const Quadratic numerator = {section[0], section[1], section[2]};
  const Quadratic denominator = {1, -section[3], -section[4]};
  const Roots zeros = RootsOf(numerator);
  Roots poles = RootsOf(denominator);
  if (std::abs(poles.at[0]) < std::abs(poles.at[1])) std::swap(poles.at[0], poles.at[1]);
  const Root endless = poles.at[0], other = poles.at[1];
  const auto distance = [&](Root zero, Root pole) {
    const double apart = std::abs(zero - pole);
    return apart <= RoundingReach(numerator, zero) + RoundingReach(denominator, pole) ? apart : INFINITY;
  };

  if (endless.imag() != 0 || std::abs(other) >= 1) {
    if (zeros.count < 2) return std::nullopt;
    const auto [z0, z1] = zeros.at;
    const bool cancelled = std::max(distance(z0, endless), distance(z1, other)) < INFINITY ||
                           std::max(distance(z1, endless), distance(z0, other)) < INFINITY;
    return cancelled ? std::optional<Section>({section[0], 0, 0, 0, 0}) : std::nullopt;
  }
  const Root* cancelling = nullptr;
  for (const Root& zero : std::span(zeros.at).first(zeros.count)) {
    if (distance(zero, endless) < (cancelling ? distance(*cancelling, endless) : INFINITY))
      cancelling = &zero;
  }
  if (!cancelling) return std::nullopt;
  // Dividing b0 + b1 z^-1 + b2 z^-2 by 1 - zero z^-1 leaves b0 + (b1 + zero b0) z^-1. A zero that is complex
  // lies within rounding of the real axis, and so does the other one.
  const double b1 = section[1] + cancelling->real() * section[0];
  return Section{section[0], static_cast<float>(b1), 0, static_cast<float>(other.real()), 0};
}

// Poles on or outside the unit circle do not die away: measuring them would run to the bound, and a DSP would
// run them for ever. Such a section is sound only where zeros cancel those poles, and it goes out as what
// they leave of it, since once scaled and rounded to words the zeros would no longer cancel. Zeros equal to
// the poles leave the gain b0. Otherwise a zero cancels a pole where the two lie within the reach of the
// float rounding of the coefficients; what the pair leaves over, a ring at the pole, then has a size that the
// rounding decides, so the section must also be silent on its own after the shortest measurement, as the
// float filter runs; one that rings on is refused. So is one with a pole that no zero cancels, however quiet:
// it is silent only for its level, which the sections around it may raise. A refused section refuses the
// cascade. Each section runs from the zeroed state of a fresh work area.
bool ReduceEndlessSections(BiquadCascade cascade, size_t sections, const WorkArea& work) {
  for (size_t i = 0; i < sections; ++i) {
    const BiquadSection section = SectionAt(cascade, i);
    if (PolesDieAway(section)) continue;
    if (ZerosCancelPoles(section)) {
      std::ranges::fill(section.last<kSectionFloats - 1>(), 0.0f);
      continue;
    }
    if (!AllFinite(section)) return false;
    const std::optional<Section> rest = WhatZerosLeave(section);
    if (!rest || !PolesDieAway(*rest) || !FallsSilentAlone(section, work.State(i), work)) return false;
    std::ranges::copy(*rest, section.begin());
  }
  return true;
}

// Runs an impulse through the cascade until it has died away; false if it does not.
bool MeasureL1Norms(BiquadCascade cascade, size_t sections, const WorkArea& work) {
  work.Signal()[0] = 1;
  for (int blocks = 1; blocks <= kMaxBlocks; ++blocks) {
    for (size_t i = 0; i < sections; ++i) {
      FilterImpulseBlock(SectionAt(cascade, i), work.State(i), work);
      AccumulateL1Norms(work.Sums(i), work);
      if (!AllFinite(work.Sums(i))) return false;
    }
    if (blocks >= kMinBlocks && L1Sum(work.Signal()) <= kSilence) return true;
    std::ranges::fill(work.Signal(), 0.0f);
  }
  return false;
}

void ApplyCascadeScaling(BiquadCascade cascade, size_t sections, const WorkArea& work) {
  float previousNorm = 1;
  for (size_t i = 0; i < sections; ++i) {
    const float norm = std::ranges::max(work.Sums(i));
    const float growth = norm / previousNorm;
    for (float& coefficient : SectionAt(cascade, i).first<kFeedForwardFloats>()) coefficient /= growth;
    previousNorm = norm;
  }
  OverallGain(cascade, sections) = previousNorm;
}

}  // namespace

bool ScaleCascadeL1(BiquadCascade cascade, size_t sections, std::span<float> work) {
  if (!ReduceEndlessSections(cascade, sections, WorkArea(work, sections))) return false;
  const WorkArea area(work, sections);
  if (!MeasureL1Norms(cascade, sections, area)) return false;
  ApplyCascadeScaling(cascade, sections, area);
  // A section that lets nothing through has the norm 0 and has just been divided by it.
  return AllFinite(cascade.first(CascadeFloats(sections)));
}
