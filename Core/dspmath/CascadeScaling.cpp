#include "dspmath/CascadeScaling.h"

#include <algorithm>
#include <cmath>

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
bool PolesDieAway(BiquadSection section) {
  const double a1 = section[3], a2 = section[4];
  return std::abs(a2) < 1 && std::abs(a1) < 1 - a2;
}

// Zeros that cancel the poles exactly leave a plain gain of b0.
bool ZerosCancelPoles(BiquadSection section) {
  // The product of two floats is exact in double.
  const double b0 = section[0], b1 = section[1], b2 = section[2], a1 = section[3], a2 = section[4];
  return b0 != 0 && b1 == -a1 * b0 && b2 == -a2 * b0;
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

// Poles on or outside the unit circle do not die away, and measuring them would run to the bound. Such a
// section is sound only where its zeros cancel its poles, exactly or so nearly that its own response is
// silent by the end of the shortest measurement. It is then the plain gain b0, and becomes that gain: once
// scaled and rounded to words its zeros would no longer cancel, and a DSP would run the poles. One whose
// float response fades by rounding only later is refused, and so is the cascade. Each section runs from the
// zeroed state of a fresh work area.
bool ReduceEndlessSectionsToGains(BiquadCascade cascade, size_t sections, const WorkArea& work) {
  for (size_t i = 0; i < sections; ++i) {
    const BiquadSection section = SectionAt(cascade, i);
    if (PolesDieAway(section)) continue;
    if (!ZerosCancelPoles(section) && !FallsSilentAlone(section, work.State(i), work)) return false;
    std::ranges::fill(section.last<kSectionFloats - 1>(), 0.0f);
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
  if (!ReduceEndlessSectionsToGains(cascade, sections, WorkArea(work, sections))) return false;
  const WorkArea area(work, sections);
  if (!MeasureL1Norms(cascade, sections, area)) return false;
  ApplyCascadeScaling(cascade, sections, area);
  // A section that lets nothing through has the norm 0 and has just been divided by it.
  return AllFinite(cascade.first(CascadeFloats(sections)));
}
