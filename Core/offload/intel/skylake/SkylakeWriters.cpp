/*
 * Turns the controls of a mode into the DSP's parameter blocks, sends them and checks that they
 * arrived. Each writer supplies a fill function to TryWrite, which builds the block, keeps a copy
 * in WrittenORVOParameters, validates it and sends it. WriteAndVerifyMode clears the shared sets,
 * runs the writers, switches the module according to the copy of the first block and, if nothing
 * returned a failure, compares what was written with what the DSP reads back. The copies must
 * therefore always match what the DSP is meant to hold.
 */
#include "offload/intel/skylake/SkylakeWriters.h"

#include <cstddef>

#include "offload/intel/Coefficients.h"
#include "offload/intel/EnumReaders.h"
#include "offload/intel/ResultLog.h"
#include "offload/intel/skylake/BlockValidators.h"
#include "offload/intel/skylake/MixedLevels.h"
#include "offload/intel/skylake/ORVOParameterSet.h"
#include "offload/intel/skylake/SkylakeFilters.h"

using namespace QMXAPOIntelDSP_Utils;

namespace QMXAPOIntelDSP_SKL {
namespace {

template <class Block>
HRESULT Logged(HRESULT result, const Block& block, const char* operation) {
  LogResult(SUCCEEDED(result), IdOf(block).name, operation);
  return result;
}

// Nothing when `fill` could not read a control.
template <class Block, class Fill>
std::optional<HRESULT> TryWrite(SkylakeTransfers& dsp, const char* operation, Fill fill) {
  Block block = {};
  // A half-filled block is dropped here, before the copy is kept or anything of the block is sent.
  if (!Attempt([&] { fill(block); })) return std::nullopt;
  // Kept exactly as sent, since the comparison after a mode relies on it.
  std::get<Block>(WrittenORVOParameters) = block;
  // Stands outside Attempt on purpose of the result: a value out of range leaves the writer as a
  // throw, and is not taken for a missing control that defaults could replace.
  Validate(block);
  return Logged(dsp.Set(block), block, operation);
}

template <class Block, class Fill>
HRESULT Write(SkylakeTransfers& dsp, const char* operation, Fill fill) {
  // A missing control becomes a failure without a transfer of the block.
  return TryWrite<Block>(dsp, operation, fill).value_or(E_FAIL);
}

// Tries three sources in turn: the mode's controls, the block that the DSP already holds, and the
// defaults.
template <class Block, class Fill>
HRESULT WriteOrKeep(SkylakeTransfers& dsp, const char* operation, const Block& defaults, Fill fill) {
  // A transfer that failed is returned as it is. Only controls that could not be read lead on to
  // the other sources.
  if (const std::optional<HRESULT> result = TryWrite<Block>(dsp, operation, fill)) return *result;
  // Reads straight into the written set, so the later comparison expects the DSP's own block. It
  // is cleared first, so nothing of an earlier block remains behind a short reply.
  Block& kept = std::get<Block>(WrittenORVOParameters) = {};
  if (const HRESULT result = dsp.Get(kept); SUCCEEDED(result)) return Logged(result, kept, operation);
  // Passes through TryWrite again, which replaces the kept copy with the defaults before they are
  // sent.
  return Write<Block>(dsp, operation, [&](Block& block) { block = defaults; });
}

// Dialog clarity has one pair of controls for both blocks that carry it. False when the mode has instead a
// pair for each.
template <class Block>
bool ReadSharedClarity(const KVLQTVValueMap& values, Block& block) {
  // May fail after the switch has been set and before the level is, so a caller that gets false
  // must fill both fields itself.
  return Attempt([&] {
    block.clarityEnable = ReadBoolControl("ORVO-SBR Enable", values);
    block.clarityLevel = ReadMixedLevel(kClarityControls, values);
  });
}

// With a mixer the level is mixed, boosted and packed. Without one the plain level is used and the
// boost plays no part; if that control is missing too, the whole block fails.
uint16_t ReadBassLevel(const KVLQTVValueMap& values) {
  std::optional<LevelMixer> mixer = MakeMixer(kBassControls, values);
  if (!mixer) return ReadLevel(kBassControls.level, values);
  ApplyBassBoost(values, *mixer);
  return PackOutput(*mixer);
}

}  // namespace

HRESULT SetORVOControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp) {
  constexpr char kOperation[] = "QMXAPOIntelDSP_SKL::SetORVOControls";
  const std::optional<HRESULT> sent = TryWrite<ORVOBlock>(dsp, kOperation, [&](ORVOBlock& block) {
    block.processEnable = ReadBoolControl("ORVO-Process Enable", values);
    block.headroomGain = ReadGain("ORVO-Headroom Gain", values);
    block.bypassGain = ReadGain("ORVO-Bypass Gain", values);
    ReadMainTechControl("ORVO-Main Tech", values, block.mainTech);
    // An unknown technology falls back to 0 before the copy is kept, so the comparison sees the
    // value that was really sent.
    if (block.mainTech > kLastMainTech) block.mainTech = 0;
    block.hpfEnable = ReadBoolControl("ORVO-HPF Enable", values);
  });
  // Only missing controls stop the writer here. After a failed transfer the configuration is still
  // sent, and the failure is noted in `dsp` and logged.
  if (!sent) return E_FAIL;
  constexpr CommonConfigBlock kConfig = {kDspSampleRate};
  // Sent directly and not through TryWrite, so no copy is kept for the comparison.
  return Logged(dsp.Set(kConfig), kConfig, kOperation);
}

