/*
 * Changes one setting of the DSP at a time by reading the block that holds it, altering the field
 * and writing the block back. PutProperty finds the name in a constant table and hands a Request
 * to that row's handler, and every handler reaches its block through Modify. Settings that depend
 * on several controls are worked out from the caller's control list, where their handlers first
 * record the new value, so what was put earlier shapes the result of later calls. SetProcessEnable
 * and SetGEQBandGain take the same path without a name.
 */
#include "offload/intel/skylake/SkylakeProperties.h"

#include "offload/intel/Coefficients.h"
#include "offload/intel/EnumReaders.h"
#include "offload/intel/ResultLog.h"
#include "offload/intel/skylake/BlockValidators.h"
#include "offload/intel/skylake/MixedLevels.h"
#include "offload/intel/skylake/SkylakeWriters.h"

using namespace QMXAPOIntelDSP_Utils;

namespace QMXAPOIntelDSP_SKL {
namespace {

// Holds references only, so it must not outlive the PutProperty call that builds it. Its const
// methods still change the caller's list, because const covers the reference and not the list
// behind it.
struct Request {
  const KVLQTVValueMap& Values() const { return controls.GetValues(); }
  void Record() const { AddNamedValue(controls, value.ToControl(name)); }
  // Takes the value as a number, so a text is refused before the list changes.
  void RecordNumber() const { AddNamedValue(controls, {name, value.Number()}); }

