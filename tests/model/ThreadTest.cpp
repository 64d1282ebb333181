/*
 * Drives KVLThreadBasic with real threads and judges each run by the thread's exit code. Run opens
 * a handle to its own thread, so a test can still wait for the thread and read its code after
 * KVLThreadBasic is done with it. StartOn has to come before ExitCode, because self is filled on
 * the worker's thread just before started is set.
 */
#include "model/KVLThreadBasic.h"

#include "tests/support/Testing.h"

namespace {

struct Worker : IKVLThreadBasicWorker {
  bool Run(KVLThreadBasic& thread, HANDLE stopEvent) override {
    self.reset(OpenThread(THREAD_QUERY_INFORMATION | SYNCHRONIZE, FALSE, GetCurrentThreadId()));
    // The zero timeout only polls. On a second start it shows whether the event set by the earlier
    // Stop is still set.
    stoppedAtStart = WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0;
    started.Set();
    return body(thread, stopEvent);
  }

  void StartOn(KVLThreadBasic& thread) {
    REQUIRE(thread.Start(this));
    REQUIRE(started.Wait());
  }

  DWORD ExitCode() const {
    DWORD code = 0;
    REQUIRE(WaitForSingleObject(self.get(), 20000) == WAIT_OBJECT_0);
    GetExitCodeThread(self.get(), &code);
    return code;
  }

  std::function<bool(KVLThreadBasic&, HANDLE)> body = [](KVLThreadBasic&, HANDLE stopEvent) {
    // Twice, since every wait must see the event.
    return WaitForSingleObject(stopEvent, INFINITE) == WAIT_OBJECT_0 &&
           WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0;
  };
  Signal started;
  UniqueHandle self;
  bool stoppedAtStart = false;
};

}  // namespace

TEST_CASE("a worker runs until Stop or the destructor ends it") {
  Worker worker;
  {
    KVLThreadBasic thread;
    thread.Stop();
    CHECK_FALSE(thread.Start(nullptr));
    worker.StartOn(thread);
    CHECK_FALSE(thread.Start(&worker));
    CHECK(FinishesPromptly([&] { thread.Stop(); }));
    CHECK(worker.ExitCode() == 1);

    worker.StartOn(thread);
    CHECK_FALSE(worker.stoppedAtStart);
  }
  CHECK(worker.ExitCode() == 1);
}

TEST_CASE("a worker that fails or throws ends only its own thread") {
  Worker worker;
  SUBCASE("fails") {
    worker.body = [](KVLThreadBasic&, HANDLE) { return false; };
  }
  SUBCASE("throws") {
    worker.body = [](KVLThreadBasic&, HANDLE) -> bool { throw 1; };
  }
  KVLThreadBasic thread;
  worker.StartOn(thread);
  CHECK(worker.ExitCode() == 0xFFFFFFFF);
}

TEST_CASE("a worker that ignores its stop event is terminated, by default after five seconds") {
  Worker worker;
  // This body never looks at the event and never returns, so only termination can end the thread.
  worker.body = [](KVLThreadBasic&, HANDLE) { return SleepEx(INFINITE, FALSE) == 0; };
  KVLThreadBasic thread;
  worker.StartOn(thread);
  CHECK(FinishesPromptly([&] { thread.Stop(50); }));
  CHECK(worker.ExitCode() == 0xFFFFFFFF);

  worker.StartOn(thread);
  const ULONGLONG start = GetTickCount64();
  thread.Stop(0);
  // Stop(0) waits for the default time, not for no time. The bound stays 100 ms under five seconds
  // to allow for the coarse tick count.
  CHECK(GetTickCount64() - start >= 4900);
  CHECK(worker.ExitCode() == 0xFFFFFFFF);
}

TEST_CASE("a worker that stops its own thread is not terminated") {
  Worker worker;
  worker.body = [](KVLThreadBasic& thread, HANDLE stopEvent) {
    thread.Stop(1);
    return WaitForSingleObject(stopEvent, 0) == WAIT_OBJECT_0;
  };
  KVLThreadBasic thread;
  worker.StartOn(thread);
  // Code 1 means that the body ran on after its own Stop returned and found the event set.
  CHECK(worker.ExitCode() == 1);
}
