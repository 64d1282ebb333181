/*
 * Builds a filter descriptor from the controls, packs it into two blocks of coefficients, and
 * sends each to the DSP and reads it back. The descriptor is either a preset or a high-pass and an
 * equaliser designed from their own controls. The first block carries the high-pass ahead of the
 * first channel's filters, the second only the other channel's. Packing checks the orders and
 * throws on a bad one, which SetCustomFilterCoeff turns into E_FAIL.
 */
#include "offload/intel/skylake/SkylakeFilters.h"

#include "offload/intel/EnumReaders.h"
#include "offload/intel/PeqBands.h"
#include "offload/intel/skylake/FilterPresets.h"

using namespace QMXAPOIntelDSP_Utils;

namespace QMXAPOIntelDSP_SKL {
namespace {

constexpr int32_t kMinHpfOrder = 2, kMaxHpfOrder = 10;
constexpr int32_t kMaxIirOrder = 24;
constexpr int32_t kMaxFirTaps = 257;

void VerifyFilterOrder(int64_t order, int32_t minimum, int32_t maximum) {
  if (order < minimum || order > maximum)
    throw IntelException("VerifyFilterOrder()", "filter order out of range");
}

void VerifyPointers(const void* destination, const void* source) {
  if (!destination || !source) throw IntelException("VerifyPointers()", "pointers are null");
  if (destination == source) throw IntelException("VerifyPointers()", "both pointers are identical");
}

// Adds exactly `count` words: those of the source, then zeros.
void Append(Coefficients& block, std::span<const int32_t> source, size_t count) {
  // With nothing to add, block[start] below would lie past the end.
  if (count == 0) return;
  const size_t start = block.size();
  if (!Attempt([&] { block.resize(start + count); }))
    throw IntelException("SetORVOFilterCoeff", "malloc failed");
  VerifyPointers(&block[start], source.data());
  // The words beyond the source keep the zeros from resize: 7 words for a count of 12 are followed
  // by 5 zeros, and a source of 15 is cut to 12.
  std::copy_n(source.begin(), std::min(count, source.size()), &block[start]);
}

void AppendChannelHeader(Coefficients& block, bool enable, const FilterDescriptor::Channel& channel) {
  // An enabled channel without a FIR filter states kNoFir; a plain 0 is written only when the
  // filters are off.
  const int32_t firOrder = channel.firOrder != 0 ? channel.firOrder : FilterDescriptor::kNoFir;
  block.insert(block.end(), {enable, enable ? channel.iirOrder : 0, enable ? firOrder : 0});
}

void AppendChannelFilters(Coefficients& block, const FilterDescriptor::Channel& channel) {
  VerifyFilterOrder(channel.iirOrder, 0, kMaxIirOrder);
  Append(block, channel.iir, channel.IirWords());
  // A FIR filter has one tap more than its order, so 256 passes as 257 taps and 257 is refused.
  // The sum is 64 bits wide so that the greatest order cannot overflow.
  if (channel.firOrder > 0) VerifyFilterOrder(channel.firOrder + int64_t{1}, 0, kMaxFirTaps);
  Append(block, channel.fir, channel.FirWords());
}

// The driver expects each block to end in spare zeros.
Coefficients PackChannel1(const FilterDescriptor& filters) {
  // Three words on the high-pass come first, then the three of the channel header, then the
  // coefficients in the same order.
  Coefficients block = {
      filters.hpfEnable, filters.hpfEnable ? filters.hpfOrder : 0,
      static_cast<int32_t>(filters.hpfEnable ? filters.hpfType : FilterDescriptor::kHighPass)};
  AppendChannelHeader(block, filters.filterEnable, filters.channels[0]);
  if (filters.hpfEnable) {
    VerifyFilterOrder(filters.hpfOrder, kMinHpfOrder, kMaxHpfOrder);
    // The order sets the length, not the number of coefficients supplied, and Append evens out the
    // difference.
    Append(block, filters.hpfCoefficients, FixedBlockWords(SectionCount(filters.hpfOrder)));
  }
  if (filters.filterEnable) AppendChannelFilters(block, filters.channels[0]);
  // The size counts the gain pair of the high-pass also when that is off.
  block.resize(block.size() + 8 + (filters.hpfEnable ? 0 : FixedBlockWords(0)));
  return block;
}

Coefficients PackChannel2(const FilterDescriptor& filters) {
  Coefficients block;
  AppendChannelHeader(block, filters.filterEnable, filters.channels[1]);
  if (filters.filterEnable) AppendChannelFilters(block, filters.channels[1]);
  // With the filters off the block is 3 words of header and these 6 zeros, 9 in all.
  block.resize(block.size() + 6);
  return block;
}

HRESULT SetParameterBlockVerified(QMXAPOIntelDriverInterface_SKL& channel, uint32_t id,
                                  const Coefficients& block, uint8_t setDefault) {
  // Starts as zeros in the size that was sent, so a longer reply fails in GetParameterBlock, and a
  // shorter one matches only if the words it lacks are zeros.
  Coefficients readBack(block.size());
  HRESULT result = channel.SetParameterBlock(id, std::as_bytes(std::span(block)), setDefault);
  if (FAILED(result)) return result;
  result = channel.GetParameterBlock(id, std::as_writable_bytes(std::span(readBack)), setDefault);
  return SUCCEEDED(result) && readBack != block ? E_FAIL : result;
}

HRESULT SetORVOFilterCoeff(const FilterDescriptor& filters, SkylakeTransfers& dsp, uint8_t setDefault) {
  // A failure here goes to dsp and does not hold back the second block, whose result is the one
  // returned.
  dsp.Noted(
      SetParameterBlockVerified(dsp.GetChannel(), kChannel1FilterId, PackChannel1(filters), setDefault));
  return SetParameterBlockVerified(dsp.GetChannel(), kChannel2FilterId, PackChannel2(filters), setDefault);
}

std::optional<Coefficients> BuildChannelPeqSections(const KVLQTVValueMap& values,
                                                    const std::string& channel) {
  const std::vector<BiquadBand> bands = ReadPeqBands(values, channel);
  // More bands than the sections of the greatest order have no place in the block.
  if (bands.size() > SectionCount(kMaxIirOrder)) return std::nullopt;
  return DesignPeqSections(bands);
}

// These two throw when a control is missing, and return false when the filter cannot be built.
bool AddHighPass(const KVLQTVValueMap& values, FilterDescriptor& filters) {
  const int32_t order = ReadIntControl("ORVO-HPF Order", values);
  const int32_t frequency = ReadIntControl("ORVO-HPF Frequency", values);
  if (order < 0) return false;
  // Packing refuses any other order, and then nothing is sent.
  if (order >= kMinHpfOrder && order <= kMaxHpfOrder) {
    std::optional<Coefficients> cascade = DesignHighPass(frequency, order);
    if (!cascade) return false;
    filters.hpfCoefficients = std::move(*cascade);
  }
  // Reached only after a design that worked or was skipped. An order of 12, for example, is stored
  // without coefficients, and PackChannel1 then throws.
  filters.hpfOrder = order;
  filters.hpfEnable = true;
  return true;
}

bool AddEqualiser(const KVLQTVValueMap& values, FilterDescriptor& filters) {
  std::optional<Coefficients> left = BuildChannelPeqSections(values, "Left");
  std::optional<Coefficients> right = BuildChannelPeqSections(values, "Right");
  // Both channels are designed before either is stored, so a failure on one side leaves the
  // equaliser as it was on both.
  if (!left || !right) return false;
  // The order is the greatest, however few bands there are.
  filters.channels = {{{kMaxIirOrder, 0, std::move(*left), {}}, {kMaxIirOrder, 0, std::move(*right), {}}}};
  filters.filterEnable = true;
  return true;
}

}  // namespace

HRESULT SetFilterControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp) {
  // A preset replaces the whole set: the high-pass and equaliser controls are then not read.
  if (const std::string preset = "ORVO-Custom Filter Type"; ControlExists(preset, values)) {
    auto kind = static_cast<uint32_t>(FilterPreset::Default);
    ReadCustomFilterTypeControl(preset, values, kind);
    return SetCustomFilterCoeff(SelectCustomFilterPreset(kind, kDspSampleRate / 1000), dsp);
  }
  FilterDescriptor filters;
  for (const auto add : {AddHighPass, AddEqualiser}) {
    // Each part has its own Attempt, so a missing high-pass control does not cost the equaliser,
    // and whatever was built is still sent. Only a return of false is noted as a failure here.
    Attempt([&] {
      if (!add(values, filters)) dsp.NoteFailure();
    });
  }
  return SetCustomFilterCoeff(filters, dsp);
}

HRESULT SetCustomFilterCoeff(const FilterDescriptor& descriptor, SkylakeTransfers& dsp) {
  // Stays the result when packing throws before SetORVOFilterCoeff can return one.
  HRESULT result = E_FAIL;
  Attempt([&] { result = SetORVOFilterCoeff(descriptor, dsp, /*setDefault=*/1); });
  return result;
}

}  // namespace QMXAPOIntelDSP_SKL
