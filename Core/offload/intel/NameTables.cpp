/*
 * Maps the texts that a control may hold to the numbers that the driver expects. The rows live in
 * constant arrays private to this unit; the exported spans view them without copying, and callers
 * pass one of those spans to FindConstant. The same text can stand in several tables with
 * different values, so a caller must pick the table that belongs to its control. The list of masks
 * is derived from the channel rows, which ties its order to theirs.
 */
#include "offload/intel/NameTables.h"

#include <algorithm>
#include <array>

namespace QMXAPOIntelDSP_Utils {
namespace {

// A code is not a frequency, nor is it shared with the speaker table: "ORVO-200Hz" is 2 here and 5
// there.
constexpr NamedConstant kSpaceHpfCutoffs[] = {
    {0, {"ORVO-80Hz", "KVL_SPACEHPF_CUTOFF_FREQ_80HZ"}},
    {1, {"ORVO-120Hz", "KVL_SPACEHPF_CUTOFF_FREQ_120HZ"}},
    {2, {"ORVO-200Hz", "KVL_SPACEHPF_CUTOFF_FREQ_200HZ"}},
    {3, {"ORVO-240Hz", "KVL_SPACEHPF_CUTOFF_FREQ_240HZ"}},
    {4, {"ORVO-300Hz", "KVL_SPACEHPF_CUTOFF_FREQ_300HZ"}},
    {5, {"ORVO-400Hz", "KVL_SPACEHPF_CUTOFF_FREQ_400HZ"}},
    {6, {"ORVO-500Hz", "KVL_SPACEHPF_CUTOFF_FREQ_500HZ"}},
    {7, {"ORVO-600Hz", "KVL_SPACEHPF_CUTOFF_FREQ_600HZ"}},
    {8, {"ORVO-800Hz", "KVL_SPACEHPF_CUTOFF_FREQ_800HZ"}},
    {kCustomCode, {"Custom Freq", "ORVO-Custom Freq", "KVL_SPACEHPF_CUTOFF_FREQ_CUSTOM"}},
};

constexpr NamedConstant kSpeakerLfResponses[] = {
    {0, {"ORVO-40Hz", "KVL_KDHD_SPEAKER_LF_RESPONSE_40HZ"}},
    {1, {"ORVO-60Hz", "KVL_KDHD_SPEAKER_LF_RESPONSE_60HZ"}},
    {2, {"ORVO-100Hz", "KVL_KDHD_SPEAKER_LF_RESPONSE_100HZ"}},
    {3, {"ORVO-120Hz", "KVL_KDHD_SPEAKER_LF_RESPONSE_120HZ"}},
    {4, {"ORVO-150Hz", "KVL_KDHD_SPEAKER_LF_RESPONSE_150HZ"}},
    {5, {"ORVO-200Hz", "KVL_KDHD_SPEAKER_LF_RESPONSE_200HZ"}},
    {6, {"ORVO-250Hz", "KVL_KDHD_SPEAKER_LF_RESPONSE_250HZ"}},
    {7, {"ORVO-300Hz", "KVL_KDHD_SPEAKER_LF_RESPONSE_300HZ"}},
    {8, {"ORVO-400Hz", "KVL_KDHD_SPEAKER_LF_RESPONSE_400HZ"}},
    {kCustomCode, {"Custom Size", "ORVO-Custom Size", "KVL_KDHD_SPEAKER_LF_RESPONSE_CUSTOM"}},
};

constexpr NamedConstant kKDHDModes[] = {
    {0, {"ORVO-Mono", "ORVO-KDHD Mono", "KVL_KDHD_MODE_MONO"}},
    {1, {"ORVO-Stereo", "ORVO-KDHD Stereo", "KVL_KDHD_MODE_STEREO"}},
};

// "ORVO-Stereo" is 2 in this table but 1 in kKDHDModes, so the two must not be swapped or merged.
constexpr NamedConstant kKVL3DModes[] = {
    {0, {"KVL3D-Mono", "ORVO-Mono"}},
    {1, {"KVL3D-Single Speaker", "ORVO-Single Speaker"}},
    {2, {"KVL3D-Stereo", "ORVO-Stereo"}},
};

// The constants are not consecutive, so a row's place cannot stand for its value: the second row
// is 4.
constexpr NamedConstant kQNDModes[] = {
    {1, {"ORVO-Cinema", "KVL_QND_CINEMA"}},
    {4, {"ORVO-Music", "KVL_QND_MUSIC"}},
};

constexpr NamedConstant kMainTechs[] = {
    {0, {"ORVO-None", "KVL_ORVO_MAINTECH_NONE"}},
    {1, {"ORVO-ZELMAHD", "ORVO-ZELMAHDX", "KVL_ORVO_MAINTECH_ZELMAHD"}},
    {2, {"ORVO-VXHD", "KVL_ORVO_MAINTECH_VXHD"}},
    {3, {"ORVO-PB3D", "KVL_ORVO_MAINTECH_PB3D"}},
    {4, {"ORVO-QNHP", "KVL_ORVO_MAINTECH_QNHP"}},
    {5, {"ORVO-KDHD", "KVL_ORVO_MAINTECH_KDHD"}},
};

// One name per row leaves the other two places as empty views, which FindConstant must not match.
constexpr NamedConstant kCustomFilterTypes[] = {
    {0, {"Default"}}, {1, {"IirOnly"}}, {2, {"IirFir"}}, {3, {"Fir50"}},
    {4, {"Fir257"}},  {5, {"HpfA"}},    {6, {"HpfB"}},
};

// The digits count front, surround and low-frequency channels.
constexpr NamedConstant kChannelConfigs[] = {
    {1, {"1_0_0", "ORVO-1_0_0"}},           {3, {"2_0_0", "ORVO-2_0_0"}},
    {7, {"3_0_0", "ORVO-3_0_0"}},           {11, {"2_0_1", "ORVO-2_0_1"}},
    {15, {"3_0_1", "ORVO-3_0_1"}},          {51, {"2_2_0", "ORVO-2_2_0"}},
    {55, {"3_2_0", "ORVO-3_2_0"}},          {59, {"2_2_1", "ORVO-2_2_1"}},
    {63, {"3_2_1", "ORVO-3_2_1"}},          {67, {"2_1_0", "ORVO-2_1_0"}},
    {71, {"3_1_0", "ORVO-3_1_0"}},          {75, {"2_1_1", "ORVO-2_1_1"}},
    {79, {"3_1_1", "ORVO-3_1_1"}},          {115, {"2_3_0", "ORVO-2_3_0"}},
    {119, {"3_3_0", "ORVO-3_3_0"}},         {123, {"2_3_1", "ORVO-2_3_1"}},
    {127, {"3_3_1", "ORVO-3_3_1"}},         {259, {"LtRt", "ORVO-LtRt"}},
    {515, {"Headphone", "ORVO-Headphone"}}, {1087, {"BSDigital", "ORVO-BSDigital"}},
    {2111, {"PL2Music", "ORVO-PL2Music"}},
};

// Keeps the masks in row order, because a control may give a place: place 3, counted from 0,
// yields 11, the mask of "2_0_1". Inserting a row in the middle would change what the later places
// mean.
constexpr auto kChannelMasks = [] {
  std::array<uint32_t, std::size(kChannelConfigs)> masks;
  std::ranges::transform(kChannelConfigs, masks.begin(), &NamedConstant::value);
  return masks;
}();

}  // namespace

// Static arrays back the spans, so they stay valid for the whole run, and constinit makes them
// ready before any dynamic initialiser uses them.
constinit const NameTable SpaceHpfCutoffTable = kSpaceHpfCutoffs;
constinit const NameTable SpeakerLfResponseTable = kSpeakerLfResponses;
constinit const NameTable KDHDModeTable = kKDHDModes;
constinit const NameTable KVL3DModeTable = kKVL3DModes;
constinit const NameTable QNDModeTable = kQNDModes;
constinit const NameTable MainTechTable = kMainTechs;
constinit const NameTable CustomFilterTypeTable = kCustomFilterTypes;
constinit const NameTable ChannelConfigTable = kChannelConfigs;
constinit const std::span<const uint32_t> ChannelMaskList = kChannelMasks;

std::optional<int32_t> FindConstant(NameTable table, std::string_view name) {
  if (name.empty()) return std::nullopt;  // would match a row's unused places
  for (const NamedConstant& row : table) {
    // A row matches when any of its names equals the text; the first such row in table order wins.
    if (std::ranges::count(row.names, name) != 0) return row.value;
  }
  return std::nullopt;
}

}  // namespace QMXAPOIntelDSP_Utils
