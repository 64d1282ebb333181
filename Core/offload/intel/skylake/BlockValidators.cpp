#include "offload/intel/skylake/BlockValidators.h"

#include <limits>

#include "offload/intel/NameTables.h"
#include "platform/ComBoundary.h"

using QMXAPOIntelDSP_Utils::kCustomCode;

namespace QMXAPOIntelDSP_SKL {
namespace {

void RequireRange(int64_t field, int64_t minimum, int64_t maximum) {
  if (field < minimum || field > maximum) throw HResultError{E_FAIL};
}

template <class... Word>
void RequireNoSignBit(Word... fields) {
  (RequireRange(fields, 0, std::numeric_limits<std::make_signed_t<Word>>::max()), ...);
}

}  // namespace

void ValidateORVOControls(const ORVOBlock& block) {
  RequireNoSignBit(block.headroomGain, block.bypassGain);
  RequireRange(block.mainTech, 0, kLastMainTech);
}

void ValidateKanzoHDControls(const KanzoHDBlock& block) { RequireNoSignBit(block.lkfs, block.intensity); }

void ValidateMurdiControls(const MurellBlock& block) {
  RequireNoSignBit(block.clarityGain);
  RequireRange(block.processGain, 0x10000000, 0x60000000);  // 0.5 to 3.0
}

void ValidateCommonControls(const CommonBlock& block) {
  RequireNoSignBit(block.bassLevel, block.compressorLevel, block.bassClarityLevel, block.definitionLevel);
  RequireRange(block.speakerAudioSize, 0, kCustomCode);
  RequireRange(block.speakerAnalysisSize, 0, kCustomCode);
  RequireRange(block.bassMode, 0, 2);
}

void ValidatePB3DControls(const PB3DBlock& block) {
  RequireNoSignBit(block.clarityLevel, block.virnexLevel, block.spaceLevel, block.centerLevel,
                   block.focusLevel, block.spaceHpfCutoff);
}

void ValidateQNHPControls(const QNHPBlock& block) {
  RequireRange(block.decoderMode, 1, INT32_MAX);
  RequireNoSignBit(block.clarityLevel);
}

void ValidateGEQControls(const GEQBlock& block) {
  for (const int16_t gain : block.gains) RequireRange(gain, GEQBlock::kMinGain, GEQBlock::kMaxGain);
}

void ValidateToneControls(const ToneBlock& block) {
  RequireRange(block.bassGain, -12, 12);
  RequireRange(block.trebleGain, -12, 12);
}

void ValidateAEQControls(const AEQBlock& block) { RequireNoSignBit(block.bypassGain); }

void ValidateMvolControls(const MvolBlock& block) {
  RequireRange(block.volumeStep, 0, 100);
  RequireRange(block.balance, -10, 10);
}

void ValidateHdLmtControls(const HdLmtBlock& block) {
  RequireNoSignBit(block.outputGain, block.anticlipLevel);
  RequireRange(block.delayLength, 60, 240);
}

void ValidateAdvGainControls(const AdvGainBlock& block) {
  RequireNoSignBit(block.zelmaInputGain, block.vxhdInputGain, block.pb3dInputGain, block.qnhpInputGain,
                   block.kdhdInputGain, block.geqInputGain, block.toneInputGain, block.aeqInputGain,
                   block.referenceOffset, block.boostOffset);
}

}  // namespace QMXAPOIntelDSP_SKL
