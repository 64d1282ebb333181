#include <filesystem>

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
