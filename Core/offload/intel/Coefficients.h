// The filters that both Intel channels take. One that cannot be built gives nothing: its zeros would mute
// the output.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dspmath/FilterDesign.h"
#include "model/KVLQTVValueList.h"

inline constexpr int32_t kDspSampleRate = 48000;

using Coefficients = std::vector<int32_t>;

// A Butterworth cascade of a small, positive order.
std::optional<Coefficients> DesignHighPass(int32_t hertz, int32_t order, int32_t sampleRate = kDspSampleRate);
std::optional<Coefficients> DesignSpaceHighPass(int32_t hertz);

// The bass enhancement's filter for a speaker of a custom size: the given one, or the one in these two
// controls, without which it throws IntelException.
inline constexpr char kCustomAudioSize[] = "ORVO-KDHD Speaker Audio Custom Size";
inline constexpr char kCustomAnalysisSize[] = "ORVO-KDHD Speaker Analysis Custom Size";
std::optional<Coefficients> DesignCustomSpeaker(int32_t audioHertz, int32_t analysisHertz);
std::optional<Coefficients> DesignCustomSpeaker(const KVLQTVValueMap& values);

// Six words for each band, then the gain pair.
std::optional<Coefficients> DesignPeqSections(std::span<const BiquadBand> bands);