HRESULT SetORVOKanzoHDControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp) {
  return Write<KanzoHDBlock>(dsp, "QMXAPOIntelDSP_SKL::SetORVOKanzoHDControls", [&](KanzoHDBlock& block) {
    block.enable = ReadBoolControl("ORVO-KanzoHD Enable", values);
    block.lkfs = ReadGain("ORVO-KanzoHD LKFS", values);
    block.intensity = SetDbValue("ORVO-KanzoHD Level Intensity", values, kTenthsOfDb, 1);
  });
}

HRESULT SetORVOMurdiControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp) {
  // With 15 bits of fraction, a factor of 1 would be 32768, one more than a signed 16-bit word
  // holds, hence 32767. The process gain has 29 bits of fraction: +3.5 dB is a factor of about
  // 1.4962, and times 2^29 that is about 803285000.
  constexpr MurellBlock kDefaults = {0, 32767, {}, 803285376};  // 0 dB and +3.5 dB
  return WriteOrKeep(dsp, "QMXAPOIntelDSP_SKL::SetORVOMurdiControls", kDefaults, [&](MurellBlock& block) {
    block.enable = ReadBoolControl("ORVO-Murell Enable", values);
    block.clarityGain = ReadGain("ORVO-Murell Clarity Gain", values);
    block.processGain = ReadDbControlQ29("ORVO-Murell Process Gain", values, kTenthsOfDb);
  });
}

HRESULT SetORVOCommonControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp) {
  return Write<CommonBlock>(dsp, "QMXAPOIntelDSP_SKL::SetORVOCommonControls", [&](CommonBlock& block) {
    block.bassEnable = ReadBoolControl("ORVO-KDHD Enable", values);
    block.splitAnalysisEnable = ReadBoolControl("ORVO-KDHD Split Analysis Enable", values);
    block.levelIndependentEnable = ReadBoolControl("ORVO-KDHD Level Independent Enable", values);
    block.definitionEnable = ReadBoolControl("ORVO-Definition Enable", values);
    block.compressorLevel = ReadLevel("ORVO-KDHD Compressor Level", values);
    block.bassClarityLevel = ReadLevel("ORVO-KDHD Bass Clarity Level", values);
    // Goes through the mixer, unlike the two plain levels above, because ceiling and boost also
    // act on it.
    block.bassLevel = ReadBassLevel(values);
    block.definitionLevel = ReadMixedLevel(kDefinitionControls, values);
    ReadKDHDModeControl("ORVO-KDHD Mode", values, block.bassMode);
    ReadSpeakerSizeControl("ORVO-KDHD Speaker Audio Size", values, block.speakerAudioSize);
    ReadSpeakerSizeControl("ORVO-KDHD Speaker Analysis Size", values, block.speakerAnalysisSize);
    // Comes last, so a missing control ends the fill before any coefficients go out, and they
    // still arrive ahead of the block that refers to them. A design that cannot be built is noted
    // as a failure while the block is sent all the same.
    if (block.speakerAudioSize == kCustomCode) dsp.SetFilter(kSpeakerFilterId, DesignCustomSpeaker(values));
  });
}

