#include "offload/qualcomm/QCFeatures.h"

#include <algorithm>
#include <initializer_list>

#include "dspmath/FixedFilterDesign.h"

namespace {

constexpr int32_t kSampleRate = 48000;

static_assert(QCFilterBlock().size() == FixedBlockWords(kQCFilterSections));
using DesignScratch = std::array<std::byte, DesignScratchBytes(kQCFilterSections)>;

// One bit for each switch, from bit 0 upwards.
uint32_t SwitchBits(const QCControlMap& controls, std::initializer_list<const wchar_t*> switches) {
  uint32_t bits = 0;
  for (int bit = 0; const wchar_t* name : switches) bits |= uint32_t{controls.IsOn(name)} << bit++;
  return bits;
}

QCMainTechLevels MainTechLevels(const QCControlMap& controls, const std::wstring& tech) {
  return {.inputGain = controls.DbToQ15(tech + L" Input Gain"),
          .outputGain = controls.DbToQ15(tech + L" Output Gain"),
          .bypassGain = controls.DbToQ15(tech + L" Bypass Gain"),
          .dialogClarity = controls.PercentToQ15(L"TOVIMAR-SBR Level"),
          .definition = controls.PercentToQ15(L"TOVIMAR-Definition Level")};
}

// False when the speaker models are not a speaker's; they are filled in all the same.
bool BassEnhancement(const QCControlMap& controls, QCBassEnhancement& bass) {
  const int32_t audio = controls.Signed(L"TOVIMAR-KDHD Speaker Audio Custom Size");
  const int32_t analysis = controls.IsOn(L"TOVIMAR-KDHD Split Analysis Enable")
                               ? controls.Signed(L"TOVIMAR-KDHD Speaker Analysis Custom Size")
                               : audio;
  bass = {.level = controls.PercentToQ15(L"TOVIMAR-KDHD Level"),
          .compressorLevel = controls.PercentToQ15(L"TOVIMAR-KDHD Compressor Level"),
          .speakerModels = {}};
  // This DSP takes just the models, not the all-pass that the Intel ones have after them.
  return DesignSpeakerModels(static_cast<float>(audio), static_cast<float>(analysis), kSampleRate,
                             bass.speakerModels) == 0;
}

BiquadBand PeqBand(const QCControlMap& controls, const std::wstring& band) {
  const auto frequency = static_cast<float>(controls.Unsigned(band + L" Frequency"));
  const float q = static_cast<float>(controls.Unsigned(band + L" Q Factor")) / 100;
  // Such a band has no design, and one section that is not a number spoils the channel: it passes through.
  if (frequency == 0 || q == 0)
    return {.type = BiquadType::Gain, .frequency = 0, .q = 1, .gain = 0, .invert = 0};
  const auto gain = static_cast<float>(controls.Signed(band + L" Gain"));
  return {.type = BiquadType::Traditional, .frequency = frequency, .q = q, .gain = gain, .invert = 0};
}

}  // namespace

QCFilterMessage<QCZelmahdxMessage> BuildZelmahdxMessage(const QCControlMap& controls) {
  constexpr uint32_t kAlwaysSet = 0x80;
  const uint32_t switches =
      SwitchBits(controls, {L"TOVIMAR-Limit Enable", L"TOVIMAR-ZELMAHDX Enhance Mode", L"TOVIMAR-KDHD Enable",
                            L"TOVIMAR-KDHD Split Analysis Enable", L"TOVIMAR-SBR Enable",
                            L"TOVIMAR-Definition Enable", L"TOVIMAR-KDHD Mode"});
  // Modes 0 to 2 have the codes 1 to 3, and every other mode has 4.
  const uint32_t modeCode = std::min(controls.Unsigned(L"TOVIMAR-ZELMAHDX KVL3D Mode"), 3u) + 1;
  QCZelmahdxMessage message = {.features = switches | kAlwaysSet | modeCode << 8,
                               .levels = MainTechLevels(controls, L"TOVIMAR-ZELMAHDX"),
                               .centerLevel = controls.PercentToQ15(L"TOVIMAR-ZELMAHDX KVL3D Center Level"),
                               .spaceLevel = controls.PercentToQ15(L"TOVIMAR-ZELMAHDX KVL3D Space Level"),
                               .bass = {}};
  const bool designed = BassEnhancement(controls, message.bass);
  return {message, designed};
}

