#pragma once

#include "platform/UniqueResource.h"

class KVLThreadBasic;

class IKVLThreadBasicWorker {
 public:
  virtual ~IKVLThreadBasicWorker() = default;
  // Runs on the new thread, and must return once the manual-reset `stopEvent` is set.
  virtual bool Run(KVLThreadBasic& thread, HANDLE stopEvent) = 0;
};

// One background thread with its stop event. It has no lock: one thread at a time controls it.
class KVLThreadBasic {
 public:
  KVLThreadBasic();
  ~KVLThreadBasic() { Stop(); }

  // A null worker keeps the one given before. Fails until the previous thread has been stopped.
  bool Start(IKVLThreadBasicWorker* worker);
  // Terminates a worker that has not returned in time. A time-out of 0 means 5000 ms.
  // Called by the worker itself it only sets the event, and the next Stop collects the thread; so the
  // owner must never be destroyed from the worker's thread.
  void Stop(DWORD timeoutMs = 0);

  bool IsCurrentThread() const { return threadId_ == GetCurrentThreadId(); }

 private:
  static unsigned __stdcall ThreadProc(void* self) noexcept;

  UniqueHandle stopEvent_;
  UniqueHandle thread_;
  unsigned threadId_ = 0;
  IKVLThreadBasicWorker* worker_ = nullptr;
};
