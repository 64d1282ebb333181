#pragma once

#include <cstdint>

// Derives an effective level from the user's level (the input), a ceiling and an intensity. In mode 0
// the intensity scales the ceiling down; in mode 1 it lifts the floor.
class LevelMixer {
 public:
  void SetInput(float input) { input_ = input; }
  void SetLevel(float level) { level_ = Clamp(level, 0.1f); }
  void SetIntensity(float intensity) { intensity_ = Clamp(intensity, 0.0f); }
  void SetMode(uint32_t mode) { liftsFloor_ = mode != 0; }

  float GetOutput() const {
    if (intensity_ >= 1.0f) return level_ * input_;
    const float share = level_ * intensity_;
    return liftsFloor_ ? (level_ - share) * input_ + share : share * input_;
  }

 private:
  // A value that is not a number gives 1.
  static float Clamp(float value, float minimum) {
    const float capped = value < 1.0f ? value : 1.0f;
    return capped > minimum ? capped : minimum;
  }

  float input_ = 0.0f;
  float level_ = 1.0f;
  float intensity_ = 1.0f;
  bool liftsFloor_ = false;
};
