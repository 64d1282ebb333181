#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <process.h>

#include "sim/ImportHook.h"
#include "tests/com/Walk.h"
#include "tests/support/Process.h"

namespace {

const std::string kConfiguration = ConfigXml(ModeXml("Music", {{"ORVO-KDHD Level", "40.0"}}));

ComPtr<IKVLOperatingMode> OpenMode(const ControllerDll& dll) {
  const auto system = dll.Create<IKVLAPOSystem>(CLSID_KVLAPOSystem);
  REQUIRE(system->InitializeSystem(nullptr) == S_OK);
  const auto endpoint =
      Get(Get(system, &IKVLAPOSystem::EnumerateKVLEndpoints), &IKVLEndpointEnumerator::Next);
  return ModesOf(endpoint).at(0);
}

ComPtr<IKVLAPOControl> OpenControl(const ControllerDll& dll) {
  return FindControl(OpenMode(dll), L"ORVO-KDHD Level");
}

// Written by the host DLL as the last step of its detach.
std::filesystem::path LateReleaseMarker() { return sim::ProgramFolder() / "late release ended"; }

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

  // Never returns on that thread: the call stays inside, holding what it holds.
  static LONG WINAPI QueryValue(HANDLE key, void* name, int kind, void* information, ULONG length,
                                ULONG* needed) {
    using NativeQuery = LONG(WINAPI*)(HANDLE, void*, int, void*, ULONG, ULONG*);
    static const NativeQuery query =
        FindExport<NativeQuery>(GetModuleHandleW(L"ntdll.dll"), "NtQueryValueKey");
    const DWORD self = GetCurrentThreadId();
    if (self == thread) {
      held = static_cast<long>(std::count_if(
          entered.begin(), entered.begin() + enteredCount,
          [&](const CRITICAL_SECTION* section) { return section->OwningThread == ULongToHandle(self); }));
      Sleep(INFINITE);
    }
    return query(key, name, kind, information, length, needed);
  }

  static constexpr DWORD kEnteredHeldLock = 43;
};

// What the host holds until its detach, and a call is made on.
struct HeldObjects {
  IKVLEndpointInfo* endpoint;
  IKVLOperatingMode* mode;
  IKVLAPOControl* control;
};

