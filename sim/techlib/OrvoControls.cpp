/*
 * Builds one flat list of control descriptions for the Orvo block in Exports.cpp, which lays them
 * out as descriptors in the same order. Named choices come first, then switches, levels and
 * numeric ranges, then the equalizer bands of both channels. Names are put together without their
 * common prefix, which a last pass over the whole list adds.
 */
#include "sim/techlib/Blocks.h"

namespace sim {

// The controls of the host and Intel DSP modes. Gains are in tenths of a decibel.
std::vector<Control> OrvoControls() {
  // A choice's value is its position here, so reordering names changes what a stored number
  // selects: ORVO-VXHD is 2 in the first list.
  std::vector<Control> controls = {
      Choice("Main Tech", {"ORVO-None", "ORVO-ZELMAHD", "ORVO-VXHD", "ORVO-PB3D", "ORVO-QNHP", "ORVO-KDHD"}),
      Choice("KDHD Mode", {"ORVO-Mono", "ORVO-Stereo"}),
      Choice("ZELMAHDX KVL3D Mode", {"ORVO-Mono", "ORVO-Single Speaker", "ORVO-Stereo"}),
      Choice("QNHP QN Decoder Mode", {"ORVO-Cinema", "ORVO-Music"}),
      Choice("VXHD Input Mode",
             {"1_0_0", "2_0_0", "3_0_0", "2_0_1", "3_0_1", "2_2_0", "3_2_0", "2_2_1", "3_2_1"}),
  };
  // Gives several controls one range and scale. They get no value names, so their descriptors
  // carry a null pointer for the names.
  const auto add = [&](int32_t minimum, int32_t maximum, Scale scale, std::vector<std::string> names) {
    for (const std::string& name : names) controls.push_back({name, minimum, maximum, scale});
  };

  // Declared as a string so that the suffix can be appended; the list itself holds character
  // pointers.
  for (const std::string feature : {"Process",
                                    "HPF",
                                    "AEQ",
                                    "GEQ",
                                    "Tone",
                                    "KanzoHD",
                                    "Murell",
                                    "KDHD",
                                    "KDHD Boost",
                                    "KDHD Split Analysis",
                                    "KDHD Level Independent",
                                    "Definition",
                                    "SBR",
                                    "Sabrel",
                                    "Space HPF",
                                    "PB3D Surround Boost",
                                    "QNHP QN Decoder",
                                    "QNHP Sabrel",
                                    "Master Volume",
                                    "Master Volume Output Mute",
                                    "Hard Limiter",
                                    "Hard Limiter Anticlip",
                                    "VXHD",
                                    "Surround",
                                    "ZELMAHDX Focus",
                                    "ZELMAHDX Headphone",
                                    "ZELMAHDX High Bit Rate"}) {
    controls.push_back(Switch(feature + " Enable"));
  }
  for (const std::string feature :
       {"KDHD", "KDHD Max", "KDHD Compressor", "KDHD Bass Clarity", "Definition", "Definition Max", "SBR",
        "SBR Max", "Sabrel", "QNHP Sabrel", "Virnex", "Surround", "Hard Limiter Anticlip", "ZELMAHD Focus",
        "ZELMAHD KVL3D Space", "ZELMAHD KVL3D Center", "ZELMAHDX Focus", "ZELMAHDX KVL3D Space",
        "ZELMAHDX KVL3D Center"}) {
    controls.push_back(Percent(feature + " Level"));
  }
  // Same range as the levels above, but these names do not end in Level, so the loop cannot form
  // them.
  add(0, 100, kHundredths, {"KDHD Boost Split", "KanzoHD Level Intensity"});
  // In tenths, -600 to 0 is -60 dB to 0 dB.
  add(-600, 0, kDecibels,
      {"Headroom Gain", "Bypass Gain", "AEQ Bypass Gain", "KanzoHD LKFS", "Murell Clarity Gain",
       "VXHD Output Gain", "ZELMAHD Input Gain", "VXHD Input Gain", "PB3D Input Gain", "QNHP Input Gain",
       "KDHD Input Gain", "GEQ Input Gain", "Tone Input Gain", "AEQ Input Gain"});
  add(-150, 150, kDecibels,
      {"GEQ 100Hz Gain", "GEQ 300Hz Gain", "GEQ 1kHz Gain", "GEQ 3kHz Gain", "GEQ 10kHz Gain",
       "KDHD Reference Offset"});
  // The range is uneven: -6.0 dB to 9.5 dB.
  add(-60, 95, kDecibels, {"Murell Process Gain", "Hard Limiter Output Gain"});
  add(0, 300, kDecibels, {"Hard Limiter Boost Gain", "Hard Limiter Boost Offset"});
  // Unlike the gains above, these two are marked kPlain, not kDecibels.
  add(-12, 12, kPlain, {"Bass Gain", "Treble Gain"});
  add(0, 100, kPlain, {"Master Volume Volume Step"});
  add(-10, 10, kPlain, {"Master Volume L/R Balance"});
  // Both spellings exist as separate controls with the same range.
  add(60, 240, kPlain, {"Hard Limiter Delay Len", "Hard Limiter Delay Length"});
  add(2, 10, kPlain, {"HPF Order"});
  add(20, 1000, kPlain,
      {"HPF Frequency", "Space HPF Cutoff Freq", "Space HPF Custom Freq", "Space HPF Custom Freq Value",
       "KDHD Speaker Audio Size", "KDHD Speaker Analysis Size", "KDHD Speaker Audio Custom Size",
       "KDHD Speaker Analysis Custom Size"});

  // Two channels of twelve bands with five controls each add 120 controls. Bands count from 0 to
  // 11.
  for (const std::string channel : {"Left", "Right"}) {
    for (int index = 0; index < 12; ++index) {
      // The trailing space separates the band from the suffix, as in ORVO-PEQ Left Band 0 Q Factor
      // once the prefix is on.
      const std::string band = "PEQ " + channel + " Band " + std::to_string(index) + " ";
      controls.push_back(Switch(band + "Enable"));
      controls.push_back(Choice(band + "Type", {"ORVO-Traditional", "ORVO-Low Shelf", "ORVO-High Shelf"}));
      add(20, 20000, kPlain, {band + "Frequency"});
      // In hundredths, this is a Q factor of 0.25 to 16.
      add(25, 1600, kHundredths, {band + "Q Factor"});
      add(-120, 120, kDecibels, {band + "Gain"});
    }
  }

  // This has to stay last, since a control added after it would lack the prefix. It changes
  // control names only; the value names above are already spelled in full.
  for (Control& control : controls) control.name.insert(0, "ORVO-");
  return controls;
}

}  // namespace sim
