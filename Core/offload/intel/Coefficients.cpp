/*
 * Designs filter coefficients as blocks of 32-bit words, sized by the number of sections. The
 * design functions return 0 for success, and any other result becomes an empty optional.
 */
#include "offload/intel/Coefficients.h"

#include "dspmath/FixedFilterDesign.h"
#include "offload/intel/ControlReaders.h"

using QMXAPOIntelDSP_Utils::ReadIntControl;

namespace {

// Allocates the output and scratch blocks for the given sections and runs the designer on them.
// The designer must not keep either: the scratch ends here, and after a failure the words are
// dropped too.
template <class Designer>
std::optional<Coefficients> Design(size_t sections, Designer designer) {
  Coefficients words(FixedBlockWords(sections));
  std::vector<std::byte> scratch(DesignScratchBytes(sections));
  if (designer(words, scratch) != 0) return std::nullopt;
  return words;
}

}  // namespace

std::optional<Coefficients> DesignHighPass(int32_t hertz, int32_t order, int32_t sampleRate) {
  return Design(SectionCount(order), [&](Q31Block words, std::span<std::byte> scratch) {
    return DesignButterworthQ31(static_cast<float>(hertz), order, sampleRate, ButterworthType::HighPass,
                                words, scratch);
  });
}

std::optional<Coefficients> DesignSpaceHighPass(int32_t hertz) { return DesignHighPass(hertz, 2); }

std::optional<Coefficients> DesignCustomSpeaker(int32_t audioHertz, int32_t analysisHertz) {
  SpeakerFilterBlock words = {};
  std::array<std::byte, DesignScratchBytes(1)> scratch = {};
  if (DesignSpeakerFilter(static_cast<float>(audioHertz), static_cast<float>(analysisHertz), kDspSampleRate,
                          words, scratch) != 0) {
    return std::nullopt;
  }
  return Coefficients(words.begin(), words.end());
}

std::optional<Coefficients> DesignCustomSpeaker(const KVLQTVValueMap& values) {
  // Read in a statement of its own because the order of evaluating arguments is unspecified. When
  // both controls are missing, the exception thus names the audio size.
  const int32_t audioHertz = ReadIntControl(kCustomAudioSize, values);
  return DesignCustomSpeaker(audioHertz, ReadIntControl(kCustomAnalysisSize, values));
}

std::optional<Coefficients> DesignPeqSections(std::span<const BiquadBand> bands) {
  // The block is sized from the same count that the designer receives. Three bands need 3 * 6 + 2
  // = 20 words.
  return Design(bands.size(), [&](Q31Block words, std::span<std::byte> scratch) {
    return DesignBiquadBandsQ31({static_cast<int32_t>(bands.size()), bands.data(), kDspSampleRate}, words,
                                scratch);
  });
}
