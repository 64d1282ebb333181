/*
 * Builds the coefficient payloads of the DSP's high-pass, equaliser, speaker and space filters.
 * Where a control selects a fixed set, that set is copied; otherwise the filter is designed from
 * the mode's numbers. The high-pass and equaliser payloads are checked against the size limit
 * before their design. A refused or failed design comes back as an empty optional, which callers
 * must tell apart from the exception for a missing control.
 */
#include "offload/intel/broadwell/BroadwellFilters.h"

#include <cstring>

#include "dspmath/FixedFilterDesign.h"
#include "offload/intel/ControlReaders.h"
#include "offload/intel/PeqBands.h"
#include "offload/intel/Transfers.h"

using namespace QMXAPOIntelDSP_Utils;

namespace {

// clang-format off
constexpr int16_t kDefaultHighPass[] = {
    2, 5393, -10786, 5393, 32669, -16286,
    2, 15463, -30926, 15463, 32531, -16148,
    3, 26101};
// Three sections and the gain pair make 20 words, against 14 in the default set, so the two fit
// different orders.
constexpr int16_t kOtherHighPass[] = {
    2, 4374, -8748, 4374, 32701, -16318,
    2, 14891, -29782, 14891, 32586, -16203,
    3, 8772, -17544, 8772, 16260, -8069,
    3, 31051};

// Begins with its band count, unlike the high-pass sets, so it can be copied out as it stands.
constexpr int32_t kDefaultPeqBlob[] = {
    2,
    2, 1073741824, 0, 0, 0, 0,
    2, 1073741824, 0, 0, 0, 0,
    2, 1073741824};
constexpr int32_t kOtherPeqBlob[] = {
    4,
    2, 544458944, -1088103296, 543667648, 2141238528, -1067542528,
    2, 182296304, -328028256, 146435776, 2119761792, -1050568256,
    2, 1174676608, -1529619712, 753366848, 1535543936, -861768896,
    1, 1510237824, 992091072, 1082221184, -991754688, -444096256,
    5, 1712821632};

constexpr int32_t kFixedSpeakerFilter[] = {
    25751478, 2095980672, -4661823, 2134411776, -1061308544, -33733708, 2112158976, -1040315072,
    22997346, 2101488896, -4160442, 2135879296, -1062645696, -30138042, 2116107520, -1043878016,
    2, 288205472, -595477888, 308678496, 2071376896, -1002526144,
    3, 1867511808};

constexpr int32_t kFixedSpaceHighPass[] = {
    2, 438374880, -876749760, 438374880, 2075951104, -1004516480,
    3, 1271898880};
// clang-format on

Coefficients CopyOf(std::span<const int32_t> words) { return {words.begin(), words.end()}; }

// Empty when the mode does not have the control.
template <class Word>
std::span<const Word> SelectFixedSet(const std::string& name, const KVLQTVValueMap& values,
                                     std::span<const Word> defaultSet, std::span<const Word> otherSet) {
  if (!ControlExists(name, values)) return {};
  // Any text but "Default" selects the other set; an unknown one is no error.
  return GetControlString(name, values) == "Default" ? defaultSet : otherSet;
}

// The plain name wins when both exist. When neither does, the read of the "MFX:" name throws.
int32_t ReadIntOrMfx(const std::string& name, const KVLQTVValueMap& values) {
  return ReadIntControl(ControlExists(name, values) ? name : "MFX:" + name, values);
}

}  // namespace

std::optional<BrwHpfPayload> BuildHpfPayload(const KVLQTVValueMap& values) {
  // Both controls must exist even when a fixed set is chosen and the frequency goes unused.
  const int32_t order = ReadIntOrMfx("ORVO-HPF Order", values);
  const int32_t frequency = ReadIntOrMfx("ORVO-HPF Frequency", values);
  constexpr size_t kOrderWords = sizeof(order) / sizeof(int16_t);
  const size_t sections = SectionCount(order);
  // The order fills two 16-bit words and the closing zero one: a 14-word cascade gives 2 + 14 + 1
  // = 17 words, or 34 bytes.
  const size_t words = kOrderWords + FixedBlockWords(sections) + 1;
  if (order < 0 || words * sizeof(int16_t) > kMaxParameterBytes) return std::nullopt;

  // The vector starts zeroed, so its last word is already the closing zero.
  BrwHpfPayload payload(words);
  std::memcpy(payload.data(), &order, sizeof(order));
  const Q15Block cascade = std::span(payload).subspan(kOrderWords, FixedBlockWords(sections));
  const auto fixed = SelectFixedSet<int16_t>("ORVO-HPF Filter Cfg", values, kDefaultHighPass, kOtherHighPass);
  if (!fixed.empty()) {
    // The DSP takes as many sections as the order says. A set of another length would put its gain pair, or
    // zeros, where a section belongs, and leave a gain of 0.
    if (fixed.size() != cascade.size()) return std::nullopt;
    std::ranges::copy(fixed, cascade.begin());
    return payload;
  }
  // Order 0 designs no word, so the gain would be 0 as well.
  if (sections == 0) return std::nullopt;
  std::vector<std::byte> scratch(DesignScratchBytes(sections));
  if (DesignButterworthQ15(static_cast<float>(frequency), order, kDspSampleRate, ButterworthType::HighPass,
                           cascade, scratch) != 0) {
    return std::nullopt;
  }
  return payload;
}

std::optional<Coefficients> DesignPeqBlob(std::span<const BiquadBand> bands) {
  // Counts the leading word too: 64000 bytes leave room for 16000 words in all.
  if ((1 + FixedBlockWords(bands.size())) * sizeof(int32_t) > kMaxParameterBytes) return std::nullopt;
  std::optional<Coefficients> blob = DesignPeqSections(bands);
  if (blob) blob->insert(blob->begin(), static_cast<int32_t>(bands.size()));
  return blob;
}

std::optional<Coefficients> BuildChannelPeqBlob(const KVLQTVValueMap& values, const std::string& channel) {
  // One control covers both channels, so a fixed set makes left and right alike, and their band
  // controls are not read.
  const auto fixed = SelectFixedSet<int32_t>("ORVO-Filter Cfg", values, kDefaultPeqBlob, kOtherPeqBlob);
  return fixed.empty() ? DesignPeqBlob(ReadPeqBands(values, channel)) : CopyOf(fixed);
}

std::optional<Coefficients> BuildSpeakerFilter(const KVLQTVValueMap& values) {
  // Its presence decides; the value is not looked at.
  if (ControlExists("ORVO-KDHD_Speaker Custom Table", values)) return CopyOf(kFixedSpeakerFilter);
  return DesignCustomSpeaker(values);
}

std::optional<Coefficients> BuildSpaceHighPass(const KVLQTVValueMap& values) {
  // With the table control present, the frequency control may be missing.
  if (ControlExists("ORVO-Space HPF Custom Freq Table", values)) return CopyOf(kFixedSpaceHighPass);
  return DesignSpaceHighPass(ReadIntControl("ORVO-Space HPF Custom Freq Value", values));
}
