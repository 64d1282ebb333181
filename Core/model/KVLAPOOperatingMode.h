#pragma once

#include "model/KVLAPOChainDefinition.h"
#include "model/KVLAPOOperatingModeKey.h"

// One set of control values that the enhancement can run with, as the configuration file defines it.
class KVLAPOOperatingMode {
 public:
  KVLAPOOperatingMode() = default;
  // Takes the mode's identity out of the private controls; without one there, the key is invalid.
  KVLAPOOperatingMode(KVLQTVValueList publicControls, KVLQTVValueList privateControls,
                      KVLAPOChainDefinition chains, bool autoMic);

  const KVLAPOOperatingModeKey& GetKey() const { return key_; }
  const KVLQTVValueList& GetPublicControls() const { return publicControls_; }
  const KVLQTVValueList& GetPrivateControls() const { return privateControls_; }
  // Both lists; a control that is in both has its private value.
  const KVLQTVValueList& GetAllControls() const { return allControls_; }
  const KVLAPOChainDefinition& GetChainDefinition() const { return chains_; }
  bool IsAutoMic() const { return autoMic_; }

 private:
  KVLAPOOperatingModeKey key_;
  KVLQTVValueList publicControls_;
  KVLQTVValueList privateControls_;
  KVLQTVValueList allControls_;
  KVLAPOChainDefinition chains_;
  bool autoMic_ = false;
};
