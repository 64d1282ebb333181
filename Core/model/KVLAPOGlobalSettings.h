#pragma once

#include "model/KVLAPOPublicSettings.h"

// Keeps the switches that hold for a whole endpoint, whatever its mode.
class KVLAPOGlobalSettings : public KVLAPOPublicSettings {
 public:
  static constexpr char kProcessEnable[] = "VEXA3-Process Enable";
  static constexpr char kMicMonitorEnable[] = "VEXA3-Mic Monitor Enable";

  bool Open(const KVLAPOEndpointInfo&, const KVLAPOOperatingMode&) override { return false; }
  // False when the settings key does not open.
  bool OpenGlobal(const KVLAPOEndpointInfo& endpoint);
};
