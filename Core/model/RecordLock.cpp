#include "model/RecordLock.h"

#include <map>
#include <memory>

#include "model/Text.h"
#include "platform/CriticalSection.h"

struct SharedRecordLock {
  CriticalSection section;
  size_t users = 0;
};

namespace {

// A lock lives while a store is bound to it, so the table is empty whenever the DLL may unload.
struct RecordLockTable {
  CriticalSection lock;
  std::map<std::wstring, std::unique_ptr<SharedRecordLock>> locks;
} recordLocks;

}  // namespace

RecordLock::~RecordLock() { Bind({}, {}); }

void RecordLock::Bind(const std::wstring& keyPath, const std::wstring& valueName) {
  std::wstring name;
  if (!keyPath.empty()) {
    // A value name may hold any character, a key path no zero.
    name = keyPath + L'\0' + valueName;
    for (wchar_t& character : name) character = FoldCase(character);
  }
  const std::lock_guard guard(recordLocks.lock);
  if (shared_ && --shared_->users == 0) {
    std::erase_if(recordLocks.locks, [&](const auto& entry) { return entry.second.get() == shared_; });
  }
  shared_ = nullptr;
  if (name.empty()) return;
  auto& entry = recordLocks.locks[name];
  if (!entry) entry = std::make_unique<SharedRecordLock>();
  shared_ = entry.get();
  ++shared_->users;
}

void RecordLock::lock() {
  if (shared_) shared_->section.lock();
}

void RecordLock::unlock() {
  if (shared_) shared_->section.unlock();
}