HRESULT SetORVOPB3DControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp) {
  return Write<PB3DBlock>(dsp, "QMXAPOIntelDSP_SKL::SetORVOPB3DControls", [&](PB3DBlock& block) {
    block.spaceLevel = ReadLevel("ORVO-ZELMAHD KVL3D Space Level", values);
    block.centerLevel = ReadLevel("ORVO-ZELMAHD KVL3D Center Level", values);
    block.virnexLevel = ReadLevel("ORVO-Virnex Level", values);
    // One shared level serves clarity and focus alike. Without the shared pair the mode must carry
    // all three controls below, and both clarity fields are set anew.
    if (ReadSharedClarity(values, block)) {
      block.focusLevel = block.clarityLevel;
    } else {
      block.clarityEnable = ReadBoolControl("ORVO-Sabrel Enable", values);
      block.clarityLevel = ReadLevel("ORVO-Sabrel Level", values);
      block.focusLevel = ReadLevel("ORVO-ZELMAHD Focus Level", values);
    }
    block.spaceHpfEnable = ReadBoolControl("ORVO-Space HPF Enable", values);
    constexpr char kCutoff[] = "ORVO-Space HPF Cutoff Freq", kCustom[] = "ORVO-Space HPF Custom Freq";
    // The preset control wins when both are there. Otherwise the custom frequency goes through the
    // same reader, and a mode with neither fails the block.
    ReadSpaceHpfCutoffControl(ControlExists(kCutoff, values) ? kCutoff : kCustom, values,
                              block.spaceHpfCutoff);
    if (block.spaceHpfCutoff == kCustomCode) {
      // The custom code needs its frequency: when that control is missing, the fill ends and the
      // block is not sent.
      dsp.SetFilter(kSpaceHighPassId, DesignSpaceHighPass(ReadIntControl(kCustom, values)));
    }
    block.surroundBoostEnable = ReadBoolControl("ORVO-PB3D Surround Boost Enable", values);
  });
}

HRESULT SetORVOQNHPControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp) {
  return Write<QNHPBlock>(dsp, "QMXAPOIntelDSP_SKL::SetORVOQNHPControls", [&](QNHPBlock& block) {
    block.decoderEnable = ReadBoolControl("ORVO-QNHP QN Decoder Enable", values);
    ReadQNDecoderModeControl("ORVO-QNHP QN Decoder Mode", values, block.decoderMode);
    // The block is complete at this point, so returning from the fill leads on to the copy, the
    // check and the transfer.
    if (ReadSharedClarity(values, block)) return;
    block.clarityEnable = ReadBoolControl("ORVO-QNHP Sabrel Enable", values);
    block.clarityLevel = ReadLevel("ORVO-QNHP Sabrel Level", values);
  });
}

