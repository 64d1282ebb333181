#pragma once

#include <string>

struct SharedRecordLock;

// The lock of one settings record, shared by every store of the process that writes it, so that
// reading, merging and writing the record is one step among them. Other processes are not held off.
// Recursive; for use with std::lock_guard.
class RecordLock {
 public:
  RecordLock() = default;
  ~RecordLock();
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;

  // The record is the value `valueName` of the key `keyPath`; both compare without regard to the case of
  // A to Z, as this system's names do (the registry folds further letters). An empty path is no record,
  // and locking it does nothing.
  void Bind(const std::wstring& keyPath, const std::wstring& valueName);

  void lock();
  void unlock();

 private:
  SharedRecordLock* shared_ = nullptr;
};
