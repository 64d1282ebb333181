// COM hosts load and unload a server again and again, but the statically linked C++ runtime assumes
// that it lives as long as the process. These definitions replace the parts of it that would leak.

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cxxabi.h>

namespace __gnu_cxx {
void __freeres();
}

namespace {

// The layout that the C++ ABI gives a thread's exception state.
struct ExceptionState {
  void* caughtExceptions;
  unsigned int uncaughtExceptions;
};

// The runtime's own version takes a TLS index that it never gives back.
class ExceptionStates {
 public:
  ExceptionStates() : slot_(FlsAlloc([](void* state) { std::free(state); })) {}

  ~ExceptionStates() {
    FlsFree(slot_);
    __gnu_cxx::__freeres();  // the reserve from which exceptions are thrown when memory runs out
  }

  __cxxabiv1::__cxa_eh_globals* OfThisThread() {
    void* state = FlsGetValue(slot_);
    if (!state) {
      state = std::calloc(1, sizeof(ExceptionState));
      if (!state || !FlsSetValue(slot_, state)) {
        std::free(state);
        state = &lastResort_;
      }
    }
    return static_cast<__cxxabiv1::__cxa_eh_globals*>(state);
  }

 private:
  DWORD slot_;
  ExceptionState lastResort_ = {};
};

// Made before every other static object and destroyed after it, since any of them may throw.
[[gnu::init_priority(101)]] ExceptionStates exceptionStates;

// The flags in the guard of a function-local static. The compiler tests the first byte itself; the
// others are the runtime's, whose own version locks with a semaphore that it never closes.
struct StaticGuard {
  explicit StaticGuard(__cxxabiv1::__guard* guard)
      : built(reinterpret_cast<char*>(guard)[0]), claimed(reinterpret_cast<char*>(guard)[1]) {}

  std::atomic_ref<char> built;
  std::atomic_ref<char> claimed;
};

}  // namespace

namespace __cxxabiv1 {

extern "C" __cxa_eh_globals* __cxa_get_globals() noexcept { return exceptionStates.OfThisThread(); }
extern "C" __cxa_eh_globals* __cxa_get_globals_fast() noexcept { return exceptionStates.OfThisThread(); }

// True when the caller is to build the static. Threads seldom meet here, so the others just poll.
extern "C" int __cxa_guard_acquire(__guard* guard) {
  for (const StaticGuard flags(guard); !flags.built; Sleep(1)) {
    if (!flags.claimed.exchange(true)) return true;
  }
  return false;
}
extern "C" void __cxa_guard_release(__guard* guard) noexcept { StaticGuard(guard).built = true; }
extern "C" void __cxa_guard_abort(__guard* guard) noexcept { StaticGuard(guard).claimed = false; }

}  // namespace __cxxabiv1
