#pragma once

#include <tuple>

#include "offload/intel/skylake/QMXAPOIntelDriverInterface_SKL.h"
#include "offload/intel/skylake/SkylakeBlocks.h"

namespace QMXAPOIntelDSP_SKL {

// An image of the DSP's settings, in the order of the blocks' ids.
using ORVOParameterSet = std::tuple<ORVOBlock, KanzoHDBlock, MurellBlock, CommonBlock, PB3DBlock, QNHPBlock,
                                    GEQBlock, ToneBlock, AEQBlock, MvolBlock, HdLmtBlock, AdvGainBlock>;

// What the block writers meant the DSP to hold, and what it was last seen to hold.
inline constinit ORVOParameterSet WrittenORVOParameters;
inline constinit ORVOParameterSet ReadBackORVOParameters;

// Reads every block back and logs each read. Returns the result of the last one; any other that fails
// shows as a block of zeros.
HRESULT GetORVOParameters(QMXAPOIntelDriverInterface_SKL& channel);

// Leaves out the common block and the input gains of the five main technologies.
bool ReadBackMatches();

}  // namespace QMXAPOIntelDSP_SKL
