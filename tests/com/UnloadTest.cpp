#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <list>
#include <optional>
#include <process.h>

#include "sim/AudioEngine.h"
#include "sim/ImportHook.h"
#include "tests/com/Walk.h"
#include "tests/support/Process.h"

namespace {

const std::string kConfiguration = ConfigXml(ModeXml("Music", {{"ORVO-KDHD Level", "40.0"}}));

ComPtr<IKVLEndpointInfo> OpenEndpoint(const ControllerDll& dll) {
  const auto system = dll.Create<IKVLAPOSystem>(CLSID_KVLAPOSystem);
  REQUIRE(system->InitializeSystem(nullptr) == S_OK);
  return Get(Get(system, &IKVLAPOSystem::EnumerateKVLEndpoints), &IKVLEndpointEnumerator::Next);
}

ComPtr<IKVLOperatingMode> OpenMode(const ControllerDll& dll) { return ModesOf(OpenEndpoint(dll)).at(0); }

ComPtr<IKVLAPOControl> OpenControl(const ControllerDll& dll) {
  return FindControl(OpenMode(dll), L"ORVO-KDHD Level");
}

// The exit codes of a child whose audio client or audio device was called as the process exited, and of
// one whose call returned before it came to the point where the exit was to end it.
constexpr DWORD kCalledAudioClient = 44;
constexpr DWORD kCalledDevice = 45;
constexpr DWORD kCallEnded = 46;

std::string EnvironmentText(const char* name) {
  char text[64] = {};
  const DWORD length = GetEnvironmentVariableA(name, text, sizeof(text));
  return length < sizeof(text) ? std::string(text, length) : std::string();
}

// Written by the host DLL as the last step of its detach; a child of its own for each run that may run
// beside others.
std::filesystem::path LateReleaseMarker() {
  return sim::ProgramFolder() /
         ("late release ended" + EnvironmentText("HOST_ORDER") + EnvironmentText("CUT_SHORT_AT"));
}

// Once the exit has begun, any call into the device ends the process with kCalledDevice. The device stays
// until then: the objects of the DLL, and this, hold it.
class DeviceLeftToExit {
 public:
  explicit DeviceLeftToExit(sim::Device& device) : device_(device) { device_.AddRef(); }
  void ExitBegins() const {
    device_.onCall = [] { TerminateProcess(GetCurrentProcess(), kCalledDevice); };
  }

 private:
  sim::Device& device_;
};

// A registration that cannot begin ends in an exception inside the DLL.
void ThrowInside(const ControllerDll& dll) {
  const sim::ImportHook hook(
      dll.module(), "RegDeleteTreeW", +[](HKEY, LPCWSTR) -> LSTATUS { return ERROR_ACCESS_DENIED; });
  HRESULT onOtherThread = S_OK;
  RunOnThreads(1, [&](int) { onOtherThread = dll.Call("DllRegisterServer"); });
  REQUIRE(onOtherThread == E_ACCESSDENIED);
  REQUIRE(dll.Call("DllRegisterServer") == E_ACCESSDENIED);
}

// A thread that the exit ends inside a call of ours, with whatever locks the call holds then.
struct CutShort {
  static inline std::atomic<DWORD> thread = 0;
  // The sections that it entered, and how many of them it still held when it stopped.
  static inline std::array<CRITICAL_SECTION*, 256> entered = {};
  static inline size_t enteredCount = 0;
  static inline std::atomic<long> held = -1;

  // When the process exits, Windows ends it at once where a thread enters a section whose owner has
  // been ended; Wine lets the thread in, so the entry is told by the process's exit code.
  static void WINAPI Enter(CRITICAL_SECTION* section) {
    const DWORD self = GetCurrentThreadId();
    if (self == thread) {
      if (enteredCount < entered.size()) entered[enteredCount++] = section;
    } else if (thread && section->OwningThread == ULongToHandle(thread)) {
      TerminateProcess(GetCurrentProcess(), kEnteredHeldLock);
    }
    EnterCriticalSection(section);
  }

