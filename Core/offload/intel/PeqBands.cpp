/*
 * Builds equaliser bands for the filter design from two sources. Controls are read band by band
 * under numbered names until a band has no "Enable"; client arrays are checked, copied under a
 * lock and joined by index. Both give the same band type, but the first takes the filter type from
 * a control while the second derives it from the band's position.
 */
#include "offload/intel/PeqBands.h"

#include "model/NumberText.h"
#include "offload/intel/ControlReaders.h"
#include "platform/ComBoundary.h"
#include "platform/UniqueResource.h"

using namespace QMXAPOIntelDSP_Utils;

namespace {

// Accepts a name or the type's number. A missing or unknown type does not throw; it yields a
// pass-through band, so the bands after it keep their places.
BiquadType ReadBandType(const std::string& name, const KVLQTVValueMap& values) {
  constexpr auto kUnknown = static_cast<BiquadType>(10);  // designed as a pass-through section
  const auto found = values.find(name);
  if (found == values.end()) return kUnknown;
  const KVLQTVValue& type = found->second;
  if (type.ValueEquals("ORVO-Low Shelf")) return BiquadType::LowShelf;
  if (type.ValueEquals("ORVO-Traditional")) return BiquadType::Traditional;
  if (type.ValueEquals("ORVO-High Shelf")) return BiquadType::HighShelf;
  const auto number = static_cast<BiquadType>(type.GetValueInt());
  return number >= BiquadType::Traditional && number <= BiquadType::HighShelf ? number : kUnknown;
}

struct ArrayUnlocker {
  void operator()(SAFEARRAY* array) const { SafeArrayUnlock(array); }
};

// Checks shape and element type before it reads any element, since the cast below relies on them.
// The guard unlocks the array even when the vector's allocation throws.
template <class Element>
std::vector<Element> CopyVector(SAFEARRAY* array, VARTYPE elementType) {
  VARTYPE type = VT_EMPTY;
  if (!array || FAILED(SafeArrayGetVartype(array, &type)) || type != elementType || array->cDims != 1 ||
      array->cbElements != sizeof(Element) || array->rgsabound[0].lLbound != 0 || !array->pvData) {
    throw HResultError{E_INVALIDARG};
  }
  ThrowIfFailed(SafeArrayLock(array));
  const UniqueResource<SAFEARRAY*, ArrayUnlocker> lock(array);
  const auto* first = static_cast<const Element*>(array->pvData);
  return std::vector<Element>(first, first + array->rgsabound[0].cElements);
}

}  // namespace

std::vector<BiquadBand> ReadPeqBands(const KVLQTVValueMap& values, const std::string& channel) {
  std::vector<BiquadBand> bands;
  // Bands are numbered from 0 and a gap ends the list: with bands 0, 1 and 3, two are returned.
  for (long index = 0;; ++index) {
    const std::string prefix = "ORVO-PEQ " + channel + " Band " + NumberToText(index) + " ";
    if (!ControlExists(prefix + "Enable", values)) return bands;
    bands.push_back({.type = ReadBandType(prefix + "Type", values),
                     .frequency = ReadFloatControl(prefix + "Frequency", values, 1.0f),
                     .q = ReadFloatControl(prefix + "Q Factor", values, 100.0f),
                     .gain = ReadFloatControl(prefix + "Gain", values, kTenthsOfDb),
                     .invert = 0});
  }
}

std::vector<BiquadBand> PeqBandsFromArrays(SAFEARRAY* gainsInDb, SAFEARRAY* q, SAFEARRAY* frequencies) {
  const auto gains = CopyVector<float>(gainsInDb, VT_R4);
  const auto factors = CopyVector<float>(q, VT_R4);
  const auto hertz = CopyVector<LONG>(frequencies, VT_I4);
  if (gains.empty() || factors.size() != gains.size() || hertz.size() != gains.size()) {
    throw HResultError{E_INVALIDARG};
  }
  std::vector<BiquadBand> bands;
  for (size_t i = 0; i < gains.size(); ++i) {
    bands.push_back({BiquadType::Traditional, static_cast<float>(hertz[i]), factors[i], gains[i], 0});
  }
  // The order matters for a single band: front and back are then the same element, which ends as a
  // high shelf.
  bands.front().type = BiquadType::LowShelf;
  bands.back().type = BiquadType::HighShelf;
  return bands;
}
