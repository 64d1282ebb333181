// Which control becomes which bytes on each Intel DSP, written out apart from the DLL's structs.
#pragma once

#include "tests/support/Testing.h"

// Parameters by their ids.
using Blocks = std::map<uint32_t, Bytes>;

template <>
struct doctest::StringMaker<Blocks> {
  static String convert(const Blocks& blocks);
};

struct Field {
  enum Kind {
    kSwitch,
    kNumber,
    kChoice,     // `text` stands for the value
    kLevel,      // a percentage as Q1.15
    kLongLevel,  // as Q1.31
    kQ15,        // tenths of a decibel as a linear gain with so many fraction bits
    kQ13,
    kQ12,
    kQ26,
    kQ29,
  };

  void WriteTo(Blocks& blocks) const;

  std::string name;
  uint32_t block;
  size_t offset;
  Kind kind;
  int value = 0;
  const char* text = nullptr;
};

struct DspLayout {
  // The same with other switches on. Every two switches differ in one of the patterns, and each is on in one.
  static constexpr int kSwitchPatterns = 5;
  DspLayout WithSwitches(int pattern) const;

  Controls ToControls() const;
  // The bytes that belong to no field hold `filler`.
  Blocks ToBlocks(uint8_t filler = 0) const;

  std::map<uint32_t, size_t> sizes;
  std::vector<Field> fields;
};

// Changes controls; an empty text removes one.
Controls With(Controls controls, const Controls& changes);

Controls PeqBand(const std::string& channel, int index, int hertz, int tenthsOfDb, const char* type = "0");

// A low shelf at 100 Hz and -6 dB, a peak at 18 kHz, Q 0.5 and +6 dB, and a high shelf at 10 kHz and +3 dB,
// the shelves of slope 0.71. At 48 kHz the peak's tangent term is infinite: its zeros cancel its poles on the
// unit circle, and it passes everything at +6 dB, so it goes out as that gain alone. The low shelf rings on
// well past a thousand samples.
Controls FlatPeakBands(const std::string& channel);
// Their words: three sections and the gain pair.
extern const std::vector<int32_t> kFlatPeakWords;

// The words of a low shelf at 80 Hz, 12.5 dB and slope 5; peaks at 3150 Hz, 12.5 dB, Q 0.2; 21600 Hz, 0 dB,
// Q 0.5; 6300 Hz, 12.5 dB, Q 0.7; 25 Hz, 12.5 dB, Q 0.1; 10000 Hz, 0 dB, Q 1; and a high shelf at 20 Hz,
// 24 dB, slope 2: seven sections and the gain pair. Recorded from a run of the DLL that sent the flat peak
// at 21600 Hz with its scaled numerator and its poles, the third section; the rest of the set's words do not
// depend on that, and the response of these words is the set's level as the DSP had it.
extern const std::vector<int32_t> kSevenBandWords;

Bytes Words(const std::vector<int32_t>& words);
// `count` words from the one at `first`.
template <class Word = int32_t>
std::vector<Word> WordsAt(const Bytes& bytes, size_t first, size_t count) {
  std::vector<Word> words;
  for (size_t i = first; i < first + count; ++i) words.push_back(sim::Read<Word>(bytes, i * sizeof(Word)));
  return words;
}

// The level of the cascade that starts at a word of a parameter.
double CascadeDb(const Bytes& bytes, size_t firstWord, size_t sections, double hertz);
inline doctest::Approx Decibels(double level) { return doctest::Approx(level).epsilon(0.002).scale(10); }

// Whether these are the words of the speaker filter for 185 and 165 Hz, as far as they are known.
bool IsSpeakerFilter(const Bytes& bytes);
extern const std::vector<int32_t> kSpeakerFilter;
