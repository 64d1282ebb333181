#pragma once

#include <cstdint>
#include <map>

#include "model/KVLQTVNameList.h"
#include "model/KVLQTVValue.h"

// Values by their own names, in byte order and with case.
using KVLQTVValueMap = std::map<std::string, KVLQTVValue, std::less<>>;

// A set of named values: the controls of a mode, the configuration's properties.
class KVLQTVValueList {
 public:
  // Any other number replaces, too.
  enum class MergeMode : uint32_t { Replace, OverwriteAndAdd, OverwriteExisting, AddMissing, Remove };

  // Null when absent. The pointer is valid until its entry is removed.
  KVLQTVValue* Find(std::string_view name);
  const KVLQTVValue* Find(std::string_view name) const;

  // Stores the value under its name, replacing an entry of that name.
  void Set(KVLQTVValue value);
  void Merge(const KVLQTVValueList& other, MergeMode mode);
  void RemoveNames(const KVLQTVNameList& names);
  void Clear() { values_.clear(); }

  const KVLQTVValueMap& GetValues() const { return values_; }
  bool empty() const { return values_.empty(); }
  auto begin() { return values_.begin(); }
  auto end() { return values_.end(); }
  auto begin() const { return values_.begin(); }
  auto end() const { return values_.end(); }

 private:
  KVLQTVValueMap values_;
};