QCFilterMessage<QCQnhpMessage> BuildQnhpMessage(const QCControlMap& controls) {
  const uint32_t switches = SwitchBits(
      controls, {L"TOVIMAR-Limit Enable", L"TOVIMAR-SBR Enable", L"TOVIMAR-KDHD Enable",
                 L"TOVIMAR-KDHD Split Analysis Enable", L"TOVIMAR-QNHP QN Decoder Enable",
                 L"TOVIMAR-QNHP QN Decoder Mode", L"TOVIMAR-Definition Enable", L"TOVIMAR-KDHD Mode"});
  QCQnhpMessage message = {
      .features = switches, .levels = MainTechLevels(controls, L"TOVIMAR-QNHP"), .bass = {}};
  const bool designed = BassEnhancement(controls, message.bass);
  return {message, designed};
}

QCHardLimiterMessage BuildHardLimiterMessage(const QCControlMap& controls) {
  return {.inputGain = controls.DbToQ13(L"TOVIMAR-Hard Limiter Input Gain"),
          .outputGain = controls.DbToQ13(L"TOVIMAR-Hard Limiter Output Gain"),
          .bypassGain = controls.DbToQ15(L"TOVIMAR-Hard Limiter Bypass Gain"),
          .boostOffset = controls.DbToQ23(L"TOVIMAR-Hard Limiter Boost Offset"),
          .limitLevel = controls.PercentToQ15(L"TOVIMAR-Hard Limiter Limit Level")};
}

QCFilterMessage<QCHpfMessage> BuildHpfMessage(const QCControlMap& controls) {
  const int32_t order = controls.Signed(L"TOVIMAR-HPF Order");
  const auto cutoff = static_cast<float>(controls.Signed(L"TOVIMAR-HPF Frequency"));
  QCHpfMessage message = {.order = static_cast<uint32_t>(order)};
  DesignScratch scratch;
  // The designer refuses an order that the block has no room for, but takes order 0 and writes nothing.
  const bool designed =
      order != 0 && DesignButterworthQ31(cutoff, order, kSampleRate, ButterworthType::HighPass,
                                         message.coefficients, scratch) == 0;
  return {message, designed};
}

QCFilterMessage<QCPeqMessage> BuildPeqMessage(const QCControlMap& controls) {
  constexpr const wchar_t* kChannels[] = {L"TOVIMAR-PEQ Left Band ", L"TOVIMAR-PEQ Right Band "};
  constexpr uint32_t kAlwaysSet = 0x03;
  constexpr uint32_t kFirstBandBit = 0x10;
  QCPeqMessage message = {.bands = kAlwaysSet};
  bool designed = true;
  for (size_t channel = 0; channel < message.channels.size(); ++channel) {
    // A band that is off is designed like the others: only its bit tells the DSP.
    std::array<BiquadBand, kQCFilterSections> bands;
    for (size_t index = 0; index < bands.size(); ++index) {
      const std::wstring band = kChannels[channel] + std::to_wstring(index);
      bands[index] = PeqBand(controls, band);
      if (controls.IsOn(band + L" Enable"))
        message.bands |= kFirstBandBit << (channel * bands.size() + index);
    }
    DesignScratch scratch;
    const BiquadBandSet set = {bands.size(), bands.data(), kSampleRate};
    designed &= DesignBiquadBandsQ31(set, message.channels[channel], scratch) == 0;
  }
  return {message, designed};
}
