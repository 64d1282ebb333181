// The bands of the parametric equaliser, from a mode's controls or from a client's arrays.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <vector>

#include "dspmath/FilterDesign.h"
#include "model/KVLQTVValueList.h"

// The bands of "Left" or "Right", up to the first one without an "Enable" control, whose value does not
// matter. Throws IntelException when a band lacks its frequency, Q or gain.
std::vector<BiquadBand> ReadPeqBands(const KVLQTVValueMap& values, const std::string& channel);

// Peaks between a low shelf and a high shelf. Throws E_INVALIDARG unless the arrays are vectors of R4, R4
// and I4 that start at 0 and have one length, which is not 0.
std::vector<BiquadBand> PeqBandsFromArrays(SAFEARRAY* gainsInDb, SAFEARRAY* q, SAFEARRAY* frequencies);
