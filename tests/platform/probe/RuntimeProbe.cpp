// A DLL on the controller's runtime that uses all of it that could outlive an unload.

#include <windows.h>

#include <atomic>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

std::atomic<int> attempts = 0;

// The first attempt throws. Each takes long enough for other threads to arrive.
std::vector<int> MakeTable() {
  const int attempt = ++attempts;
  Sleep(2);
  if (attempt == 1) throw std::runtime_error("not yet");
  static const std::vector<int> nested(100, attempt);
  return nested;
}

}  // namespace

// Which attempt has built a function-local static; 0 for the caller whose attempt throws.
extern "C" __declspec(dllexport) int ReadLocalStatic() {
  try {
    static const std::vector<int> table = MakeTable();
    return table.back();
  } catch (const std::runtime_error&) {
    return 0;
  }
}

extern "C" __declspec(dllexport) double ThroughStreams(double number) {
  std::stringstream stream;
  stream << number;
  stream >> number;
  std::cout << std::flush;
  return number;
}
