/*
 * Copies the control descriptions out of the library while loading, and answers lookups from those
 * copies afterwards. The library object lives only during the load and holds one process at a
 * time, so each process is read before the next is created. The name index holds positions in the
 * sorted controls and is therefore built last; reordering the controls later would break it.
 */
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
  // A name that is already present is not replaced: with "Gain" at 3 and "gain" at 4, both
  // spellings find 3.
  for (size_t index = 0; index < controls_.size(); ++index)
    firstOfName_.emplace(controls_[index].name, index);
}

void KVLAPOProcessInfo::AddControlsOf(IKVLTechProcess& process) {
  const KVLTechControlDescriptor* descriptors = nullptr;
  int32_t count = process.GetControls(&descriptors);
  // Only an answer of exactly zero leads to the second query; a negative count just skips the
  // loop.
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

size_t KVLAPOProcessInfo::NameHash::operator()(std::string_view name) const {
  // FNV-1a
  uint64_t hash = 0xCBF29CE484222325;
  // Case is folded here because names that compare equal must also hash alike, or a lookup could
  // miss them.
  for (const char character : name) hash = (hash ^ static_cast<uint8_t>(FoldCase(character))) * 0x100000001B3;
  return hash;
}

const KVLQTVControlInfo* KVLAPOProcessInfo::FindControlInfo(const KVLQTVValue& control) const {
  const auto found = firstOfName_.find(control.GetShortName());
  return found == firstOfName_.end() ? nullptr : &controls_[found->second];
}

bool KVLAPOProcessInfo::GetControlInfo(const KVLQTVValue& control, KVLQTVControlInfo& info) const {
  const KVLQTVControlInfo* found = FindControlInfo(control);
  if (found) info = *found;
  return found != nullptr;
}
