// The parameter blocks of the Skylake DSP. Levels and gains are linear, and Q1.15 unless marked.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace QMXAPOIntelDSP_SKL {

// Goes back to the DSP as it came, and plays no part in a comparison.
struct AlwaysEqualReserved {
  // The defaulted comparisons of the blocks go member by member and call this one, so two blocks
  // that differ only in such a word are equal.
  bool operator==(const AlwaysEqualReserved&) const { return true; }
  uint16_t word;
};

struct ORVOBlock {
  uint32_t processEnable;
  uint16_t headroomGain;
  uint16_t bypassGain;
  uint32_t mainTech;
  uint32_t hpfEnable;
  bool operator==(const ORVOBlock&) const = default;
};
// The struct is an image of what the DSP holds, so its layout must not drift: 4 + 2 + 2 + 4 + 4 =
// 16.
static_assert(sizeof(ORVOBlock) == 16);

// Volume levelling.
struct KanzoHDBlock {
  uint32_t enable;
  uint16_t lkfs;
  // Names two bytes that would otherwise be padding, whose contents a copy of the struct need not
  // preserve.
  AlwaysEqualReserved reserved;
  // 0.5 is 0x40000000.
  uint32_t intensity;  // Q1.31
  bool operator==(const KanzoHDBlock&) const = default;
};
static_assert(sizeof(KanzoHDBlock) == 12);

// Dialog enhancement.
struct MurellBlock {
  uint32_t enable;
  uint16_t clarityGain;
  AlwaysEqualReserved reserved;
  // The three integer bits leave room above unity, which is 0x20000000.
  uint32_t processGain;  // Q3.29
  bool operator==(const MurellBlock&) const = default;
};
static_assert(sizeof(MurellBlock) == 12);

// Bass enhancement and definition.
struct CommonBlock {
  uint32_t bassEnable;
  uint16_t bassLevel;
  AlwaysEqualReserved reserved1;
  uint32_t speakerAudioSize;
  uint32_t speakerAnalysisSize;
  uint32_t splitAnalysisEnable;
  uint32_t levelIndependentEnable;
  uint32_t bassMode;
  uint16_t compressorLevel;
  uint16_t bassClarityLevel;
  uint32_t definitionEnable;
  uint16_t definitionLevel;
  AlwaysEqualReserved reserved2;
  bool operator==(const CommonBlock&) const = default;
};
// Up to bassMode there are 4 + 2 + 2 + 5 * 4 = 28 bytes, and the rest adds 2 + 2 + 4 + 2 + 2 = 12.
static_assert(sizeof(CommonBlock) == 40 && offsetof(CommonBlock, compressorLevel) == 28);

// Surround on speakers.
struct PB3DBlock {
  uint32_t clarityEnable;
  uint16_t clarityLevel;
  uint16_t virnexLevel;
  uint16_t spaceLevel;
  uint16_t centerLevel;
  uint16_t focusLevel;
  AlwaysEqualReserved reserved;
  uint32_t spaceHpfEnable;
  uint32_t spaceHpfCutoff;
  uint32_t surroundBoostEnable;
  bool operator==(const PB3DBlock&) const = default;
};
// The switch, five levels and the reserved word fill 4 + 10 + 2 = 16 bytes, so the 32-bit fields
// that follow need no padding.
static_assert(sizeof(PB3DBlock) == 28 && offsetof(PB3DBlock, spaceHpfEnable) == 16);

// Matrix surround on headphones.
struct QNHPBlock {
  uint32_t decoderEnable;
  uint32_t decoderMode;
  uint32_t clarityEnable;
  uint16_t clarityLevel;
  AlwaysEqualReserved reserved;
  bool operator==(const QNHPBlock&) const = default;
};
static_assert(sizeof(QNHPBlock) == 16);

// The graphic equaliser.
struct GEQBlock {
  // -15 dB and +15 dB.
  static constexpr int16_t kMinGain = 725, kMaxGain = 23060;
  // The position of a name is the index of its band, and the number of names sets the length of
  // gains.
  static constexpr const char* kBandNames[] = {"ORVO-GEQ 100Hz Gain", "ORVO-GEQ 300Hz Gain",
                                               "ORVO-GEQ 1kHz Gain", "ORVO-GEQ 3kHz Gain",
                                               "ORVO-GEQ 10kHz Gain"};

  // A gain out of range is moved to the nearest limit, not refused: 30000 becomes 23060, a factor
  // of about 5.63, and 0 becomes 725, about 0.177. A band of 5 or more makes at() throw
  // std::out_of_range.
  void SetGain(size_t band, int16_t gain) { gains.at(band) = std::clamp(gain, kMinGain, kMaxGain); }

  uint32_t enable;
  // Five gains take 10 bytes, which with the switch and the reserved word make 16. Another band
  // name would change the size and trip the assertion below.
  std::array<int16_t, std::size(kBandNames)> gains;  // Q4.12
  AlwaysEqualReserved reserved;
  bool operator==(const GEQBlock&) const = default;
};
static_assert(sizeof(GEQBlock) == 16);

struct ToneBlock {
  uint32_t enable;
  // Whole decibels, unlike the linear gains of the graphic equaliser.
  int32_t bassGain;    // dB
  int32_t trebleGain;  // dB
  bool operator==(const ToneBlock&) const = default;
};
static_assert(sizeof(ToneBlock) == 12);

