/*
 * Builds the control list of the Tovimar block in the same way as OrvoControls: fixed entries
 * first, then families of names made in loops, then a common prefix for all. Names shared with
 * Orvo can have other ranges, scales or choices, so the two lists are not interchangeable.
 */
#include "sim/techlib/Blocks.h"

namespace sim {

// The controls of the Qualcomm DSP modes. Gains are in whole decibels, and -999 is off.
std::vector<Control> TovimarControls() {
  std::vector<Control> controls = {
      Choice("Main Tech",
             {"TOVIMAR-None", "TOVIMAR-ZELMAHDX", "TOVIMAR-VXHD", "TOVIMAR-PB3D", "TOVIMAR-QNHP"}),
      Choice("KDHD Mode", {"TOVIMAR-Mono", "TOVIMAR-Stereo"}),
      Choice("QNHP QN Decoder Mode", {"TOVIMAR-Cinema", "TOVIMAR-Music"}),
      Choice("ZELMAHDX KVL3D Mode",
             {"TOVIMAR-Mono", "TOVIMAR-Single Speaker", "TOVIMAR-Stereo", "TOVIMAR-Headphones"}),
      Switch("ZELMAHDX Enhance Mode"),
      {"KDHD Speaker Audio Custom Size", 20, 1000, kPlain},
      {"KDHD Speaker Analysis Custom Size", 20, 1000, kPlain},
      {"HPF Order", 1, 8, kPlain},
      {"HPF Frequency", 20, 1000, kPlain},
      {"Hard Limiter Input Gain", -999, 12, kPlain},
      {"Hard Limiter Output Gain", -999, 12, kPlain},
      {"Hard Limiter Bypass Gain", -999, 0, kPlain},
      {"Hard Limiter Boost Offset", 0, 30, kPlain},
  };
  for (const std::string feature : {"Process", "Limit", "Link PEQ", "SBR", "Definition", "KDHD",
                                    "KDHD Split Analysis", "QNHP QN Decoder", "HPF", "Hard Limiter"}) {
    controls.push_back(Switch(feature + " Enable"));
  }
  for (const std::string feature : {"SBR", "Definition", "KDHD", "KDHD Compressor", "ZELMAHDX KVL3D Center",
                                    "ZELMAHDX KVL3D Space", "Hard Limiter Limit"}) {
    controls.push_back(Percent(feature + " Level"));
  }
  for (const std::string tech : {"ZELMAHDX", "QNHP"}) {
    for (const char* gain : {" Input Gain", " Output Gain", " Bypass Gain"}) {
      // The gain text brings its own leading space, giving names such as QNHP Input Gain.
      controls.push_back({tech + gain, -999, 0, kPlain});
    }
  }
  for (const std::string channel : {"PEQ Left Band ", "PEQ Right Band "}) {
    // The index is a character because appending it to a string adds the digit itself. Each
    // channel has four bands of four controls, without the Type that Orvo's bands have.
    for (const char index : {'0', '1', '2', '3'}) {
      controls.push_back(Switch(channel + index + " Enable"));
      controls.push_back({channel + index + " Frequency", 20, 20000, kPlain});
      controls.push_back({channel + index + " Q Factor", 25, 1600, kHundredths});
      // Whole decibels: the same span as Orvo's -120 to 120 in tenths.
      controls.push_back({channel + index + " Gain", -12, 12, kPlain});
    }
  }

  // Runs once everything is in the list, so that no control misses the prefix.
  for (Control& control : controls) control.name.insert(0, "TOVIMAR-");
  return controls;
}

}  // namespace sim
