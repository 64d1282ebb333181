/*
 * Reads and writes single properties of the DSP by name. PutProperty tries the suite's levels,
 * then the property table, then the suite's switches; the first match handles the value, and a
 * name that none of them knows is ignored. A field inside a block is changed by reading the block,
 * replacing the field and writing the block back, so the other fields keep what the DSP holds.
 * Values that go into blocks are also recorded among the object's controls; stand-alone parameters
 * are not. GetProperty answers for a short list of names straight from the DSP.
 */
#include "offload/intel/broadwell/BroadwellProperties.h"

#include <cstring>

#include "offload/intel/Coefficients.h"
#include "offload/intel/EnumReaders.h"
#include "offload/intel/broadwell/SuiteOffsets.h"

using namespace QMXAPOIntelDSP_Utils;

namespace QMXAPOIntelDSP_BRW {
namespace {

struct Request {
  void Record(const std::string& controlName) const { AddNamedValue(controls, value.ToControl(controlName)); }

  BroadwellTransfers& dsp;
  KVLQTVValueList& controls;
  const std::string& name;       // as the client gave it
  const std::string& plainName;  // without "MFX:" or "EFX:"
  const PropertyValue& value;
};

// Throws when the read is not accepted, so that the initial zeros are not written back as
// settings.
template <class Block>
Block Fetch(BroadwellTransfers& dsp) {
  Block block = {};
  if (!dsp.Get(block).Accepted()) throw HResultError{E_FAIL};
  return block;
}

// The word's width must be that of the field at the offset. At offset 52, a 16-bit word replaces
// bassLevel and leaves reserved3 alone.
template <class Word>
void PutSuiteWord(BroadwellTransfers& dsp, int32_t offset, Word word) {
  auto block = Fetch<BrwSuiteBlock>(dsp);
  std::memcpy(WritableBytesOf(block).subspan(offset, sizeof(word)).data(), &word, sizeof(word));
  dsp.Set(block);
}

template <BrwParameter id, auto encode>
void PutParameter(const Request& request) {
  // The encoded value is a temporary that lives until the end of this statement. Its type sets the
  // size sent: 4 bytes from AsBool, 2 from AsGain16.
  request.dsp.Set(id, BytesOf(encode(request.value)));
}

// A value is recorded under the name as given before its block is read, or under its plain name once the
// block has been read.
enum class Recorded { BeforeRead, AfterRead };

template <auto field, auto encode, Recorded recorded>
void PutField(const Request& request) {
  // Recorded this early, the control keeps the new value even if the read throws; with AfterRead,
  // a failed read leaves the controls as they were.
  if (recorded == Recorded::BeforeRead) request.Record(request.name);
  auto block = Fetch<BlockOf<field>>(request.dsp);
  if (recorded == Recorded::AfterRead) request.Record(request.plainName);
  block.*field = encode(request.value);
  request.dsp.Set(block);
}

template <uint32_t BrwSuiteBlock::*field, EnumReader read>
void PutChoice(const Request& request) {
  // The block comes first so that a reader that leaves its output alone for an unknown text keeps
  // the DSP's current choice.
  auto block = Fetch<BrwSuiteBlock>(request.dsp);
  // Must precede the reader, which looks the text up among the controls by this name.
  request.Record(request.name);
  read(request.name, request.controls.GetValues(), block.*field);
  request.dsp.Set(block);
}

// Unlike a mode's control, the property takes no index.
void ReadChannelConfigName(const std::string& name, const KVLQTVValueMap& values, uint32_t& out) {
  LookupChannelConfig(GetControlString(name, values), out);
}

// A percentage as Q1.31: 50 becomes 1073741824, and 100 saturates at 2147483647.
uint32_t AsIntensity(const PropertyValue& value) { return ToFixed32(PercentToGain(value.Number()), 1); }

void PutBoostGain(const Request& request) {
  // The sign is dropped, so -60 and 60 both mean 6 dB. The clamp is there because the absolute
  // value of INT32_MIN does not fit in 32 bits.
  const int32_t boost = std::abs(std::max(request.value.Number(), -INT32_MAX));
  auto block = Fetch<BrwLimiterBlock>(request.dsp);
  block.boostGain = DbToFixed32(boost, kTenthsOfDb, 6);
  request.dsp.Set(block);
  AddNamedValue(request.controls, {request.plainName, boost});
}

void PutSpaceHpfFrequency(const Request& request) {
  request.Record(request.name);
  auto block = Fetch<BrwSuiteBlock>(request.dsp);
  block.spaceHpfCutoff = kCustomCode;
  // BuildSpaceHighPass reads the frequency under this name, not under the property's own.
  request.Record("ORVO-Space HPF Custom Freq Value");
  // The coefficients go out before the block whose cut-off code makes the DSP use them.
  request.dsp.SetFilter(BrwParameter::SpaceHpfCoefficients, DesignSpaceHighPass(request.value.Number()));
  request.dsp.Set(block);
}

struct Property {
  std::string_view name;
  VARTYPE type;
  void (*put)(const Request&);
  bool aliased = false;  // also answers to "MFX:" and "EFX:" before its name
};

constexpr bool kAliased = true;
using enum Recorded;
using Limiter = BrwLimiterBlock;
using Leveler = BrwLevelerBlock;
using Suite = BrwSuiteBlock;

constexpr Property kProperties[] = {
    {"ORVO-AEQ Enable", VT_I4, PutParameter<BrwParameter::AeqEnable, AsBool>},
    {"ORVO-HPF Enable", VT_I4, PutParameter<BrwParameter::HpfEnable, AsBool>, kAliased},
    {"ORVO-VXHD Input Gain", VT_I4, PutParameter<BrwParameter::VXHDInputGain, AsGain16<1>>},
    {"ORVO-VXHD Output Gain", VT_I4, PutParameter<BrwParameter::VXHDOutputGain, AsGain16<1>>},
    {"ORVO-Bypass Gain", VT_I4, PutParameter<BrwParameter::BypassGain, AsGain16<1>>},
    {"ORVO-Headroom Gain", VT_I4, PutParameter<BrwParameter::HeadroomGain, AsGain16<1>>, kAliased},

    {"ORVO-Hard Limiter Delay Len", VT_I4, PutField<&Limiter::delayLength, AsInt, BeforeRead>},
    {"ORVO-Hard Limiter Boost Gain", VT_I4, PutBoostGain, kAliased},
    {"ORVO-Hard Limiter Output Gain", VT_I4, PutField<&Limiter::outputGain, AsGain16<3>, AfterRead>,
     kAliased},
    {"ORVO-Hard Limiter Enable", VT_I4, PutField<&Limiter::enable, AsBool, AfterRead>, kAliased},

    {"ORVO-KDHD Speaker Analysis Size", VT_BSTR,
     PutChoice<&Suite::speakerAnalysisSize, ReadSpeakerSizeControl>},
    {"ORVO-KDHD Speaker Audio Size", VT_BSTR, PutChoice<&Suite::speakerAudioSize, ReadSpeakerSizeControl>},
    {"ORVO-VXHD Input Mode", VT_BSTR, PutChoice<&Suite::inputMode, ReadChannelConfigName>},
    {"ORVO-KDHD Mode", VT_BSTR, PutChoice<&Suite::bassMode, ReadKDHDModeControl>},
    {"ORVO-Space HPF Custom Freq", VT_I4, PutSpaceHpfFrequency},
    {"ORVO-ZELMAHDX KVL3D Mode", VT_BSTR, PutChoice<&Suite::kvl3dMode, ReadKVL3DModeControl>},

    {"ORVO-KanzoHD Level Intensity", VT_I4, PutField<&Leveler::intensity, AsIntensity, BeforeRead>},
    {"ORVO-KanzoHD LKFS", VT_I4, PutField<&Leveler::lkfs, AsGain16<1>, BeforeRead>},
    {"ORVO-KanzoHD Enable", VT_I4, PutField<&Leveler::enable, AsBool, BeforeRead>, kAliased},
};

template <BrwParameter id>
BrwReply GetSwitch(BroadwellTransfers& dsp, LONG& value) {
  uint32_t word = 0;
  const BrwReply reply = dsp.Get(id, word);
  value = word != 0;
  return reply;
}

// A switch comes back as 0 or 1; a level as its signed Q1.15 word, not as a percentage.
template <auto field>
BrwReply GetSuiteField(BroadwellTransfers& dsp, LONG& value) {
  BrwSuiteBlock block = {};
  const BrwReply reply = dsp.Get(block);
  // The field's width tells a level from a switch: a level of 50 percent reads as 16384, and the
  // word 0xFFFF as -1.
  value = sizeof(block.*field) == sizeof(int16_t) ? static_cast<int16_t>(block.*field) : block.*field != 0;
  return reply;
}

constexpr std::pair<std::wstring_view, BrwReply (*)(BroadwellTransfers&, LONG&)> kReadableProperties[] = {
    {L"ORVO-AEQ Enable", GetSwitch<BrwParameter::AeqEnable>},
    {L"ORVO-Process Enable", GetSwitch<BrwParameter::ProcessEnable>},
    {L"ORVO-KDHD Enable", GetSuiteField<&Suite::bassEnable>},
    {L"ORVO-KDHD Level", GetSuiteField<&Suite::bassLevel>},
    {L"ORVO-SBR Level", GetSuiteField<&Suite::clarityLevel>},
    {L"ORVO-Definition Level", GetSuiteField<&Suite::definitionLevel>},
};

}  // namespace

// The name must match exactly, with no "MFX:" or "EFX:" form. A read that was not delivered gives
// E_NOTIMPL, like an unknown name; one that was delivered but failed gives E_FAIL. The output is
// written on success alone.
HRESULT GetProperty(BroadwellTransfers& dsp, std::wstring_view name, VARIANT& out) {
  for (const auto& [known, get] : kReadableProperties) {
    if (known != name) continue;
    LONG value = 0;
    const BrwReply reply = get(dsp, value);
    if (!reply.delivered) break;
    if (reply.Failed()) return E_FAIL;
    SetNumber(out, value);
    return S_OK;
  }
  return E_NOTIMPL;
}

void PutProperty(BroadwellTransfers& dsp, KVLQTVValueList& controls, const wchar_t* wideName,
                 const PropertyValue& value) {
  const UniqueBstr key = MakeBstr(wideName);
  const std::string name = ToNarrowString(wideName);
  const bool isAlias = name.starts_with("MFX:") || name.starts_with("EFX:");
  const std::string plainName = isAlias ? name.substr(name.find(':') + 1) : name;
  const Request request = {dsp, controls, name, plainName, value};

  if (const int32_t offset = FindLevelOffset(key.get()); offset >= 0) {
    // Encoding first lets a value of the wrong type throw before it is recorded. No exact type is
    // required here, so VT_I8 passes as well as VT_I4.
    const uint16_t level = AsLevel(value);
    request.Record(name);
    return PutSuiteWord(dsp, offset, level);
  }
  for (const Property& property : kProperties) {
    // "MFX:ORVO-HPF Enable" finds its row by the plain name, while "MFX:ORVO-AEQ Enable" is passed
    // over because that row is not aliased.
    if (property.name != plainName || (isAlias && !property.aliased)) continue;
    value.Require(property.type);
    return property.put(request);
  }
  if (const int32_t offset = FindEnableOffset(key.get()); offset >= 0) {
    value.Require(VT_I4);
    // The short spelling is recorded under the "ORVO-" name.
    request.Record(name == "VXHD Enable" ? "ORVO-VXHD Enable" : name);
    PutSuiteWord(dsp, offset, AsBool(value));
  }
}

}  // namespace QMXAPOIntelDSP_BRW
