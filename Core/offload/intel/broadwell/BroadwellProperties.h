// Single properties of the Broadwell DSP.
#pragma once

#include "offload/intel/PropertyValue.h"
#include "offload/intel/broadwell/BroadwellTransfers.h"

namespace QMXAPOIntelDSP_BRW {

// E_NOTIMPL for a name that cannot be read, and when the driver cannot be reached.
HRESULT GetProperty(BroadwellTransfers& dsp, std::wstring_view name, VARIANT& out);

// Changes one parameter, or one field of a block. An unknown name changes nothing and is no failure. Throws
// E_INVALIDARG for a value of the wrong type, and E_FAIL when the block cannot be read.
void PutProperty(BroadwellTransfers& dsp, KVLQTVValueList& controls, const wchar_t* name,
                 const PropertyValue& value);

}  // namespace QMXAPOIntelDSP_BRW
