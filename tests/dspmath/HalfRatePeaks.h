// Peaks so close to half the rate of 48 kHz that their float coefficients put one real pole on z = -1, with a
// zero on it or a hair away and the other pole well inside: each amounts to a first-order section.
#pragma once

struct HalfRatePeak {
  int hertz;
  float q;
  int decibels;
};

inline constexpr HalfRatePeak kHalfRatePeaks[] = {{23997, 0.25f, -24}, {23998, 0.3f, -18},
                                                  {23999, 0.3f, -18},  {23998, 0.95f, -3},
                                                  {23999, 0.85f, -1},  {23999, 0.95f, -12}};