  SkylakeTransfers& dsp;
  KVLQTVValueList& controls;
  const std::string& name;
  const PropertyValue& value;
};

// What a property answers when its block cannot be read: E_ABORT, or the failure of the read. Every row of
// the table names one.
enum class Unreadable { Abort, ReadResult };
using enum Unreadable;

// Nothing is written unless the read gave the whole block, and a throw from `change` or from the
// check also leaves the DSP's block as it was. What `change` did on the way, such as recording a
// control or sending a filter, stays done.
template <class Block, class Change>
HRESULT Modify(SkylakeTransfers& dsp, Unreadable unreadable, Change change) {
  Block block = {};
  if (const HRESULT result = dsp.GetWhole(block); FAILED(result))
    return unreadable == Abort ? E_ABORT : result;
  change(block);
  // These two are checked only when a whole mode is written.
  if constexpr (!std::is_same_v<Block, ORVOBlock> && !std::is_same_v<Block, MurellBlock>) Validate(block);
  // Set notes a failed write for the call. A failed read is only returned, so a handler that drops
  // the result of Modify has to pass it through Noted itself.
  return dsp.Set(block);
}

template <auto field, auto encode, Unreadable unreadable>
HRESULT PutField(const Request& request) {
  // Encoded ahead of Modify, so a value that the encoder refuses ends the call before any
  // transfer. The value is not recorded in the control list.
  const auto word = encode(request.value);
  return Modify<BlockOf<field>>(request.dsp, unreadable, [&](auto& block) { block.*field = word; });
}

// A text or a number. With `sendFilter`, the custom code has coefficients go ahead of the block.
template <auto field, EnumReader read, Unreadable unreadable, void (*sendFilter)(const Request&) = nullptr>
HRESULT PutChoice(const Request& request) {
  // The recording is part of the change, so a block that cannot be read leaves the control list as
  // it was.
  return Modify<BlockOf<field>>(request.dsp, unreadable, [&](auto& block) {
    // Must come before the reader, which finds the value by name in the control list and not in
    // the request.
    request.Record();
    read(request.name, request.Values(), block.*field);
    // The test is compiled only for rows that name a filter function.
    if constexpr (sendFilter != nullptr) {
      if (block.*field == kCustomCode) sendFilter(request);
    }
  });
}

HRESULT PutProcessEnable(const Request& request) {
  return SetProcessEnable(request.value.Flag(), request.dsp);
}

HRESULT PutIntensity(const Request& request) {
  // Converted before the read, so a value of the wrong type costs no transfer.
  const int32_t intensity = request.value.Number();
  return Modify<KanzoHDBlock>(request.dsp, Abort, [&](KanzoHDBlock& block) {
    AddNamedValue(request.controls, {request.name, intensity});
    // Looks up the control recorded just above, with the same call that the mode writer makes, so
    // both ways give the same word for the same intensity.
    block.intensity = SetDbValue(request.name, request.Values(), kTenthsOfDb, 1);
  });
}

// The design needs both custom sizes. As long as one is missing nothing is sent here and the block
// goes out with the custom code alone; PutCustomSpeakerSize sends the coefficients once a size
// arrives.
void SendSpeakerFilter(const Request& request) {
  if (ControlExists(kCustomAudioSize, request.Values()) &&
      ControlExists(kCustomAnalysisSize, request.Values())) {
    request.dsp.SetFilter(kSpeakerFilterId, DesignCustomSpeaker(request.Values()));
  }
}

// One custom size stands for the other as long as that has not been set.
HRESULT PutCustomSpeakerSize(const Request& request) {
  // Recorded before any transfer, so the size is known to later calls even when this one fails.
  request.RecordNumber();
  // If only the audio size has been put, say 90, the analysis size falls back to request.name and
  // is 90 too. Once 120 is put for analysis, the pair is 90 and 120. The fallback is always
  // present, since it was recorded just above.
  const auto size = [&](const std::string& name) {
    return ReadIntControl(ControlExists(name, request.Values()) ? name : request.name, request.Values());
  };
  return Modify<CommonBlock>(request.dsp, Abort, [&](CommonBlock& block) {
    // One filter is designed from both sizes, so setting either one takes both fields to the
    // custom code.
    block.speakerAudioSize = block.speakerAnalysisSize = kCustomCode;
    request.dsp.SetFilter(kSpeakerFilterId,
                          DesignCustomSpeaker(size(kCustomAudioSize), size(kCustomAnalysisSize)));
  });
}

// Without a custom frequency there is nothing to design from, and the block goes out without new
// coefficients.
void SendSpaceHighPass(const Request& request) {
  if (const std::string hertz = "ORVO-Space HPF Custom Freq"; ControlExists(hertz, request.Values())) {
    request.dsp.SetFilter(kSpaceHighPassId, DesignSpaceHighPass(ReadIntControl(hertz, request.Values())));
  }
}

constexpr auto PutSpaceHpfCutoff =
    PutChoice<&PB3DBlock::spaceHpfCutoff, ReadSpaceHpfCutoffControl, Abort, SendSpaceHighPass>;

// Shares the handler of the cutoff. Record stores the frequency under its own name and the cutoff
// reader is given that name, so the frequency itself decides the code in the block. When that is
// the custom code, SendSpaceHighPass finds the frequency already recorded.
HRESULT PutSpaceHpfFrequency(const Request& request) {
  request.value.Number();  // refuses a text, before the block is read
  return PutSpaceHpfCutoff(request);
}

// Any of the four controls of the bass level, which is worked out as far as the others are known.
template <auto encode>
HRESULT PutBassControl(const Request& request) {
  // Stored as a number whatever the encoder gives, so a switch becomes 0 or 1. It is recorded even
  // if the block cannot be read, and the next put of a related control takes it into account.
  AddNamedValue(request.controls, {request.name, static_cast<long>(encode(request.value))});
  return Modify<CommonBlock>(request.dsp, Abort, [&](CommonBlock& block) {
    // Three cases: with a mixer, the level is mixed and then boosted; without one, a put of the
    // level itself is stored plainly; a ceiling or boost value without a mixer leaves the level
    // alone, and waits in the control list while the block goes back unchanged.
    if (std::optional<LevelMixer> mixer = MakeMixer(kBassControls, request.Values())) {
      // Checked here as well, since a boost can lift a negative level into the range.
      block.bassLevel = PackOutput(*mixer);
      // A throw here ends the call before the boost is applied and before anything is written.
      Validate(block);
      ApplyBassBoost(request.Values(), *mixer);
      // Replaces the unboosted level, which served only for the check. Modify checks this one
      // again before it is sent.
      block.bassLevel = PackOutput(*mixer);
    } else if (request.name == kBassControls.level) {
      block.bassLevel = AsLevel(request.value);
    }
  });
}

HRESULT PutDefinitionControl(const Request& request) {
  request.RecordNumber();
  return Modify<CommonBlock>(request.dsp, Abort, [&](CommonBlock& block) {
    // Needs the control recorded above, since level and ceiling are both read from the list.
    block.definitionLevel = ReadMixedLevel(kDefinitionControls, request.Values());
  });
}

// Dialog clarity lies in two blocks. The second is changed whatever came of the first.
HRESULT PutClarityEnable(const Request& request) {
  // Only the second result is returned, so Noted keeps a failed read of the first block from being
  // lost. A value of the wrong type throws here, and then neither block is touched.
  request.dsp.Noted(PutField<&PB3DBlock::clarityEnable, AsBool, Abort>(request));
  return PutField<&QNHPBlock::clarityEnable, AsBool, Abort>(request);
}

HRESULT PutClarityControl(const Request& request) {
  request.RecordNumber();
  // Worked out once and ahead of both transfers, so the two blocks get the same word, and a level
  // that cannot be worked out leaves both untouched.
  const uint16_t level = ReadMixedLevel(kClarityControls, request.Values());
  request.dsp.Noted(
      Modify<QNHPBlock>(request.dsp, Abort, [&](QNHPBlock& block) { block.clarityLevel = level; }));
  // The focus level follows the clarity level, as it does when a mode is written with the shared
  // controls. The rows for the single levels change one field each.
  return Modify<PB3DBlock>(request.dsp, Abort,
                           [&](PB3DBlock& block) { block.clarityLevel = block.focusLevel = level; });
}

// The bands never go to the default set, yet their transfers are the call's.
template <uint32_t band>
HRESULT PutGeqBand(const Request& request) {
  // Built from the call's own transfers, it uses the same channel and differs in the set that it
  // addresses.
  SkylakeTransfers normalSet(request.dsp, /*setDefault=*/false);
  return SetGEQBandGain(band, static_cast<int16_t>(request.value.Number()), normalSet);
}

struct Property {
  std::string_view name;
  HRESULT (*put)(const Request&);
};

// The search takes the first row whose name matches exactly, so a name must appear once. The
// number given to a gain encoder has to equal the one that the mode writer passes for the same
// field, such as 3 for the limiter's output gain, 4 for the reference offset and 6 for the boost
// offset. Otherwise a single put and a mode would store different words for the same gain.
constexpr Property kProperties[] = {
    {"ORVO-Process Enable", PutProcessEnable},
    {"ORVO-Headroom Gain", PutField<&ORVOBlock::headroomGain, AsGain16<1>, ReadResult>},
    {"ORVO-Bypass Gain", PutField<&ORVOBlock::bypassGain, AsGain16<1>, ReadResult>},
    {"ORVO-HPF Enable", PutField<&ORVOBlock::hpfEnable, AsBool, ReadResult>},
    {"ORVO-Main Tech", PutChoice<&ORVOBlock::mainTech, ReadMainTechControl, ReadResult>},

    {"ORVO-KanzoHD Enable", PutField<&KanzoHDBlock::enable, AsBool, Abort>},
    {"ORVO-KanzoHD LKFS", PutField<&KanzoHDBlock::lkfs, AsGain16<1>, Abort>},
    {"ORVO-KanzoHD Level Intensity", PutIntensity},

    {"ORVO-Murell Enable", PutField<&MurellBlock::enable, AsBool, ReadResult>},
    // The "X" is part of the name that clients use.
    {"XORVO-Murell Clarity Gain", PutField<&MurellBlock::clarityGain, AsGain16<1>, ReadResult>},
    {"ORVO-Murell Process Gain", PutField<&MurellBlock::processGain, AsGain32<3>, ReadResult>},

    {"ORVO-KDHD Enable", PutField<&CommonBlock::bassEnable, AsBool, ReadResult>},
    {"ORVO-KDHD Split Analysis Enable", PutField<&CommonBlock::splitAnalysisEnable, AsBool, ReadResult>},
    {"ORVO-KDHD Level Independent Enable",
     PutField<&CommonBlock::levelIndependentEnable, AsBool, ReadResult>},
    {"ORVO-Definition Enable", PutField<&CommonBlock::definitionEnable, AsBool, ReadResult>},
    {"ORVO-KDHD Compressor Level", PutField<&CommonBlock::compressorLevel, AsLevel, Abort>},
    {"ORVO-KDHD Bass Clarity Level", PutField<&CommonBlock::bassClarityLevel, AsLevel, Abort>},
    {"ORVO-KDHD Mode", PutChoice<&CommonBlock::bassMode, ReadKDHDModeControl, ReadResult>},
    {"ORVO-KDHD Speaker Audio Size",
     PutChoice<&CommonBlock::speakerAudioSize, ReadSpeakerSizeControl, Abort, SendSpeakerFilter>},
    {"ORVO-KDHD Speaker Analysis Size",
     PutChoice<&CommonBlock::speakerAnalysisSize, ReadSpeakerSizeControl, Abort, SendSpeakerFilter>},
    {kCustomAnalysisSize, PutCustomSpeakerSize},
    {kCustomAudioSize, PutCustomSpeakerSize},
    {kBassControls.level, PutBassControl<AsInt>},
    {kBassControls.ceiling, PutBassControl<AsInt>},
    {"ORVO-KDHD Boost Enable", PutBassControl<AsBool>},
    {"ORVO-KDHD Boost Split", PutBassControl<AsInt>},
    {kDefinitionControls.level, PutDefinitionControl},
    {kDefinitionControls.ceiling, PutDefinitionControl},

    {"ORVO-Sabrel Enable", PutField<&PB3DBlock::clarityEnable, AsBool, Abort>},
    {"ORVO-PB3D Surround Boost Enable", PutField<&PB3DBlock::surroundBoostEnable, AsBool, Abort>},
    {"ORVO-Space HPF Enable", PutField<&PB3DBlock::spaceHpfEnable, AsBool, Abort>},
    {"ORVO-Sabrel Level", PutField<&PB3DBlock::clarityLevel, AsLevel, Abort>},
    {"ORVO-ZELMAHD KVL3D Space Level", PutField<&PB3DBlock::spaceLevel, AsLevel, Abort>},
    {"ORVO-ZELMAHD KVL3D Center Level", PutField<&PB3DBlock::centerLevel, AsLevel, Abort>},
    {"ORVO-ZELMAHD Focus Level", PutField<&PB3DBlock::focusLevel, AsLevel, Abort>},
    {"ORVO-Virnex Level", PutField<&PB3DBlock::virnexLevel, AsLevel, Abort>},
    {"ORVO-Space HPF Cutoff Freq", PutSpaceHpfCutoff},
    {"ORVO-Space HPF Custom Freq", PutSpaceHpfFrequency},

    {"ORVO-QNHP QN Decoder Enable", PutField<&QNHPBlock::decoderEnable, AsBool, Abort>},
    {"ORVO-QNHP Sabrel Enable", PutField<&QNHPBlock::clarityEnable, AsBool, Abort>},
    {"ORVO-QNHP Sabrel Level", PutField<&QNHPBlock::clarityLevel, AsLevel, Abort>},
    {"ORVO-QNHP QN Decoder Mode", PutChoice<&QNHPBlock::decoderMode, ReadQNDecoderModeControl, Abort>},

    {"ORVO-Tone Enable", PutField<&ToneBlock::enable, AsBool, Abort>},
    {"ORVO-Bass Gain", PutField<&ToneBlock::bassGain, AsInt, Abort>},
    {"ORVO-Treble Gain", PutField<&ToneBlock::trebleGain, AsInt, Abort>},

    {"ORVO-Master Volume Enable", PutField<&MvolBlock::enable, AsBool, Abort>},
    {"ORVO-Master Volume Output Mute Enable", PutField<&MvolBlock::outputMute, AsBool, Abort>},
    {"ORVO-Master Volume Volume Step", PutField<&MvolBlock::volumeStep, AsInt, Abort>},
    {"ORVO-Master Volume L/R Balance", PutField<&MvolBlock::balance, AsInt, Abort>},

    {"ORVO-Hard Limiter Enable", PutField<&HdLmtBlock::enable, AsBool, Abort>},
    {"ORVO-Hard Limiter Anticlip Enable", PutField<&HdLmtBlock::anticlipEnable, AsBool, Abort>},
    {"ORVO-Hard Limiter Anticlip Level", PutField<&HdLmtBlock::anticlipLevel, AsLevel, Abort>},
    {"ORVO-Hard Limiter Output Gain", PutField<&HdLmtBlock::outputGain, AsGain16<3>, Abort>},

    {"ORVO-AEQ Enable", PutField<&AEQBlock::enable, AsBool, Abort>},
    {"ORVO-AEQ Bypass Gain", PutField<&AEQBlock::bypassGain, AsGain16<1>, Abort>},

    {"ORVO-SBR Enable", PutClarityEnable},
    {kClarityControls.level, PutClarityControl},
    {kClarityControls.ceiling, PutClarityControl},

    {"ORVO-GEQ Enable", PutField<&GEQBlock::enable, AsBool, Abort>},
    {GEQBlock::kBandNames[0], PutGeqBand<0>},
    {GEQBlock::kBandNames[1], PutGeqBand<1>},
    {GEQBlock::kBandNames[2], PutGeqBand<2>},
    {GEQBlock::kBandNames[3], PutGeqBand<3>},
    {GEQBlock::kBandNames[4], PutGeqBand<4>},

    {"ORVO-Hard Limiter Boost Offset", PutField<&AdvGainBlock::boostOffset, AsGain32<6>, Abort>},
    {"ORVO-ZELMAHD Input Gain", PutField<&AdvGainBlock::zelmaInputGain, AsGain16<1>, Abort>},
    {"ORVO-VXHD Input Gain", PutField<&AdvGainBlock::vxhdInputGain, AsGain16<1>, Abort>},
    {"ORVO-PB3D Input Gain", PutField<&AdvGainBlock::pb3dInputGain, AsGain16<1>, Abort>},
    {"ORVO-QNHP Input Gain", PutField<&AdvGainBlock::qnhpInputGain, AsGain16<1>, Abort>},
    {"ORVO-KDHD Input Gain", PutField<&AdvGainBlock::kdhdInputGain, AsGain16<1>, Abort>},
    {"ORVO-GEQ Input Gain", PutField<&AdvGainBlock::geqInputGain, AsGain16<1>, Abort>},
    {"ORVO-Tone Input Gain", PutField<&AdvGainBlock::toneInputGain, AsGain16<1>, Abort>},
    {"ORVO-AEQ Input Gain", PutField<&AdvGainBlock::aeqInputGain, AsGain16<1>, Abort>},
    {"ORVO-KDHD Reference Offset", PutField<&AdvGainBlock::referenceOffset, AsGain16<4>, Abort>},
};

}  // namespace

HRESULT GetProperty(QMXAPOIntelDriverInterface_SKL& channel, std::wstring_view name, int32_t setDefault,
                    VARIANT& out) {
  if (name != L"ORVO-Process Enable") return E_NOTIMPL;
  uint8_t moduleEnabled = 0;
  HRESULT result = channel.GetModuleStatus(moduleEnabled, static_cast<uint8_t>(setDefault));
  if (FAILED(result)) return result;
  ReportLine("OK: PP Module Status: ", EnabledText(moduleEnabled));

  ORVOBlock block = {};
  // Nothing goes back to the DSP here, so a short reply is accepted.
  result = SkylakeTransfers(channel, setDefault).Get(block);
  if (FAILED(result)) {
    ReportLine("Error: failed to get ORVO FW status.");
    return result;
  }
  ReportLine("OK: PP FW Status: ", EnabledText(block.processEnable));
  // Processing counts as on only when both switches are: module 1 and firmware 0 give 0. `out` is
  // left alone on every failure.
  SetNumber(out, moduleEnabled && block.processEnable);
  return result;
}

HRESULT PutProperty(SkylakeTransfers& dsp, KVLQTVValueList& controls, std::wstring_view wideName,
                    const PropertyValue& value) {
  // The table holds narrow names. The string must live until the handler returns, because the
  // request refers to it.
  const std::string name = ToNarrowString(wideName);
  const Property* property = std::ranges::find(kProperties, name, &Property::name);
  // An unknown name returns before anything is recorded or transferred.
  return property == std::end(kProperties) ? E_NOTIMPL : property->put({dsp, controls, name, value});
}

HRESULT SetProcessEnable(uint32_t enable, SkylakeTransfers& dsp) {
  const HRESULT result =
      Modify<ORVOBlock>(dsp, ReadResult, [&](ORVOBlock& block) { block.processEnable = enable; });
  // Any nonzero word switches the module on. A failure of the switch is noted for the call but not
  // returned.
  SetPPModuleStatus(enable != 0, dsp);
  return result;
}

HRESULT SetGEQBandGain(uint32_t band, int16_t gain, SkylakeTransfers& dsp) {
  // The 4 leaves 12 of the 16 bits for the fraction, so 0 stands for a factor of 1 and gives 4096,
  // and 60, which is +6 dB, gives about 8173. Unlike the put of a band by name, this keeps the set
  // that the caller's transfers address.
  return Modify<GEQBlock>(dsp, ReadResult,
                          [&](GEQBlock& block) { block.SetGain(band, DbToFixed16(gain, kTenthsOfDb, 4)); });
}

}  // namespace QMXAPOIntelDSP_SKL
