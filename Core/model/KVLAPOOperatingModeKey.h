#pragma once

#include "model/KVLQTVValueList.h"

// The identity of an operating mode: its operating-mode text and its speaker-type text.
class KVLAPOOperatingModeKey {
 public:
  // Both texts have their defaults, which make a key invalid.
  KVLAPOOperatingModeKey();

  bool operator==(const KVLAPOOperatingModeKey&) const = default;
  bool IsValid() const;

  // A value that the list lacks goes back to its default. Returns IsValid().
  bool ReadFromList(const KVLQTVValueList& list);
  KVLQTVValueList ToList() const;

  // What clients see, and the name of the registry value that holds the mode's controls.
  std::wstring GetName() const;
  const KVLQTVValue& GetSpeakerType() const { return speakerType_; }

 private:
  KVLQTVValue operatingMode_;
  KVLQTVValue speakerType_;
};