// Each of them holds a lock of ours across its registry requests.
const std::pair<std::string_view, HRESULT (*)(const HeldObjects&)> kCallsCutShort[] = {
    {"put_OpMode", [](const HeldObjects& on) { return on.endpoint->put_OpMode(on.mode); }},
    {"SetDefault", [](const HeldObjects& on) { return on.endpoint->SetDefault(); }},
    {"get_OpMode",
     [](const HeldObjects& on) {
       IKVLOperatingMode* mode = nullptr;
       return on.endpoint->get_OpMode(&mode);
     }},
    {"put_Value", [](const HeldObjects& on) { return on.control->put_Value(30); }},
    {"RestoreDefaults", [](const HeldObjects& on) { return on.mode->RestoreDefaults(); }},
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

TEST_CASE("a DLL that releases our objects as it is detached, after our DLL, runs to its end") {
  std::filesystem::remove(LateReleaseMarker());
  CHECK(RunSkippedCase("child: another DLL releases objects as it is detached") == kCleanExit);
  CHECK(std::filesystem::exists(LateReleaseMarker()));
}

TEST_CASE("child: another DLL releases objects as it is detached" * doctest::skip()) {
  EndProcessAtAnyCrash();
  // Loaded first, so detached last.
  const UniqueLibrary host(LoadLibraryW(L"late_release_host.dll"));
  REQUIRE(host);
  const ControllerDll dll;
  {
    sim::Machine machine;
    machine.AddEndpoint(L"Speakers", machine.WriteFile(L"config.xml", kConfiguration));
    const auto mode = OpenMode(dll);
    const auto control = FindControl(mode, L"ORVO-KDHD Level");
    REQUIRE(control->put_Value(30) == S_OK);
    const auto holdUntilDetach =
        FindExport<void (*)(const wchar_t*, IUnknown*, IUnknown*, IUnknown*)>(host.get(), "HoldUntilDetach");
    holdUntilDetach(LateReleaseMarker().c_str(), mode.Get(), control.Get(),
                    dll.Factory(CLSID_KVLAPOSystem).Get());
  }
  std::exit(kCleanExit);
}

TEST_CASE("a DLL that releases our objects after the exit ended a call of ours enters none of its locks") {
  for (const auto& call : kCallsCutShort) {
    const std::string name(call.first);
    CAPTURE(name);
    // The child finds its call by this name.
    REQUIRE(SetEnvironmentVariableA("CUT_SHORT_CALL", name.c_str()));
    std::filesystem::remove(LateReleaseMarker());
    CHECK(RunSkippedCase("child: another DLL releases objects after the exit ends a call") == kCleanExit);
    CHECK(std::filesystem::exists(LateReleaseMarker()));
  }
  SetEnvironmentVariableA("CUT_SHORT_CALL", nullptr);
}

TEST_CASE("child: another DLL releases objects after the exit ends a call" * doctest::skip()) {
  EndProcessAtAnyCrash();
  char name[32] = {};
  REQUIRE(GetEnvironmentVariableA("CUT_SHORT_CALL", name, sizeof(name)) > 0);
  const auto row = std::ranges::find_if(kCallsCutShort, [&](const auto& call) { return call.first == name; });
  REQUIRE(row != std::end(kCallsCutShort));
  // Loaded first, so detached last.
  const UniqueLibrary host(LoadLibraryW(L"late_release_host.dll"));
  REQUIRE(host);
  const ControllerDll dll;
  // Kept until the process has ended, as the exit leaves them.
  const sim::ImportHook enter(dll.module(), "EnterCriticalSection", &CutShort::Enter);
  const sim::ImportHook query(dll.module(), "NtQueryValueKey", &CutShort::QueryValue);
  static HeldObjects objects;
  static HRESULT (*cutShort)(const HeldObjects&);
  {
    sim::Machine machine;
    machine.AddEndpoint(L"Speakers", machine.WriteFile(L"config.xml", kConfiguration));
    const auto system = dll.Create<IKVLAPOSystem>(CLSID_KVLAPOSystem);
    REQUIRE(system->InitializeSystem(nullptr) == S_OK);
    const auto endpoint =
        Get(Get(system, &IKVLAPOSystem::EnumerateKVLEndpoints), &IKVLEndpointEnumerator::Next);
    const auto mode = ModesOf(endpoint).at(0);
    const auto control = FindControl(mode, L"ORVO-KDHD Level");
    objects = {endpoint.Get(), mode.Get(), control.Get()};
    cutShort = row->second;
    const auto run = [](void*) -> unsigned {
      CutShort::thread = GetCurrentThreadId();
      return cutShort(objects);
    };
    CloseHandle(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, run, nullptr, 0, nullptr)));
    for (int waited = 0; CutShort::held < 0 && waited < 10000; waited += 10) Sleep(10);
    REQUIRE(CutShort::held > 0);
    const auto holdUntilDetach =
        FindExport<void (*)(const wchar_t*, IUnknown*, IUnknown*, IUnknown*)>(host.get(), "HoldUntilDetach");
    holdUntilDetach(LateReleaseMarker().c_str(), endpoint.Get(), mode.Get(), control.Get());
  }
  // The call took no reference of its own: the host's are the last (besides the control's to its mode
  // and the mode's to its endpoint), so its detach destroys all three.
  const auto references = [](IUnknown* object) {
    object->AddRef();
    return object->Release();
  };
  REQUIRE(references(objects.control) == 1);
  REQUIRE(references(objects.mode) == 2);
  REQUIRE(references(objects.endpoint) == 2);
  std::exit(kCleanExit);
}
