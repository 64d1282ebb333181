/*
 * Refills the read-back image from the DSP block by block, and compares it with the written image
 * on copies in which the fields left out are zeroed.
 */
#include "offload/intel/skylake/ORVOParameterSet.h"

#include "offload/intel/ResultLog.h"
#include "offload/intel/skylake/SkylakeTransfers.h"

namespace QMXAPOIntelDSP_SKL {
namespace {

ORVOParameterSet ComparedFields(ORVOParameterSet set) {
  std::get<CommonBlock>(set) = {};
  auto& gains = std::get<AdvGainBlock>(set);
  gains.zelmaInputGain = gains.vxhdInputGain = gains.pb3dInputGain = gains.qnhpInputGain =
      gains.kdhdInputGain = 0;
  return set;
}

}  // namespace

HRESULT GetORVOParameters(QMXAPOIntelDriverInterface_SKL& channel) {
  SkylakeTransfers dsp(channel, /*setDefault=*/false);
  HRESULT result = E_FAIL;
  const auto read = [&](auto& block) {
    result = dsp.Get(block);
    LogResult(SUCCEEDED(result), IdOf(block).name, "QMXAPOIntelDSP_SKL::GetORVOParameters");
  };
  // Cleared first, so that a block whose read fails does not keep values from an earlier round.
  ReadBackORVOParameters = {};
  // The fold runs in tuple order, so the AdvGainBlock read supplies the returned result.
  std::apply([&](auto&... blocks) { (read(blocks), ...); }, ReadBackORVOParameters);
  return result;
}

bool ReadBackMatches() {
  return ComparedFields(WrittenORVOParameters) == ComparedFields(ReadBackORVOParameters);
}

}  // namespace QMXAPOIntelDSP_SKL
