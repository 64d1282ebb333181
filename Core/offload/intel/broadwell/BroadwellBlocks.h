// The parameters of the Broadwell DSP. Levels and gains are linear, and Q1.15 unless marked.
#pragma once

#include <cstddef>
#include <cstdint>

// Numbers the DSP's parameters and gives the byte layout of three of them: the leveler, the suite
// and the limiter. The numbers and the field order are part of the exchange with the DSP, so
// neither can change on this side alone.
enum class BrwParameter : uint32_t {
  ProcessEnable = 0,
  VXHDInputGain = 1,
  VXHDOutputGain = 2,
  BypassGain = 3,
  HeadroomGain = 4,
  HpfEnable = 5,
  AeqEnable = 6,
  Leveler = 20,
  Suite = 21,
  Limiter = 22,
  HpfCoefficients = 24,
  PeqLeft = 25,
  PeqRight = 26,
  SpeakerFilter = 100,
  SpaceHpfCoefficients = 101,
};

struct BrwLevelerBlock {
  uint32_t enable;
  uint16_t lkfs;
  uint16_t reserved;
  uint32_t intensity;  // Q1.31
};
// Spelled-out reserved words take the place of compiler padding: 4 + 2 + 2 bytes put intensity at
// 8.
static_assert(sizeof(BrwLevelerBlock) == 12 && offsetof(BrwLevelerBlock, intensity) == 8);

struct BrwLimiterBlock {
  uint32_t enable;
  uint32_t delayLength;
  uint32_t boostGain;   // Q6.26
  uint16_t outputGain;  // Q3.13
  uint16_t reserved;
};
static_assert(sizeof(BrwLimiterBlock) == 16 && offsetof(BrwLimiterBlock, outputGain) == 12);

// Fields are also written by byte offset, a level as 2 bytes and a switch as 4, so a field's width
// matters as much as its place.
struct BrwSuiteBlock {
  uint32_t vxhdEnable;
  uint32_t inputMode;  // a speaker mask
  uint32_t surroundEnable;
  uint16_t surroundLevel;
  uint16_t reserved1;
  uint32_t spaceHpfEnable;
  uint32_t spaceHpfCutoff;
  uint32_t clarityEnable;
  uint16_t clarityLevel;
  uint16_t spaceLevel;
  uint16_t centerLevel;
  uint16_t reserved2;
  uint32_t headphoneEnable;
  uint32_t highBitRateEnable;
  uint32_t kvl3dMode;
  uint32_t bassEnable;
  uint16_t bassLevel;
  uint16_t reserved3;
  uint32_t speakerAudioSize;
  uint32_t speakerAnalysisSize;
  uint32_t splitAnalysisEnable;
  uint32_t bassMode;
  uint16_t bassClarityLevel;
  uint16_t reserved4;
  uint32_t definitionEnable;
  uint16_t definitionLevel;
  uint16_t reserved5;
  uint32_t focusEnable;
  uint16_t focusLevel;
  uint16_t reserved6;
};
static_assert(sizeof(BrwSuiteBlock) == 92 && offsetof(BrwSuiteBlock, bassEnable) == 48);
