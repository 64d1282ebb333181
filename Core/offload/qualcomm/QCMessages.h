// The payloads of the Qualcomm DSP driver's messages, each with its parameter id. Gains are linear. Gains and
// levels are Q1.15 unless marked otherwise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Ends every update and says which features run.
struct QCControlMessage {
  static constexpr uint32_t kId = 0x10005011;

  enum Flag : uint8_t {
    kProcess = 0x01,
    kZelmahdx = 0x02,
    kQnhp = 0x04,
    kHpf = 0x08,
    kPeq = 0x10,
    kHardLimiter = 0x20,
  };

  struct ProofPair {
    uint8_t index;
    uint8_t entry;
  };

  uint8_t flags = 0;
  uint8_t reserved = 0;
  std::array<ProofPair, 3> proof = {};
};
static_assert(sizeof(QCControlMessage) == 8 && offsetof(QCControlMessage, proof) == 2);

// A filter is a Q31 coefficient block with room for this many sections.
inline constexpr size_t kQCFilterSections = 4;
using QCFilterBlock = std::array<int32_t, 26>;

// What the enhancer and the headphone processing both begin with.
struct QCMainTechLevels {
  int16_t inputGain;
  int16_t outputGain;
  int16_t bypassGain;
  int16_t dialogClarity;
  int16_t definition;
};
static_assert(sizeof(QCMainTechLevels) == 10);

// What they both end with.
struct QCBassEnhancement {
  int16_t level;
  int16_t compressorLevel;
  std::array<int32_t, 16> speakerModels;  // for the audio, then for the analysis
};
static_assert(sizeof(QCBassEnhancement) == 68);

// The enhancer, with the common features.
struct QCZelmahdxMessage {
  static constexpr uint32_t kId = 0x10005012;

  uint32_t features;
  QCMainTechLevels levels;
  int16_t centerLevel;
  int16_t spaceLevel;
  uint16_t reserved = 0;
  uint32_t constant = 0x40000000;
  QCBassEnhancement bass;
};
static_assert(sizeof(QCZelmahdxMessage) == 92 && offsetof(QCZelmahdxMessage, centerLevel) == 14 &&
              offsetof(QCZelmahdxMessage, bass) == 24);

// The headphone processing, with the common features.
struct QCQnhpMessage {
  static constexpr uint32_t kId = 0x10005013;

  uint32_t features;
  QCMainTechLevels levels;
  uint16_t reserved = 0;
  uint32_t constant = 0x10000000;
  QCBassEnhancement bass;
};
static_assert(sizeof(QCQnhpMessage) == 88 && offsetof(QCQnhpMessage, bass) == 20);

struct QCHpfMessage {
  static constexpr uint32_t kId = 0x10005014;

  uint32_t order;
  QCFilterBlock coefficients = {};
};
static_assert(sizeof(QCHpfMessage) == 108);

// The linked two-channel equaliser.
struct QCPeqMessage {
  static constexpr uint32_t kId = 0x10005015;

  uint32_t bands;
  std::array<uint32_t, 2> constants = {0x10001000, 0x00001000};
  std::array<QCFilterBlock, 2> channels = {};  // left, right
};
static_assert(sizeof(QCPeqMessage) == 220 && offsetof(QCPeqMessage, channels) == 12);

struct QCHardLimiterMessage {
  static constexpr uint32_t kId = 0x10005016;

  int16_t inputGain;   // Q3.13
  int16_t outputGain;  // Q3.13
  int16_t bypassGain;
  uint16_t reserved1 = 0;
  uint32_t constant1 = 22;
  int32_t boostOffset;  // Q9.23
  int16_t limitLevel;
  uint16_t reserved2 = 0;
  uint32_t constant2 = 1;
};
static_assert(sizeof(QCHardLimiterMessage) == 24 && offsetof(QCHardLimiterMessage, boostOffset) == 12);
