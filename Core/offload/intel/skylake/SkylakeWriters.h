// Write a mode's controls to the Skylake DSP, each writer one block. A writer returns the result of its last
// transfer, or E_FAIL without one when a control is missing. A value out of range throws E_FAIL.
#pragma once

#include "model/KVLQTVValueList.h"
#include "offload/intel/skylake/SkylakeTransfers.h"

namespace QMXAPOIntelDSP_SKL {

HRESULT SetORVOControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp);
HRESULT SetORVOKanzoHDControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp);
HRESULT SetORVOCommonControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp);
HRESULT SetORVOPB3DControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp);
HRESULT SetORVOQNHPControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp);
HRESULT SetORVOGEQControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp);
HRESULT SetORVOAEQControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp);
HRESULT SetORVOHdLmtControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp);
HRESULT SetORVOAdvGainControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp);

// A mode need not have these. Without them the DSP keeps its block, or gets defaults when it cannot show one.
HRESULT SetORVOMurdiControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp);
HRESULT SetORVOToneControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp);
HRESULT SetORVOMvolControls(const KVLQTVValueMap& values, SkylakeTransfers& dsp);

// Switches the module as a whole.
HRESULT SetPPModuleStatus(bool enable, SkylakeTransfers& dsp);

// Runs every writer, whatever the others return, and switches the module. When all have succeeded, reads
// the blocks back and compares them.
HRESULT WriteAndVerifyMode(const KVLQTVValueMap& values, SkylakeTransfers& dsp);

}  // namespace QMXAPOIntelDSP_SKL