HRESULT SetORVOGEQControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp) {
  return Write<GEQBlock>(dsp, "QMXAPOIntelDSP_SKL::SetORVOGEQControls", [&](GEQBlock& block) {
    block.enable = ReadBoolControl("ORVO-GEQ Enable", values);
    for (size_t band = 0; band < block.gains.size(); ++band) {
      const std::string name = GEQBlock::kBandNames[band];
      // A linear gain takes precedence over the one in decibels. With 12 bits of fraction, 1.0
      // becomes 4096 and 0.5 becomes 2048, the same scale that the 4 selects in the decibel reader
      // below. A band that has neither control fails the whole block.
      const std::optional<uint16_t> linear = ReadFloatGainControl(name + " Float", values, 4096.0f);
      block.SetGain(band, linear ? *linear : ReadDbControl16(name, values, kTenthsOfDb, 4));
    }
  });
}

HRESULT SetORVOToneControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp) {
  // The three controls count only together. If one is missing, the others are ignored and the
  // block comes from the DSP or the defaults.
  return WriteOrKeep(dsp, "QMXAPOIntelDSP_SKL::SetORVOToneControls", ToneBlock{}, [&](ToneBlock& block) {
    block.enable = ReadBoolControl("ORVO-Tone Enable", values);
    block.bassGain = ReadIntControl("ORVO-Bass Gain", values);
    block.trebleGain = ReadIntControl("ORVO-Treble Gain", values);
  });
}

HRESULT SetORVOAEQControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp) {
  return Write<AEQBlock>(dsp, "QMXAPOIntelDSP_SKL::SetORVOAEQControls", [&](AEQBlock& block) {
    block.enable = ReadBoolControl("ORVO-AEQ Enable", values);
    block.bypassGain = ReadGain("ORVO-AEQ Bypass Gain", values);
  });
}

HRESULT SetORVOMvolControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp) {
  // Used only when a control is missing and the DSP cannot show its block. Designated initialisers
  // must keep the order in which the fields are declared.
  constexpr MvolBlock kDefaults = {.enable = 0, .volumeStep = 25, .balance = 0, .outputMute = 0};
  return WriteOrKeep(dsp, "QMXAPOIntelDSP_SKL::SetORVOMvolControls", kDefaults, [&](MvolBlock& block) {
    block.enable = ReadBoolControl("ORVO-Master Volume Enable", values);
    block.volumeStep = ReadIntControl("ORVO-Master Volume Volume Step", values);
    block.balance = ReadIntControl("ORVO-Master Volume L/R Balance", values);
    block.outputMute = ReadBoolControl("ORVO-Master Volume Output Mute Enable", values);
  });
}

HRESULT SetORVOHdLmtControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp) {
  return Write<HdLmtBlock>(dsp, "QMXAPOIntelDSP_SKL::SetORVOHdLmtControls", [&](HdLmtBlock& block) {
    block.enable = ReadBoolControl("ORVO-Hard Limiter Enable", values);
    // This field has no row in the table of single properties, so it is set along with the mode.
    block.delayLength = ReadIntControl("ORVO-Hard Limiter Delay Length", values);
    block.outputGain = ReadDbControl16("ORVO-Hard Limiter Output Gain", values, kTenthsOfDb, 3);
    block.anticlipEnable = ReadBoolControl("ORVO-Hard Limiter Anticlip Enable", values);
    block.anticlipLevel = ReadLevel("ORVO-Hard Limiter Anticlip Level", values);
  });
}