  // Never returns on that thread once it owns a section of ours: the call stays inside, holding what it
  // holds.
  static void HoldWhileOwning() {
    const DWORD self = GetCurrentThreadId();
    if (self != thread) return;
    const auto owned = std::count_if(
        entered.begin(), entered.begin() + enteredCount,
        [&](const CRITICAL_SECTION* section) { return section->OwningThread == ULongToHandle(self); });
    if (owned == 0) return;
    held = static_cast<long>(owned);
    Sleep(INFINITE);
  }

  static LONG WINAPI QueryValue(HANDLE key, void* name, int kind, void* information, ULONG length,
                                ULONG* needed) {
    using NativeQuery = LONG(WINAPI*)(HANDLE, void*, int, void*, ULONG, ULONG*);
    static const NativeQuery query =
        FindExport<NativeQuery>(GetModuleHandleW(L"ntdll.dll"), "NtQueryValueKey");
    HoldWhileOwning();
    return query(key, name, kind, information, length, needed);
  }

  static void* RuntimeAllocate(size_t size) {
    using Allocation = void*(__cdecl*)(size_t);
    static const Allocation allocate = FindExport<Allocation>(GetModuleHandleW(L"msvcrt.dll"), "malloc");
    return allocate(size);
  }

  static void* __cdecl Allocate(size_t size) {
    HoldWhileOwning();
    return RuntimeAllocate(size);
  }

  // The allocations and frees of that thread, counted from 0; it stays inside the one with this number,
  // whatever it holds, and before it takes or gives back the memory.
  static inline long holdAt = -1;
  static inline long counted = 0;

  static void HoldAtCount() {
    if (GetCurrentThreadId() != thread || counted++ != holdAt) return;
    held = 1;
    Sleep(INFINITE);
  }

  static void* __cdecl AllocateCounted(size_t size) {
    HoldAtCount();
    return RuntimeAllocate(size);
  }

  static void __cdecl FreeCounted(void* memory) {
    using RuntimeFree = void(__cdecl*)(void*);
    static const RuntimeFree release = FindExport<RuntimeFree>(GetModuleHandleW(L"msvcrt.dll"), "free");
    HoldAtCount();
    release(memory);
  }

  static constexpr DWORD kEnteredHeldLock = 43;
};

// What the host holds until its detach, and a call is made on.
struct HeldObjects {
  IKVLEndpointInfo* endpoint;
  IKVLOperatingMode* mode;
  IKVLAPOControl* control;
  IKVLAPOOpModeEnumerator* modes;
};

// A call that holds locks of ours across some of its imports, and the import at whose first call with a
// lock held the exit ends it.
struct CallCutShort {
  std::string_view name;
  const char* heldAt;
  HRESULT (*call)(const HeldObjects&);
};

// A registry read comes under the locks of a store; an allocation, under the lock of the live modes too,
// as a mode is made.
const CallCutShort kCallsCutShort[] = {
    {"put_OpMode", "NtQueryValueKey", [](const HeldObjects& on) { return on.endpoint->put_OpMode(on.mode); }},
    {"SetDefault", "NtQueryValueKey", [](const HeldObjects& on) { return on.endpoint->SetDefault(); }},
    {"SetConfig", "NtQueryValueKey",
     [](const HeldObjects& on) { return on.endpoint->SetConfig(kKVLAPO_EPCfg_None); }},
    {"get_OpMode", "NtQueryValueKey",
     [](const HeldObjects& on) {
       IKVLOperatingMode* mode = nullptr;
       return on.endpoint->get_OpMode(&mode);
     }},
    {"the mode enumerator's Next", "malloc",
     [](const HeldObjects& on) {
       IKVLOperatingMode* mode = nullptr;
       return on.modes->Next(&mode);
     }},
    {"put_Value", "NtQueryValueKey", [](const HeldObjects& on) { return on.control->put_Value(30); }},
    {"RestoreDefaults", "NtQueryValueKey", [](const HeldObjects& on) { return on.mode->RestoreDefaults(); }},
    {"put_APOEnable", "NtQueryValueKey", [](const HeldObjects& on) { return on.mode->put_APOEnable(0); }},
};

// The writes that empty and refill a list of the mode's values, which a thread ended inside them leaves
// half destroyed: each is ended at each allocation and free that it makes.
constexpr std::string_view kWritesCutAnywhere[] = {"RestoreDefaults", "put_APOEnable"};

// The host's DLL is loaded before ours or after it. When the process exits, a DLL that was initialised
// later is detached earlier.
constexpr std::string_view kHostOrders[] = {"host first", "host last"};

// Runs a child once with the host loaded in each order. Each run must end by the child's own exit, after
// the host's detach has run to its end.
void RunInEachOrder(const std::string& child) {
  for (const std::string_view order : kHostOrders) {
    CAPTURE(order);
    // The child finds its order by this name.
    REQUIRE(SetEnvironmentVariableA("HOST_ORDER", std::string(order).c_str()));
    std::filesystem::remove(LateReleaseMarker());
    CHECK(RunSkippedCase(child) == kCleanExit);
    CHECK(std::filesystem::remove(LateReleaseMarker()));
  }
  SetEnvironmentVariableA("HOST_ORDER", nullptr);
}

// The late-release host and our DLL, loaded in the order that the parent chose.
class HostAndDll {
 public:
  HostAndDll() {
    char order[16] = {};
    REQUIRE(GetEnvironmentVariableA("HOST_ORDER", order, sizeof(order)) > 0);
    REQUIRE(std::ranges::find(kHostOrders, order) != std::end(kHostOrders));
    if (order == kHostOrders[0]) host_.reset(LoadLibraryW(L"late_release_host.dll"));
    dll.emplace();
    if (!host_) host_.reset(LoadLibraryW(L"late_release_host.dll"));
    REQUIRE(host_);
  }

