#pragma once

#include "model/KVLQTVValueList.h"

// Channel layouts, as bits of a mask.
inline constexpr uint32_t kLayoutMono = 0x1;
inline constexpr uint32_t kLayoutStereo = 0x2;
inline constexpr uint32_t kLayoutSurround51 = 0x4;
inline constexpr uint32_t kLayoutSurround71 = 0x8;
inline constexpr uint32_t kLayoutAny = 0xFFFFFFFF;

// One processing block of a chain.
struct KVLAPOChainProcess {
  std::string tech_id;
  std::string instance_id;
  std::string hook;
};

// The blocks that process a stream of certain channel layouts.
struct KVLAPOChain {
  uint32_t inputMask = kLayoutAny;
  uint32_t outputMask = kLayoutAny;
  bool render = true;
  std::vector<KVLAPOChainProcess> processes;
  KVLQTVValueList controls;
};

// The chains of an operating mode, in the order of the configuration file.
struct KVLAPOChainDefinition {
  std::vector<KVLAPOChain> chains;

  // The first chain that serves both layouts. A query must be concrete: neither none nor any.
  bool FindChain(uint32_t inputMask, uint32_t outputMask, KVLAPOChain& chain, bool render) const;
};
