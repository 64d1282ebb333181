// COM hosts load and unload a server again and again, but the statically linked C++ runtime assumes
// that it lives as long as the process. These definitions replace the parts of it that would leak.

#include <windows.h>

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

}  // namespace

namespace __cxxabiv1 {

extern "C" __cxa_eh_globals* __cxa_get_globals() noexcept { return exceptionStates.OfThisThread(); }
extern "C" __cxa_eh_globals* __cxa_get_globals_fast() noexcept { return exceptionStates.OfThisThread(); }

}  // namespace __cxxabiv1
