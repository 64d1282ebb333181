// Designs, scales and packs filters for the DSPs in one step, without allocating.
//
// Each designer returns 0, or FilterDesignError with nothing written to out: for a frequency at or above half
// the sample rate, a negative order, an unknown Butterworth type, a cascade that is not finite or does not
// die away, and an out or a scratch that is too small. The speaker-model designers alone write their models
// also when these fail, as their comments say.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "dspmath/CascadeScaling.h"
#include "dspmath/FilterDesign.h"
#include "dspmath/FixedCoefficientBlock.h"

// The scratch that a design of so many sections needs. It may have any alignment and any contents.
constexpr size_t DesignScratchBytes(size_t sections) {
  return sizeof(float) * (CascadeFloats(sections) + ScalingWorkFloats(sections)) + 8;
}

enum class ButterworthType : int32_t { LowPass, HighPass };

// Write FixedBlockWords(SectionCount(order)) words, except that order 0 succeeds and writes nothing, whatever
// the size of out.
int32_t DesignButterworthQ31(float cutoff, int32_t order, int32_t sampleRate, ButterworthType type,
                             Q31Block out, std::span<std::byte> scratch);
int32_t DesignButterworthQ15(float cutoff, int32_t order, int32_t sampleRate, ButterworthType type,
                             Q15Block out, std::span<std::byte> scratch);

// Writes FixedBlockWords(set.count) words.
int32_t DesignBiquadBandsQ31(const BiquadBandSet& set, Q31Block out, std::span<std::byte> scratch);

// Writes FixedBlockWords(1) words and needs DesignScratchBytes(1).
int32_t DesignSpeakerAllPassQ31(double frequency, uint32_t sampleRate, Q31Block out,
                                std::span<std::byte> scratch);

// The speaker models of the bass enhancement: words 0 to 7 for the audio frequency (two words in Q1.31, six
// in Q2.30), 8 to 15 for the analysis frequency. Both are written also when this fails, for a frequency that
// is not above 0 or a model that is not finite.
inline constexpr size_t kSpeakerModelWords = 2 * kSpeakerModelFloats;
using SpeakerModelWords = std::span<int32_t, kSpeakerModelWords>;
int32_t DesignSpeakerModels(float audioFrequency, float analysisFrequency, uint32_t sampleRate,
                            SpeakerModelWords out);

// The speaker filter of the bass enhancement: the two models, then in words 16 to 23 the all-pass block.
using SpeakerFilterBlock = std::array<int32_t, kSpeakerModelWords + FixedBlockWords(1)>;

// Needs DesignScratchBytes(1). When the models fail, or only the all-pass, the models are written all the
// same.
int32_t DesignSpeakerFilter(float audioFrequency, float analysisFrequency, uint32_t sampleRate,
                            SpeakerFilterBlock& out, std::span<std::byte> scratch);
