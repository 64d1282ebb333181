#include "offload/intel/broadwell/BroadwellWriters.h"

#include "offload/intel/EnumReaders.h"
#include "offload/intel/broadwell/BroadwellFilters.h"

using namespace QMXAPOIntelDSP_Utils;

namespace QMXAPOIntelDSP_BRW {
namespace {

// A block or the high-pass that the driver did not take with status 0 stops the writer.
void RequireAccepted(BrwReply reply, const char* context, const char* message) {
  if (!reply.Accepted()) throw IntelException(context, message);
}

// The fields of the suite block that a mode may leave to the DSP.
void ReadOptionalSuiteFields(const KVLQTVValueMap& values, BrwSuiteBlock& block) {
  block.vxhdEnable = ReadBoolControl("ORVO-VXHD Enable", values);
  ReadInputModeControl("ORVO-VXHD Input Mode", values, block.inputMode);
  block.focusEnable = ReadBoolControl("ORVO-ZELMAHDX Focus Enable", values);
  block.focusLevel = ReadLevel("ORVO-ZELMAHDX Focus Level", values);
  block.highBitRateEnable = ReadBoolControl("ORVO-ZELMAHDX High Bit Rate Enable", values);
  block.headphoneEnable = ReadBoolControl("ORVO-ZELMAHDX Headphone Enable", values);
  block.surroundEnable = ReadBoolControl("ORVO-Surround Enable", values);
  block.surroundLevel = ReadLevel("ORVO-Surround Level", values);
  ReadSpeakerSizeControl("ORVO-KDHD Speaker Audio Size", values, block.speakerAudioSize);
  ReadSpeakerSizeControl("ORVO-KDHD Speaker Analysis Size", values, block.speakerAnalysisSize);
  if ((block.speakerAudioSize == kCustomCode) != (block.speakerAnalysisSize == kCustomCode)) {
    throw IntelException("VXHD", "Both analysis and audio speaker sizes must both be custom or not custom.");
  }
}

void ReadRequiredSuiteFields(const KVLQTVValueMap& values, BrwSuiteBlock& block) {
  block.clarityEnable = ReadBoolControl("ORVO-SBR Enable", values);
  block.clarityLevel = ReadLevel("ORVO-SBR Level", values);
  block.spaceLevel = ReadLevel("ORVO-ZELMAHDX KVL3D Space Level", values);
  block.centerLevel = ReadLevel("ORVO-ZELMAHDX KVL3D Center Level", values);
  ReadKVL3DModeControl("ORVO-ZELMAHDX KVL3D Mode", values, block.kvl3dMode);
  block.bassEnable = ReadBoolControl("ORVO-KDHD Enable", values);
  block.bassLevel = ReadLevel("ORVO-KDHD Level", values);
  block.splitAnalysisEnable = ReadBoolControl("ORVO-KDHD Split Analysis Enable", values);
  ReadKDHDModeControl("ORVO-KDHD Mode", values, block.bassMode);
  block.bassClarityLevel = ReadLevel("ORVO-KDHD Bass Clarity Level", values);
  block.definitionEnable = ReadBoolControl("ORVO-Definition Enable", values);
  block.definitionLevel = ReadLevel("ORVO-Definition Level", values);
}

}  // namespace

void SetGlobalControls(const KVLQTVValueMap& values, BroadwellTransfers& dsp) {
  // Only a call that did not go through stops this writer; a failing status is left to the call's record.
  const auto send = [&](BrwParameter id, auto word) {
    if (!dsp.Set(id, BytesOf(word)).delivered) {
      throw IntelException("Global", "Settings of parameters in driver failed.");
    }
  };
  send(BrwParameter::ProcessEnable, ReadBoolControl("ORVO-Process Enable", values));
  send(BrwParameter::VXHDInputGain, ReadGain("ORVO-VXHD Input Gain", values));
  send(BrwParameter::VXHDOutputGain, ReadGain("ORVO-VXHD Output Gain", values));
  send(BrwParameter::BypassGain, ReadGain("ORVO-Bypass Gain", values));
  send(BrwParameter::HeadroomGain, ReadGain("ORVO-Headroom Gain", values));
  uint32_t hpfEnable = 0;
  if (!Attempt([&] { hpfEnable = ReadBoolControl("ORVO-HPF Enable", values); })) {
    hpfEnable = ReadBoolControl("MFX:ORVO-HPF Enable", values);
  }
  send(BrwParameter::HpfEnable, hpfEnable);
  send(BrwParameter::AeqEnable, ReadBoolControl("ORVO-AEQ Enable", values));
}

void SetKanzoControls(const KVLQTVValueMap& values, BroadwellTransfers& dsp) {
  BrwLevelerBlock block = {};
  block.enable = ReadBoolControl("ORVO-KanzoHD Enable", values);
  block.intensity = SetDbValue("ORVO-KanzoHD Level Intensity", values, kTenthsOfDb, 1);
  block.lkfs = ReadGain("ORVO-KanzoHD LKFS", values);
  RequireAccepted(dsp.Set(block), "Kanzo", "Setting of Kanzo controls failed.");
}

void SetVXHDControls(const KVLQTVValueMap& values, BroadwellTransfers& dsp) {
  constexpr char kFailure[] = "Setting of VXHD controls failed.";
  BrwSuiteBlock block = {};
  const bool complete = Attempt([&] {
    ReadOptionalSuiteFields(values, block);
    if (block.speakerAudioSize == kCustomCode) {
      dsp.SetFilter(BrwParameter::SpeakerFilter, BuildSpeakerFilter(values));
    }
  });
  if (!complete) RequireAccepted(dsp.Get(block), "VXHD", kFailure);

  block.spaceHpfEnable = ReadBoolControl("ORVO-Space HPF Enable", values);
  ReadSpaceHpfCutoffControl("ORVO-Space HPF Custom Freq", values, block.spaceHpfCutoff);
  if (block.spaceHpfCutoff == kCustomCode) {
    dsp.SetFilter(BrwParameter::SpaceHpfCoefficients, BuildSpaceHighPass(values));
  }
  ReadRequiredSuiteFields(values, block);
  RequireAccepted(dsp.Set(block), "VXHD", kFailure);
}

void SetHardLimiterControls(const KVLQTVValueMap& values, BroadwellTransfers& dsp) {
  const auto readBoost = [&] {
    return ReadDbControl32("ORVO-Hard Limiter Boost Gain", values, kTenthsOfDb, 6);
  };
  BrwLimiterBlock block = {};
  // A mode without a delay leaves the DSP its own.
  const bool complete = Attempt([&] {
    block.boostGain = readBoost();
    block.delayLength = ReadIntControl("ORVO-Hard Limiter Delay Len", values);
  });
  if (!complete) RequireAccepted(dsp.Get(block), "Hard Limiter", "Getting of Hard Limiter controls failed.");

  block.boostGain = readBoost();
  block.enable = ReadBoolControl("ORVO-Hard Limiter Enable", values);
  block.outputGain = ReadDbControl16("ORVO-Hard Limiter Output Gain", values, kTenthsOfDb, 3);
  RequireAccepted(dsp.Set(block), "Hard Limiter",
                  "Error: Setting of Hard Limiter Controls failed. Verify values in XML.");
}

void SetHpfCoefficients(const KVLQTVValueMap& values, BroadwellTransfers& dsp) {
  const std::optional<BrwHpfPayload> payload = BuildHpfPayload(values);
  if (!payload) return dsp.NoteFailure();
  RequireAccepted(dsp.Set(BrwParameter::HpfCoefficients, std::as_bytes(std::span(*payload))), "HPF",
                  "Unable to set HPF coefficients.");
}

void SetPeqCoefficients(const KVLQTVValueMap& values, BroadwellTransfers& dsp, PeqChannels channels) {
  if (channels == PeqChannels::Left || channels == PeqChannels::Both) {
    dsp.SetFilter(BrwParameter::PeqLeft, BuildChannelPeqBlob(values, "Left"));
  }
  if (channels == PeqChannels::Right || channels == PeqChannels::Both) {
    dsp.SetFilter(BrwParameter::PeqRight, BuildChannelPeqBlob(values, "Right"));
  }
}

void SetFilterControls(const KVLQTVValueMap& values, BroadwellTransfers& dsp) {
  Attempt([&] { SetHpfCoefficients(values, dsp); });
  Attempt([&] { SetPeqCoefficients(values, dsp, PeqChannels::Both); });
}

}  // namespace QMXAPOIntelDSP_BRW
