#include "model/KVLThreadBasic.h"

#include <process.h>

namespace {

constexpr DWORD kDefaultTimeoutMs = 5000;
constexpr unsigned kExitSucceeded = 1;
constexpr unsigned kExitFailed = 0xFFFFFFFF;

}  // namespace

KVLThreadBasic::KVLThreadBasic() : stopEvent_(CreateEventW(nullptr, /*manual reset*/ TRUE, FALSE, nullptr)) {}

bool KVLThreadBasic::Start(IKVLThreadBasicWorker* worker) {
  if (thread_) return false;
  if (worker) worker_ = worker;
  if (!worker_ || !stopEvent_) return false;
  ResetEvent(stopEvent_.get());
  // The worker may look at the handle and the id, so it runs only once they are stored.
  thread_.reset(
      reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, ThreadProc, this, CREATE_SUSPENDED, &threadId_)));
  if (thread_) ResumeThread(thread_.get());
  return static_cast<bool>(thread_);
}

void KVLThreadBasic::Stop(DWORD timeoutMs) {
  if (!thread_) return;
  SetEvent(stopEvent_.get());
  // A thread cannot wait for itself. So the owner must never be destroyed from the worker: the
  // destructor would return at once and leave the worker running on a wrapper that is gone.
  if (IsCurrentThread()) return;
  if (WaitForSingleObject(thread_.get(), timeoutMs ? timeoutMs : kDefaultTimeoutMs) == WAIT_TIMEOUT) {
    TerminateThread(thread_.get(), kExitFailed);
  }
  thread_.reset();
  threadId_ = 0;
  worker_ = nullptr;
}

unsigned __stdcall KVLThreadBasic::ThreadProc(void* self) noexcept {
  auto& thread = *static_cast<KVLThreadBasic*>(self);
  try {
    return thread.worker_->Run(thread, thread.stopEvent_.get()) ? kExitSucceeded : kExitFailed;
  } catch (...) {
    return kExitFailed;
  }
}