  // The host releases them as it is detached.
  void HoldUntilDetach(IUnknown* first, IUnknown* second, IUnknown* third, IUnknown* fourth) const {
    FindExport<void (*)(const wchar_t*, IUnknown*, IUnknown*, IUnknown*, IUnknown*)>(
        host_.get(), "HoldUntilDetach")(LateReleaseMarker().c_str(), first, second, third, fourth);
  }

  std::optional<ControllerDll> dll;

 private:
  UniqueLibrary host_;
};

}  // namespace

TEST_CASE("a host loads, uses and frees the DLL 1,500 times and loses nothing") {
  EndProcessAtAnyCrash();
  sim::Machine machine;
  machine.AddEndpoint(L"Speakers", machine.WriteFile(L"config.xml", kConfiguration));
  // What the DLL loads stays, so that only its own comings and goings count.
  const UniqueLibrary techLibrary(LoadLibraryW(L"kvtech64.dll"));
  const UniqueLibrary setupApi(LoadLibraryW(L"setupapi.dll"));

  const auto cycles = [](int count) {
    while (count-- > 0) {
      REQUIRE_FALSE(GetModuleHandleW(L"KVL_Ostrel_Controller.dll"));
      const ControllerDll dll;
      REQUIRE(ValueOf(OpenControl(dll)) == 40);
      ThrowInside(dll);
      REQUIRE(dll.Call("DllCanUnloadNow") == S_OK);
    }
  };
  cycles(10);
  const ProcessUsage before = ProcessUsage::Now();
  cycles(1500);
  CheckNoGrowthSince(before, /*heapSlack=*/0);
}

TEST_CASE("a process that exits with objects alive exits cleanly") {
  CHECK(RunSkippedCase("child: exits with objects alive") == kCleanExit);
}

TEST_CASE("child: exits with objects alive" * doctest::skip()) {
  EndProcessAtAnyCrash();
  const ControllerDll dll;
  ComPtr<IKVLAPOControl> control;
  {
    sim::Machine machine;
    machine.AddEndpoint(L"Speakers", machine.WriteFile(L"config.xml", kConfiguration));
    control = OpenControl(dll);
  }
  REQUIRE(ValueOf(control) == 40);
  ThrowInside(dll);
  std::exit(kCleanExit);
}

TEST_CASE("a DLL that releases our objects as it is detached, before or after our DLL, runs to its end") {
  RunInEachOrder("child: another DLL releases objects as it is detached");
}

