/*
 * Splits a mode's configured lists into its key, its remaining private controls and one merged
 * list.
 */
#include "model/KVLAPOOperatingMode.h"

KVLAPOOperatingMode::KVLAPOOperatingMode(KVLQTVValueList publicControls, KVLQTVValueList privateControls,
                                         KVLAPOChainDefinition chains, bool autoMic)
    : publicControls_(std::move(publicControls)),
      privateControls_(std::move(privateControls)),
      chains_(std::move(chains)),
      autoMic_(autoMic) {
  using enum KVLQTVValueList::MergeMode;
  key_.ReadFromList(privateControls_);
  // The key has to be read before this, which removes the values it is read from.
  privateControls_.Merge(key_.ToList(), Remove);
  allControls_.Merge(publicControls_, Replace);
  allControls_.Merge(privateControls_, OverwriteAndAdd);
}