struct AEQBlock {
  uint32_t enable;
  uint16_t bypassGain;
  AlwaysEqualReserved reserved;
  bool operator==(const AEQBlock&) const = default;
};
static_assert(sizeof(AEQBlock) == 8);

// Master volume.
struct MvolBlock {
  uint32_t enable;
  uint32_t volumeStep;
  int32_t balance;
  uint32_t outputMute;
  bool operator==(const MvolBlock&) const = default;
};
static_assert(sizeof(MvolBlock) == 16);

// The hard limiter.
struct HdLmtBlock {
  uint32_t enable;
  // Unity is 8192.
  uint16_t outputGain;  // Q3.13
  AlwaysEqualReserved reserved1;
  uint32_t delayLength;
  uint32_t anticlipEnable;
  uint16_t anticlipLevel;
  AlwaysEqualReserved reserved2;
  bool operator==(const HdLmtBlock&) const = default;
};
static_assert(sizeof(HdLmtBlock) == 20);

struct AdvGainBlock {
  // Makes the 16-bit fields ten in number, 20 bytes, so that boostOffset falls on a multiple of
  // four without padding.
  AlwaysEqualReserved reserved;
  uint16_t zelmaInputGain;
  uint16_t vxhdInputGain;
  uint16_t pb3dInputGain;
  uint16_t qnhpInputGain;
  uint16_t kdhdInputGain;
  uint16_t geqInputGain;
  uint16_t toneInputGain;
  uint16_t aeqInputGain;
  // Unity is 4096 here and 0x04000000 in boostOffset.
  uint16_t referenceOffset;  // Q4.12
  uint32_t boostOffset;      // Q6.26
  bool operator==(const AdvGainBlock&) const = default;
};
static_assert(sizeof(AdvGainBlock) == 24 && offsetof(AdvGainBlock, boostOffset) == 20);

// Not part of ORVOParameterSet, so neither image holds it and ReadBackMatches does not cover it;
// hence it has no comparison.
struct CommonConfigBlock {
  uint32_t sampleRate;
};

// A block's parameter id, and its name in the result lines.
struct BlockId {
  uint32_t id;
  const char* name;
};

// clang-format off
constexpr BlockId IdOf(const ORVOBlock&)         { return {0x10014401, "QMX_PARAM_ORVOSTG_ORVO_CONTROLS_STU"}; }
// The type of the argument alone picks the overload and its value is not read, so the result can
// be a constant. A block type without an overload fails to compile where its id is asked for.
constexpr BlockId IdOf(const KanzoHDBlock&)      { return {0x10014402, "QMX_PARAM_ORVOSTG_KANZOHD_CONTROLS_STU"}; }
constexpr BlockId IdOf(const MurellBlock&)       { return {0x10014403, "QMX_PARAM_ORVOSTG_MURL_CONTROLS_STU"}; }
constexpr BlockId IdOf(const CommonBlock&)       { return {0x10014404, "QMX_PARAM_ORVOSTG_COMMONCONTROLS_CONTROLS_STU"}; }
constexpr BlockId IdOf(const PB3DBlock&)         { return {0x10014405, "QMX_PARAM_ORVOSTG_PB3D_CONTROLS_STU"}; }
constexpr BlockId IdOf(const QNHPBlock&)         { return {0x10014406, "QMX_PARAM_ORVOSTG_QNHP_CONTROLS_STU"}; }
constexpr BlockId IdOf(const GEQBlock&)          { return {0x10014407, "QMX_PARAM_ORVOSTG_GEQ_CONTROLS_STU"}; }
constexpr BlockId IdOf(const ToneBlock&)         { return {0x10014408, "QMX_PARAM_ORVOSTG_TONE_CONTROLS_CONTROLS_STU"}; }
constexpr BlockId IdOf(const AEQBlock&)          { return {0x10014409, "QMX_PARAM_ORVOSTG_AEQ_CONTROLS_STU"}; }
constexpr BlockId IdOf(const MvolBlock&)         { return {0x1001440A, "QMX_PARAM_ORVOSTG_MVOL_CONTROLS_STU"}; }
constexpr BlockId IdOf(const HdLmtBlock&)        { return {0x1001440B, "QMX_PARAM_ORVOSTG_HARDLIMITER_CONTROLS_STU"}; }
constexpr BlockId IdOf(const AdvGainBlock&)      { return {0x1001440C, "QMX_PARAM_ORVOSTG_ADVGAIN_CONTROLS_STU"}; }
// The id leaves a gap after AdvGainBlock: 0x1001440D to 0x10014410 belong to the coefficient
// blocks below.
constexpr BlockId IdOf(const CommonConfigBlock&) { return {0x10014411, "QMX_PARAM_ORVOSTG_COMMON_CNFG_CONTROLS_STU"}; }
// clang-format on

// The blocks that hold coefficients.
inline constexpr uint32_t kChannel1FilterId = 0x1001440D;
// The blocks of the two channels vary in length with the filter orders, so they go by a bare id
// and have no struct for IdOf.
inline constexpr uint32_t kChannel2FilterId = 0x1001440E;
inline constexpr uint32_t kSpeakerFilterId = 0x1001440F;
inline constexpr uint32_t kSpaceHighPassId = 0x10014410;

}  // namespace QMXAPOIntelDSP_SKL
