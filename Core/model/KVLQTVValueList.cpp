#include "model/KVLQTVValueList.h"

#include <utility>

const KVLQTVValue* KVLQTVValueList::Find(std::string_view name) const {
  const auto found = values_.find(name);
  return found == values_.end() ? nullptr : &found->second;
}

KVLQTVValue* KVLQTVValueList::Find(std::string_view name) {
  return const_cast<KVLQTVValue*>(std::as_const(*this).Find(name));
}

void KVLQTVValueList::Set(KVLQTVValue value) {
  // Lists are mostly filled in name order, which the hint makes cheap.
  std::string name = value.GetName();
  values_.insert_or_assign(values_.end(), std::move(name), std::move(value));
}

void KVLQTVValueList::Merge(const KVLQTVValueList& other, MergeMode mode) {
  switch (mode) {
    case MergeMode::OverwriteAndAdd:
      for (const auto& [name, value] : other) Set(value);
      break;
    case MergeMode::OverwriteExisting:
      for (const auto& [name, value] : other) {
        if (KVLQTVValue* existing = Find(name)) *existing = value;
      }
      break;
    case MergeMode::AddMissing:
      values_.insert(other.begin(), other.end());
      break;
    case MergeMode::Remove: {
      KVLQTVNameList names;
      for (const auto& [name, value] : other) names.push_back(name);
      RemoveNames(names);
      break;
    }
    default:
      values_ = other.values_;
  }
}

void KVLQTVValueList::RemoveNames(const KVLQTVNameList& names) {
  for (const std::string& name : names) values_.erase(name);
}