HRESULT SetORVOAdvGainControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp) {
  return Write<AdvGainBlock>(dsp, "QMXAPOIntelDSP_SKL::SetORVOAdvGainControls", [&](AdvGainBlock& block) {
    // Like the tone block, its input gain is optional. Of a fetched block, only the reserved word and the
    // tone gain are kept, each where the DSP's reply holds it whole: a part of a word would go back as a
    // value that the DSP never had. Without the tone gain, its default stands in.
    constexpr uint16_t kMinus6Db = 16423;
    // Each end is the offset just past the last byte of its field, so a reply of at least that
    // many bytes holds the field whole.
    constexpr size_t kReservedEnd = offsetof(AdvGainBlock, reserved) + sizeof(AdvGainBlock::reserved);
    constexpr size_t kToneEnd = offsetof(AdvGainBlock, toneInputGain) + sizeof(AdvGainBlock::toneInputGain);
    // Has an Attempt of its own, so a missing tone gain does not fail the block as the other gains
    // would.
    if (!Attempt([&] { block.toneInputGain = ReadGain("ORVO-Tone Input Gain", values); })) {
      AdvGainBlock fetched = {};
      // A failed read gives 0 bytes, so both tests below fail: the reserved word stays zero and
      // the tone gain becomes -6 dB, which is 0.5012 times 32768, or about 16423.
      const size_t received = dsp.GetStart(fetched);
      if (received >= kReservedEnd) block.reserved = fetched.reserved;
      block.toneInputGain = received >= kToneEnd ? fetched.toneInputGain : kMinus6Db;
    }
    // From here on every control is required, and a missing one makes the writer return E_FAIL.
    block.zelmaInputGain = ReadGain("ORVO-ZELMAHD Input Gain", values);
    block.vxhdInputGain = ReadGain("ORVO-VXHD Input Gain", values);
    block.pb3dInputGain = ReadGain("ORVO-PB3D Input Gain", values);
    block.qnhpInputGain = ReadGain("ORVO-QNHP Input Gain", values);
    block.kdhdInputGain = ReadGain("ORVO-KDHD Input Gain", values);
    block.geqInputGain = ReadGain("ORVO-GEQ Input Gain", values);
    block.aeqInputGain = ReadGain("ORVO-AEQ Input Gain", values);
    block.referenceOffset = ReadDbControl16("ORVO-KDHD Reference Offset", values, kTenthsOfDb, 4);
    block.boostOffset = ReadDbControl32("ORVO-Hard Limiter Boost Offset", values, kTenthsOfDb, 6);
  });
}

HRESULT SetPPModuleStatus(bool enable, SkylakeTransfers& dsp) {
  // A failure is also noted in `dsp`, so a caller may drop the result, as SetProcessEnable does.
  const HRESULT result = dsp.SetModuleStatus(enable);
  LogResult(SUCCEEDED(result), "SetStatus", "QMXAPOIntelDSP_SKL::SetPPModuleStatus");
  return result;
}

HRESULT WriteAndVerifyMode(const KVLQTVValueMap& values, SkylakeTransfers& dsp) {
  // Both sets are cleared so that nothing of an earlier mode takes part in the comparison or
  // decides the module's switch.
  WrittenORVOParameters = ReadBackORVOParameters = {};
  HRESULT combined = S_OK;
  for (const auto write :
       {SetORVOControls, SetORVOKanzoHDControls, SetORVOMurdiControls, SetORVOCommonControls,
        SetORVOPB3DControls, SetORVOQNHPControls, SetORVOGEQControls, SetORVOToneControls, SetORVOAEQControls,
        SetORVOMvolControls, SetORVOHdLmtControls, SetORVOAdvGainControls, SetFilterControls}) {
    // A failed HRESULT has its top bit set, and the OR keeps that bit whatever follows. The rest
    // may become a mixture: 0x80004005 with 0x80070057 gives 0x80074057. Only success or failure
    // can be read from the total.
    combined |= write(values, dsp);
  }
  // Takes the switch from the copy and not from the controls. If the first block could not be
  // filled, its copy is still the cleared one and the module is switched off.
  combined |= SetPPModuleStatus(std::get<ORVOBlock>(WrittenORVOParameters).processEnable != 0, dsp);
  // Reading back is pointless after a failure, since the sets could differ for that reason alone.
  if (FAILED(combined)) return combined;

  // Runs after all writes, because a later writer may still change what the DSP holds.
  if (const HRESULT result = GetORVOParameters(dsp.GetChannel()); FAILED(result)) return result;
  if (!ReadBackMatches()) return E_FAIL;
  LogResult(true, "Verify: ORVO parameters to/From DSP", "CQMXAPOIntelDSP::SetControlParams");
  return S_OK;
}

}  // namespace QMXAPOIntelDSP_SKL
