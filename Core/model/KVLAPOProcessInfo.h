#pragma once

#include <span>

#include "model/KVLQTVControlInfo.h"
#include "model/KVLQTVValue.h"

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
  using Controls = std::span<const KVLQTVControlInfo>;

  // The first control that does not sort before the name.
  static Controls::iterator FindControlByName(Controls controls, std::string_view name);

  void LoadProcesses(const wchar_t* folder);
  void AddControlsOf(IKVLTechProcess& process);

  std::vector<std::string> processNames_;
  std::vector<KVLQTVControlInfo> controls_;
};
