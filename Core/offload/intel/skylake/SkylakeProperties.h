// Single properties of the Skylake DSP.
#pragma once

#include "offload/intel/PropertyValue.h"
#include "offload/intel/skylake/SkylakeTransfers.h"

namespace QMXAPOIntelDSP_SKL {

// Only "ORVO-Process Enable" can be read; the answer is also reported on standard output.
HRESULT GetProperty(QMXAPOIntelDriverInterface_SKL& channel, std::wstring_view name, int32_t setDefault,
                    VARIANT& out);

// Reads a block, changes one field, checks the whole and writes it back; E_NOTIMPL for an unknown name.
// Throws E_INVALIDARG for a value of the wrong type, E_FAIL for one out of range, and IntelException when
// the field also depends on a control that has not been set.
HRESULT PutProperty(SkylakeTransfers& dsp, KVLQTVValueList& controls, std::wstring_view name,
                    const PropertyValue& value);

// Stores the word as the firmware's processing switch and, whatever came of that, switches the module to
// match. Returns the result of the last block transfer.
HRESULT SetProcessEnable(uint32_t enable, SkylakeTransfers& dsp);

// The gain is in tenths of a decibel, and is limited to what the DSP takes.
HRESULT SetGEQBandGain(uint32_t band, int16_t gain, SkylakeTransfers& dsp);

}  // namespace QMXAPOIntelDSP_SKL