TEST_CASE("child: another DLL releases objects as it is detached" * doctest::skip()) {
  EndProcessAtAnyCrash();
  const HostAndDll loaded;
  const ControllerDll& dll = *loaded.dll;
  std::optional<DeviceLeftToExit> device;
  {
    sim::Machine machine;
    device.emplace(machine.AddEndpoint(L"Speakers", machine.WriteFile(L"config.xml", kConfiguration)));
    const auto system = dll.Create<IKVLAPOSystem>(CLSID_KVLAPOSystem);
    REQUIRE(system->InitializeSystem(nullptr) == S_OK);
    const auto endpoints = Get(system, &IKVLAPOSystem::EnumerateKVLEndpoints);
    const auto mode = ModesOf(Get(endpoints, &IKVLEndpointEnumerator::Next)).at(0);
    const auto control = FindControl(mode, L"ORVO-KDHD Level");
    REQUIRE(control->put_Value(30) == S_OK);
    loaded.HoldUntilDetach(mode.Get(), control.Get(), dll.Factory(CLSID_KVLAPOSystem).Get(), endpoints.Get());
  }
  device->ExitBegins();
  std::exit(kCleanExit);
}

TEST_CASE("an analysis object that another DLL releases as it is detached leaves its audio client alone") {
  RunInEachOrder("child: another DLL releases an analysis object as it is detached");
}

TEST_CASE("child: another DLL releases an analysis object as it is detached" * doctest::skip()) {
  EndProcessAtAnyCrash();
  const HostAndDll loaded;
  // The audio clients refer to these, which live on through the exit: a call into a client then ends the
  // process with a code of its own.
  sim::FaultPlan faults;
  std::optional<sim::AudioEngine> engine;
  {
    sim::Machine machine;
    engine.emplace(machine.AddEndpoint(L"Speakers", machine.WriteFile(L"config.xml", kConfiguration)),
                   faults);
    Signal playing;
    engine->onRenderStart = [&] { playing.Set(); };
    ComPtr<IKVLEndpointInfo2> endpoint;
    REQUIRE(OpenEndpoint(*loaded.dll).As(&endpoint) == S_OK);
    const auto analysis = Get(endpoint, &IKVLEndpointInfo2::get_AnalysisData);
    // Ended by the exit while it plays.
    REQUIRE(playing.Wait());
    loaded.HoldUntilDetach(analysis.Get(), endpoint.Get(), nullptr, nullptr);
  }
  engine->onClientCall = [] { TerminateProcess(GetCurrentProcess(), kCalledAudioClient); };
  std::exit(kCleanExit);
}

TEST_CASE("a DLL that releases our objects after the exit ended a call of ours enters none of its locks") {
  for (const CallCutShort& call : kCallsCutShort) {
    const std::string name(call.name);
    CAPTURE(name);
    // The child finds its call by this name.
    REQUIRE(SetEnvironmentVariableA("CUT_SHORT_CALL", name.c_str()));
    RunInEachOrder("child: another DLL releases objects after the exit ends a call");
  }
  SetEnvironmentVariableA("CUT_SHORT_CALL", nullptr);
}

TEST_CASE("a DLL that releases our objects after the exit ended a write anywhere runs to its end") {
  // Children run side by side, each with a marker of its own.
  constexpr long kSideBySide = 8;
  for (const std::string_view call : kWritesCutAnywhere) {
    const std::string name(call);
    CAPTURE(name);
    REQUIRE(SetEnvironmentVariableA("CUT_SHORT_CALL", name.c_str()));
    for (const std::string_view order : kHostOrders) {
      CAPTURE(order);
      REQUIRE(SetEnvironmentVariableA("HOST_ORDER", std::string(order).c_str()));
      long points = -1;  // at which the call was ended, once a child finds the call's end
      for (long first = 0; points < 0; first += kSideBySide) {
        REQUIRE(first < 2000);
        std::vector<std::pair<long, UniqueHandle>> children;
        for (long at = first; at < first + kSideBySide; ++at) {
          REQUIRE(SetEnvironmentVariableA("CUT_SHORT_AT", std::to_string(at).c_str()));
          std::filesystem::remove(LateReleaseMarker());
          children.emplace_back(
              at, StartSkippedCase("child: another DLL releases objects after the exit ends a call"));
        }
        for (auto& [at, child] : children) {
          CAPTURE(at);
          const DWORD code = WaitForExit(child.get());
          if (code == kCallEnded) {
            points = points < 0 ? at : std::min(points, at);
            continue;
          }
          CHECK(code == kCleanExit);
          REQUIRE(SetEnvironmentVariableA("CUT_SHORT_AT", std::to_string(at).c_str()));
          CHECK(std::filesystem::remove(LateReleaseMarker()));
        }
      }
      // Each write empties a list and fills one.
      CHECK(points > 20);
      MESSAGE(name, " ", order, ": ended at ", points, " allocations and frees");
    }
  }
  for (const char* name : {"CUT_SHORT_CALL", "HOST_ORDER", "CUT_SHORT_AT"})
    SetEnvironmentVariableA(name, nullptr);
}

