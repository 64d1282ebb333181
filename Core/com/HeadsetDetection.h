#pragma once

#include <optional>

#include "model/KVLAPOGuidString.h"

// Tells whether a headset is plugged in, from the registry values that three sound-card vendors'
// drivers keep. The vendor is looked up once; the headset's state is read at every call.
class HeadsetDetection {
 public:
  // Empty when no vendor's rule has an answer.
  std::optional<bool> IsConnected(const KVLAPOGuidString& endpoint);

 private:
  std::optional<bool> DetectHeadsetVen14F1(const KVLAPOGuidString& endpoint);
  std::optional<bool> DetectHeadsetVen111D(const KVLAPOGuidString& endpoint);
  std::optional<bool> DetectHeadsetVen10EC(const KVLAPOGuidString& endpoint);

  // Whether the card is that vendor's; empty while that is not known.
  std::optional<bool> ven14F1_;
  std::optional<bool> ven111D_;
  std::optional<bool> ven10EC_;
};
