#include "model/KVLAPOChainDefinition.h"

bool KVLAPOChainDefinition::FindChain(uint32_t inputMask, uint32_t outputMask, KVLAPOChain& chain,
                                      bool render) const {
  if (inputMask == kLayoutAny || outputMask == kLayoutAny) return false;
  const auto found = std::ranges::find_if(chains, [&](const KVLAPOChain& candidate) {
    return (candidate.inputMask & inputMask) && (candidate.outputMask & outputMask) &&
           candidate.render == render;
  });
  if (found == chains.end()) return false;
  chain = *found;
  return true;
}
