#pragma once

#include <algorithm>
#include <string>
#include <vector>

// An ordered list of names, such as the value names of an enumerated control.
class KVLQTVNameList : public std::vector<std::string> {
 public:
  using vector::vector;

  bool Contains(const std::string& name) const { return std::find(begin(), end(), name) != end(); }

  // Removes the first occurrence only.
  void Remove(const std::string& name) {
    const auto found = std::find(begin(), end(), name);
    if (found != end()) erase(found);
  }
};
