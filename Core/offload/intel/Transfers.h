// What the two Intel channels have in common.
#pragma once

#include <windows.h>

#include <algorithm>
#include <span>
#include <string>

// The most that one parameter can carry.
inline constexpr size_t kMaxParameterBytes = 64000;

// A name or a version as the driver gives it: a full field has no terminator.
struct ModuleText {
  std::string ToString() const { return std::string(characters, std::ranges::find(characters, '\0')); }

  char characters[64];
};

struct ModuleInfo {
  std::string name;
  std::string version;
};

template <class Block>
std::span<const std::byte> BytesOf(const Block& block) {
  return std::as_bytes(std::span(&block, 1));
}

template <class Block>
std::span<std::byte> WritableBytesOf(Block& block) {
  return std::as_writable_bytes(std::span(&block, 1));
}

// The transfers of one client call. Many a failed write does not stop the ones after it; it is
// remembered here, so that the call still ends as a failure.
class Transfers {
 public:
  Transfers(const Transfers&) = delete;
  Transfers& operator=(const Transfers&) = delete;

  void NoteFailure() { record_->failed_ = true; }

  // The result of the call, given that of its last step.
  HRESULT Conclude(HRESULT result = S_OK) const {
    return record_->failed_ && SUCCEEDED(result) ? E_FAIL : result;
  }

 protected:
  explicit Transfers(bool setDefault) : setDefault_(setDefault) {}
  // More transfers of the same call, with a set of their own. Their failures go on the call's record.
  Transfers(Transfers& call, bool setDefault) : setDefault_(setDefault), record_(call.record_) {}

  // Selects the DSP's default parameter set.
  const uint8_t setDefault_;

 private:
  bool failed_ = false;
  Transfers* const record_ = this;
};
