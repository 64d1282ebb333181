/*
 * Turns one table of fields into both sides of a DSP test: the controls that a client sets and the
 * bytes that the driver should then hold. ToControls and ToBlocks walk the same fields, so a
 * changed value reaches both, and WithSwitches makes the changed copies beforehand. The rest
 * builds equaliser controls and checks coefficient words, either against recorded ones or by the
 * level they give at a frequency.
 */
#include "tests/offload/intel/Fields.h"

#include "tests/dspmath/FilterResponse.h"

doctest::String doctest::StringMaker<Blocks>::convert(const Blocks& blocks) {
  String text;
  for (const auto& [id, bytes] : blocks) text += "\n" + toString(id) + ": " + toString(bytes);
  return text;
}

void Field::WriteTo(Blocks& blocks) const {
  // Both have the precision of a float.
  const double share = value / 100.0f;
  const double gain = static_cast<float>(std::pow(10.0, static_cast<double>(value / 10.0f / 20.0f)));
  // A level of 50 makes a share of 0.5 and so the word 16384. A level of 100 would make 32768,
  // which an int16_t cannot hold.
  const auto write16 = [&](double word) { sim::Write<int16_t>(blocks[block], offset, std::lround(word)); };
  const auto write32 = [&](double word) { sim::Write<int32_t>(blocks[block], offset, std::lround(word)); };
  switch (kind) {
    case kLevel:
      return write16(share * 0x1p15);
    case kLongLevel:
      return write32(share * 0x1p31);
    case kQ15:
      return write16(gain * 0x1p15);
    case kQ13:
      return write16(gain * 0x1p13);
    case kQ12:
      return write16(gain * 0x1p12);
    case kQ26:
      return write32(gain * 0x1p26);
    case kQ29:
      return write32(gain * 0x1p29);
    default:
      return write32(value);
  }
}

DspLayout DspLayout::WithSwitches(int pattern) const {
  DspLayout layout = *this;
  for (int number = 0; Field & field : layout.fields) {
    // Switches are numbered from 1, so each has at least one bit set and is on in some pattern.
    // The fifth, binary 101, is on in patterns 0 and 2.
    if (field.kind == Field::kSwitch) field.value = ++number >> pattern & 1;
  }
  return layout;
}

Controls DspLayout::ToControls() const {
  Controls controls;
  for (const Field& field : fields)
    controls[field.name] = field.text ? field.text : std::to_string(field.value);
  return controls;
}

Blocks DspLayout::ToBlocks(uint8_t filler) const {
  Blocks blocks;
  for (const auto& [id, size] : sizes) blocks[id] = Bytes(size, filler);
  for (const Field& field : fields) field.WriteTo(blocks);
  return blocks;
}

Controls With(Controls controls, const Controls& changes) {
  for (const auto& [name, text] : changes) controls[name] = text;
  // Runs after the changes are in, so an empty text first replaces the old one and then takes the
  // control out.
  std::erase_if(controls, [](const auto& control) { return control.second.empty(); });
  return controls;
}

Controls PeqBand(const std::string& channel, int index, int hertz, int tenthsOfDb, const char* type) {
  const std::string band = "PEQ " + channel + " Band " + std::to_string(index) + " ";
  return {{band + "Enable", "0"},
          {band + "Frequency", std::to_string(hertz)},
          {band + "Q Factor", "71"},
          {band + "Gain", std::to_string(tenthsOfDb)},
          {band + "Type", type}};
}

Controls FlatPeakBands(const std::string& channel) {
  Controls bands = With(PeqBand(channel, 0, 100, -60, "ORVO-Low Shelf"), PeqBand(channel, 1, 18000, 60));
  bands.merge(PeqBand(channel, 2, 10000, 30, "ORVO-High Shelf"));
  // Q goes in hundredths: 50 is Q 0.5, in place of the 71 that PeqBand gives every band.
  return With(bands, {{"PEQ " + channel + " Band 1 Q Factor", "50"}});
}

const std::vector<int32_t> kFlatPeakWords = {
    2, 703883584,  -1394679424, 690880448, 2119315584, -1045830336,  //
    2, 1073742080, 0,           0,         0,          0,            //
    1, 2012406016, -758001216,  233990992, 415035488,  -202347984,   //
    3, 2116025472};

const std::vector<int32_t> kSevenBandWords = {
    2,  16211158,   -32403396,  16195887,    2146933632, -1073249152,  //
    2,  1758774144, -722460992, -970222976,  1080640128, -105754352,   //
    3,  718845952,  -658101312, -1410814592, 491503712,  1053668480,   //
    2,  1753028608, -866455488, -476578176,  1030759104, -444758432,   //
    2,  328134880,  -627404544, 299273024,   2124298752, -1050568256,  //
    2,  1073741824, -379053920, 390810048,   379053920,  -390810048,   //
    2,  321572064,  -643124544, 321553024,   2147201408, -1073488832,  //
    15, 2067661568};

Bytes Words(const std::vector<int32_t>& words) { return sim::BytesAt(words.data(), 4 * words.size()); }

double CascadeDb(const Bytes& bytes, size_t firstWord, size_t sections, double hertz) {
  // Each section takes six words and the closing gain pair two, so three sections span 20 words.
  return LevelDb(Unpack(WordsAt(bytes, firstWord, 6 * sections + 2)), hertz);
}

const std::vector<int32_t> kSpeakerFilter = {
    25751478, 2095980672, -4661823,   2134411776, -1061308544, -33733708,   2112158976, -1040315072,
    22997346, 2101488896, -4160442,   2135879296, -1062645696, -30138042,   2116107520, -1043878016,
    2,        288205472,  -595477888, 308678496,  2071376896,  -1002526144, 3,          1867511808};

bool IsSpeakerFilter(const Bytes& bytes) {
  // The tolerance is relative, so small words such as 2 and 3 must match exactly, while 25751478
  // may be off by about 2575. No known word may be zero.
  const auto isClose = [](double word, double known) { return std::abs(word / known - 1) < 1e-4; };
  return bytes.size() == 96 && std::ranges::equal(WordsAt(bytes, 0, 24), kSpeakerFilter, isClose);
}