// With CUT_SHORT_AT, the call is ended at that allocation or free of its own, whether it holds a lock or
// not; otherwise at the first import of its row that it makes with a lock held.
TEST_CASE("child: another DLL releases objects after the exit ends a call" * doctest::skip()) {
  EndProcessAtAnyCrash();
  const std::string name = EnvironmentText("CUT_SHORT_CALL");
  const auto row = std::ranges::find(kCallsCutShort, name, &CallCutShort::name);
  REQUIRE(row != std::end(kCallsCutShort));
  const std::string holdAt = EnvironmentText("CUT_SHORT_AT");
  const HostAndDll loaded;
  const ControllerDll& dll = *loaded.dll;
  // Kept until the process has ended, as the exit leaves them.
  const sim::ImportHook enter(dll.module(), "EnterCriticalSection", &CutShort::Enter);
  std::list<sim::ImportHook> holds;
  if (!holdAt.empty()) {
    CutShort::holdAt = std::stol(holdAt);
    holds.emplace_back(dll.module(), "malloc", &CutShort::AllocateCounted);
    holds.emplace_back(dll.module(), "free", &CutShort::FreeCounted);
  } else if (std::string_view(row->heldAt) == "NtQueryValueKey") {
    holds.emplace_back(dll.module(), row->heldAt, &CutShort::QueryValue);
  } else {
    holds.emplace_back(dll.module(), row->heldAt, &CutShort::Allocate);
  }
  static HeldObjects objects;
  static HRESULT (*cutShort)(const HeldObjects&);
  static std::atomic<bool> returned = false;
  std::optional<DeviceLeftToExit> device;
  {
    sim::Machine machine;
    device.emplace(machine.AddEndpoint(L"Speakers", machine.WriteFile(L"config.xml", kConfiguration)));
    const auto endpoint = OpenEndpoint(dll);
    const auto mode = ModesOf(endpoint).at(0);
    const auto control = FindControl(mode, L"ORVO-KDHD Level");
    const auto modes = Get(endpoint, &IKVLEndpointInfo::GetOpModeEnumerator);
    objects = {endpoint.Get(), mode.Get(), control.Get(), modes.Get()};
    cutShort = row->call;
    const auto run = [](void*) -> unsigned {
      CutShort::thread = GetCurrentThreadId();
      const HRESULT result = cutShort(objects);
      returned = true;
      return result;
    };
    CloseHandle(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, run, nullptr, 0, nullptr)));
    for (int waited = 0; CutShort::held < 0 && !returned && waited < 10000; waited += 10) Sleep(10);
    if (returned && !holdAt.empty()) TerminateProcess(GetCurrentProcess(), kCallEnded);
    REQUIRE(CutShort::held > 0);
    loaded.HoldUntilDetach(endpoint.Get(), mode.Get(), control.Get(), modes.Get());
  }
  // The call took no reference of its own: the host's are the last (besides the control's to its mode
  // and the mode's and the enumerator's to the endpoint), so its detach releases all four.
  const auto references = [](IUnknown* object) {
    object->AddRef();
    return object->Release();
  };
  REQUIRE(references(objects.control) == 1);
  REQUIRE(references(objects.mode) == 2);
  REQUIRE(references(objects.modes) == 1);
  REQUIRE(references(objects.endpoint) == 3);
  device->ExitBegins();
  std::exit(kCleanExit);
}
