#include "model/KVLAPOProcessInfo.h"

#include "model/KVLAPOProcessLibrary.h"
#include "model/Text.h"

namespace {

constexpr auto kSortsBefore = [](std::string_view a, std::string_view b) {
  return CompareIgnoringCase(a, b) < 0;
};

}  // namespace

void KVLAPOProcessInfo::LoadProcesses(const wchar_t* folder) {
  KVLAPOProcessLibrary library(folder);
  processNames_ = library.EnumerateProcesses();
  for (const std::string& name : processNames_) {
    library.SetProcessName(name);
    if (library.CreateTechProcess(name)) AddControlsOf(library.GetProcess());
  }
  std::ranges::sort(controls_, kSortsBefore, &KVLQTVControlInfo::name);
}

void KVLAPOProcessInfo::AddControlsOf(IKVLTechProcess& process) {
  const KVLTechControlDescriptor* descriptors = nullptr;
  int32_t count = process.GetControls(&descriptors);
  const bool withScale = count == 0;
  if (withScale) count = process.GetControlsWithScale(&descriptors);
  for (int32_t i = 0; i < count; ++i) {
    KVLQTVControlInfo& control = controls_.emplace_back();
    if (withScale) {
      control.InitFromDescriptor(descriptors[i]);
    } else {
      control.InitFromUnscaledDescriptor(descriptors[i]);
    }
  }
}

auto KVLAPOProcessInfo::FindControlByName(Controls controls, std::string_view name) -> Controls::iterator {
  return std::ranges::lower_bound(controls, name, kSortsBefore, &KVLQTVControlInfo::name);
}

const KVLQTVControlInfo* KVLAPOProcessInfo::FindControlInfo(const KVLQTVValue& control) const {
  const Controls controls = controls_;
  const std::string_view name = control.GetShortName();
  const auto found = FindControlByName(controls, name);
  return found != controls.end() && CompareIgnoringCase(found->name, name) == 0 ? &*found : nullptr;
}

bool KVLAPOProcessInfo::GetControlInfo(const KVLQTVValue& control, KVLQTVControlInfo& info) const {
  const KVLQTVControlInfo* found = FindControlInfo(control);
  if (found) info = *found;
  return found != nullptr;
}
