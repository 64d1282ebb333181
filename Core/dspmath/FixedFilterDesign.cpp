#include "dspmath/FixedFilterDesign.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "dspmath/AlignedMemory.h"

namespace {

// Has design write a cascade into the scratch, and scales it there.
template <std::invocable<BiquadCascade> Design>
std::optional<BiquadCascade> DesignScaled(size_t sections, std::span<std::byte> scratch, Design design) {
  const auto floats = AlignedArray<float>(scratch, CascadeFloats(sections) + ScalingWorkFloats(sections));
  if (floats.empty()) return std::nullopt;
  const BiquadCascade cascade = floats.first(CascadeFloats(sections));
  if (design(cascade) != 0) return std::nullopt;
  if (!ScaleCascadeL1(cascade, sections, floats.subspan(cascade.size()))) return std::nullopt;
  return cascade;
}

std::optional<BiquadCascade> DesignScaledButterworth(float cutoff, int32_t order, int32_t sampleRate,
                                                     ButterworthType type, size_t outWords,
                                                     std::span<std::byte> scratch) {
  // Order 0 packs no word at all.
  if (order < 0 || (order != 0 && outWords < FixedBlockWords(SectionCount(order)))) return std::nullopt;
  return DesignScaled(SectionCount(order), scratch, [&](BiquadCascade cascade) {
    switch (type) {
      case ButterworthType::LowPass:
        return DesignButterworthLowPass(cutoff, static_cast<uint32_t>(order), sampleRate, cascade);
      case ButterworthType::HighPass:
        return DesignButterworthHighPass(cutoff, static_cast<uint32_t>(order), sampleRate, cascade);
    }
    return FilterDesignError;
  });
}

// Rounding b0 and b1 apart to 16 bits would split the double zero of a second-order section, and a high-pass
// would let DC through. A section that the scaling left first-order or a plain gain has no double zero to
// keep; the zero of a first-order one at 1 or -1 keeps itself, as b0 and b1 of one size round alike.
void RestoreDoubleZeros(ConstBiquadCascade cascade, int32_t order, ButterworthType type, Q15Block block) {
  constexpr size_t kB0 = 1, kB1 = 2;
  const int factor = type == ButterworthType::LowPass ? 2 : -2;
  const size_t firstSecondOrder = order % 2 != 0 ? 1 : 0;
  for (size_t i = firstSecondOrder; i < SectionCount(order); ++i) {
    const auto scaled = SectionAt(cascade, i);
    if (scaled[2] == 0 && scaled[4] == 0) continue;
    const Q15Block section = block.subspan(kSectionWords * i, kSectionWords);
    // Saturated: a b0 that was rounded up to 16384 would wrap to a b1 of the wrong sign.
    section[kB1] = ToFixedPoint<int16_t>(factor * section[kB0], 16);
  }
}

// False when a value is not finite, which its word cannot show.
bool DesignSpeakerModelQ31(float frequency, uint32_t sampleRate,
                           std::span<int32_t, kSpeakerModelFloats> out) {
  constexpr size_t kFirstOrderFloats = 2;
  std::array<float, kSpeakerModelFloats> model;
  DesignSpeakerModel(frequency, static_cast<int32_t>(sampleRate), model);
  for (size_t i = 0; i < model.size(); ++i) {
    out[i] = ToFixedPoint<int32_t>(model[i], i < kFirstOrderFloats ? 1 : 2);
  }
  return std::ranges::all_of(model, [](float value) { return std::isfinite(value); });
}

}  // namespace

int32_t DesignButterworthQ31(float cutoff, int32_t order, int32_t sampleRate, ButterworthType type,
                             Q31Block out, std::span<std::byte> scratch) {
  const auto cascade = DesignScaledButterworth(cutoff, order, sampleRate, type, out.size(), scratch);
  if (!cascade) return FilterDesignError;
  SectionsToQ31(*cascade, order, out);
  return 0;
}

int32_t DesignButterworthQ15(float cutoff, int32_t order, int32_t sampleRate, ButterworthType type,
                             Q15Block out, std::span<std::byte> scratch) {
  const auto cascade = DesignScaledButterworth(cutoff, order, sampleRate, type, out.size(), scratch);
  if (!cascade) return FilterDesignError;
  SectionsToQ15(*cascade, order, out);
  RestoreDoubleZeros(*cascade, order, type, out);
  return 0;
}

int32_t DesignBiquadBandsQ31(const BiquadBandSet& set, Q31Block out, std::span<std::byte> scratch) {
  const size_t sections = set.Bands().size();
  if (out.size() < FixedBlockWords(sections)) return FilterDesignError;
  const auto cascade =
      DesignScaled(sections, scratch, [&](BiquadCascade floats) { return DesignBiquadBands(set, floats); });
  if (!cascade) return FilterDesignError;
  PackCascade(*cascade, sections, out);
  return 0;
}

int32_t DesignSpeakerAllPassQ31(double frequency, uint32_t sampleRate, Q31Block out,
                                std::span<std::byte> scratch) {
  const BiquadBand band = SpeakerAllPassBand(frequency);
  return DesignBiquadBandsQ31({1, &band, static_cast<int32_t>(sampleRate)}, out, scratch);
}

int32_t DesignSpeakerModels(float audioFrequency, float analysisFrequency, uint32_t sampleRate,
                            SpeakerModelWords out) {
  const bool audioBuilt = DesignSpeakerModelQ31(audioFrequency, sampleRate, out.first<kSpeakerModelFloats>());
  const bool analysisBuilt =
      DesignSpeakerModelQ31(analysisFrequency, sampleRate, out.last<kSpeakerModelFloats>());
  // At 0 Hz a resonator's gain is 0/0, and below it there is no speaker.
  const bool built = audioBuilt && analysisBuilt && audioFrequency > 0 && analysisFrequency > 0;
  return built ? 0 : FilterDesignError;
}

int32_t DesignSpeakerFilter(float audioFrequency, float analysisFrequency, uint32_t sampleRate,
                            SpeakerFilterBlock& out, std::span<std::byte> scratch) {
  const std::span words(out);
  if (DesignSpeakerModels(audioFrequency, analysisFrequency, sampleRate, words.first<kSpeakerModelWords>()) !=
      0) {
    return FilterDesignError;
  }
  return DesignSpeakerAllPassQ31(audioFrequency, sampleRate, words.last<FixedBlockWords(1)>(), scratch);
}
