// The ranges that the Skylake DSP takes. A field outside its range throws E_FAIL, which no fallback catches.
#pragma once

#include <tuple>

#include "offload/intel/skylake/SkylakeBlocks.h"

namespace QMXAPOIntelDSP_SKL {

inline constexpr uint32_t kLastMainTech = 5;

void ValidateORVOControls(const ORVOBlock& block);
void ValidateKanzoHDControls(const KanzoHDBlock& block);
void ValidateMurdiControls(const MurellBlock& block);
void ValidateCommonControls(const CommonBlock& block);
void ValidatePB3DControls(const PB3DBlock& block);
void ValidateQNHPControls(const QNHPBlock& block);
void ValidateGEQControls(const GEQBlock& block);
void ValidateToneControls(const ToneBlock& block);
void ValidateAEQControls(const AEQBlock& block);
void ValidateMvolControls(const MvolBlock& block);
void ValidateHdLmtControls(const HdLmtBlock& block);
void ValidateAdvGainControls(const AdvGainBlock& block);

// Runs the one that takes this kind of block.
template <class Block>
void Validate(const Block& block) {
  constexpr auto validators = std::make_tuple(
      ValidateORVOControls, ValidateKanzoHDControls, ValidateMurdiControls, ValidateCommonControls,
      ValidatePB3DControls, ValidateQNHPControls, ValidateGEQControls, ValidateToneControls,
      ValidateAEQControls, ValidateMvolControls, ValidateHdLmtControls, ValidateAdvGainControls);
  std::get<void (*)(const Block&)>(validators)(block);
}

}  // namespace QMXAPOIntelDSP_SKL
