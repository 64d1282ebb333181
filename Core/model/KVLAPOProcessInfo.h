#pragma once

#include <unordered_map>

#include "model/KVLQTVControlInfo.h"
#include "model/KVLQTVValue.h"
#include "model/Text.h"

// The catalogue of the processing blocks' controls, copied out of the processing technology library.
// A library that is missing or unusable gives an empty or partial catalogue, never an error.
class KVLAPOProcessInfo {
 public:
  // See KVLAPOProcessLibrary for `folder`.
  explicit KVLAPOProcessInfo(const wchar_t* folder) { LoadProcesses(folder); }

  // Both look the control up by its short name, without regard to case.
  const KVLQTVControlInfo* FindControlInfo(const KVLQTVValue& control) const;
  bool GetControlInfo(const KVLQTVValue& control, KVLQTVControlInfo& info) const;

 private:
  // Names without regard to case.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
  };
  struct NameEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return EqualsIgnoringCase(a, b); }
  };

  void LoadProcesses(const wchar_t* folder);
  void AddControlsOf(IKVLTechProcess& process);

  std::vector<std::string> processNames_;
  std::vector<KVLQTVControlInfo> controls_;  // sorted by name
  // Where each name stands first among the controls, which is the one that a search of their order
  // finds. A lookup here compares one name, where the search compares several letter by letter.
  std::unordered_map<std::string, size_t, NameHash, NameEqual> firstOfName_;
};
