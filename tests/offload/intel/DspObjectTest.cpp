// The Intel DSP object: which channel it binds, how long that lives, and what it tells of the module.

#include "offload/intel/skylake/QMXAPOIntelDriverInterface_SKL.h"
#include "tests/offload/intel/IntelRig.h"
#include "tests/support/Process.h"

namespace {

const std::string kBind = "version modules modules register";

// The two texts, or the failure.
std::wstring Describe(IntelRig& rig) {
  UniqueBstr name, version;
  const HRESULT result = rig.Run([&] { return rig.dsp->GetModuleInfo(name.put(), version.put()); });
  if (result == S_OK) return name.get() + (L"/" + std::wstring(version.get()));
  return result == E_FAIL && !name && !version ? L"E_FAIL" : L"?";
}

BSTR WINAPI NoText(const OLECHAR*) { return nullptr; }

std::tuple<HRESULT, int, int> ApiVersion(const ComPtr<IQMXAPOIntelDSP4>& dsp) {
  BYTE major = 99, minor = 99;
  const HRESULT result = dsp->GetAPIVersion(&major, &minor);
  return {result, major, minor};
}

}  // namespace

TEST_CASE("A new object takes the Broadwell driver first, and each one opens and enables it anew") {
  IntelRig rig(IntelRig::kBroadwell);
  CHECK(rig.traffic == "enable");
  rig.skylake = sim::AddSkylakeDsp(rig.machine, rig.device);
  const int handles = CountHandles();
  rig.Run([&] { return rig.dsp = rig.Create(), S_OK; });
  CHECK(rig.traffic == "enable");
  CHECK(CountHandles() == handles);
  CHECK(ApiVersion(rig.dsp) == std::tuple(S_OK, 3, 7));

  CHECK(rig.dsp->put_dspDeviceId(nullptr) == E_POINTER);
  CHECK(ApiVersion(rig.dsp) == std::tuple(S_OK, 3, 7));
  CHECK(rig.dsp->put_dspDeviceId(Bstr(rig.device.id)) == S_OK);
  CHECK(ApiVersion(rig.dsp) == std::tuple(S_OK, 1, 4));
}

TEST_CASE("A Broadwell object that a bind moves to a Skylake module follows Skylake's rules from then on") {
  IntelRig rig(IntelRig::kBroadwell);
  rig.skylake = sim::AddSkylakeDsp(rig.machine, rig.device);
  rig.Store(kSkylakeLayout.ToBlocks());
  rig.Run([&] { return rig.dsp = rig.Create(), S_OK; });
  const auto other = rig.Create();
  for (const bool skylake : {false, true}) {
    CAPTURE(skylake);
    if (skylake) REQUIRE(rig.dsp->put_dspDeviceId(Bstr(rig.device.id)) == S_OK);
    CHECK(Describe(rig) == (skylake ? L"Ostrel SKL/2.5.1" : L"Ostrel BRW/1.2.3"));
    // An unknown name is S_OK on Broadwell and E_NOTIMPL on Skylake, which reads no AEQ switch.
    CHECK(rig.Put("=Unheard Of", 1) == (skylake ? E_NOTIMPL : S_OK));
    CHECK(rig.Read("AEQ Enable").first == (skylake ? E_NOTIMPL : S_OK));
    CHECK(rig.Run([&] { return rig.dsp->put_APOEnable(0, 0); }) == S_OK);
    CHECK(rig.traffic == (skylake ? "R1 W1 WS" : "W0"));
  }
  CHECK(ApiVersion(other) == std::tuple(S_OK, 3, 7));
}

TEST_CASE("An endpoint's object is bound to that endpoint's Skylake module, or is not made") {
  IntelRig rig(IntelRig::kBroadwell);
  sim::Device& second = rig.AddEndpoint(ConfigXml(ModeXml("Music", {})));
  rig.skylake = sim::AddSkylakeDsp(rig.machine, second);
  ComPtr<IQMXAPOIntelDSP> dsp;
  CHECK(rig.Open(rig.device)->GetIntelInterface(&dsp) == E_FAIL);
  CHECK(!dsp);

  const auto endpoint = rig.Open(second);
  REQUIRE(rig.Run([&] { return endpoint->GetIntelInterface(&dsp); }) == S_OK);
  CHECK(rig.traffic == "enable " + kBind + " " + kBind + " unregister");
  CHECK(ApiVersion(As<IQMXAPOIntelDSP4>(dsp)) == std::tuple(S_OK, 1, 4));
}

TEST_CASE("Without a DSP the object exists, and nothing that needs one succeeds") {
  IntelRig rig(IntelRig::kNone);
  SUBCASE("with a default endpoint") {}
  SUBCASE("without one") {
    rig.machine.enumerator->defaultRender[eMultimedia] = nullptr;
    rig.dsp = rig.Create();
  }
  CHECK(ApiVersion(rig.dsp) == std::tuple(E_FAIL, 99, 99));
  CHECK(Describe(rig) == L"E_FAIL");
  CHECK(rig.dsp->put_APOEnable(1, 0) == E_FAIL);
  CHECK(rig.Read("Process Enable").first == E_FAIL);
  CHECK(rig.Put("Process Enable", 1) == E_FAIL);
  CHECK(rig.Write(kSkylakeLayout.ToControls()) == E_FAIL);
  CHECK(!rig.signalled);
  CHECK(rig.Process(kSkylakeLayout.ToControls()) == E_FAIL);
  CHECK(!rig.signalled);
  // There is nothing to write: the library knows no such control, so it has no name.
  CHECK(rig.Write({{"Unheard Of", "1"}}) == S_OK);
  CHECK(rig.signalled);
  CHECK(Get(rig.dsp, &IQMXAPOIntelDSP4::get_ApoVersion) == L"3.4.35.0");
}

TEST_CASE("Null pointers send nothing and set no event") {
  IntelRig rig(IntelRig::kSkylake);
  BYTE byte;
  BSTR text;
  VARIANT value;
  const std::function<HRESULT()> calls[] = {
      [&] { return rig.dsp->GetAPIVersion(&byte, nullptr); },
      [&] { return rig.dsp->GetAPIVersion(nullptr, &byte); },
      [&] { return rig.dsp->GetModuleInfo(&text, nullptr); },
      [&] { return rig.dsp->GetModuleInfo(nullptr, &text); },
      [&] { return rig.dsp->ProcessConfigFile(nullptr, &text, 0); },
      [&] { return rig.dsp->WriteControls(nullptr, nullptr, 0); },
      [&] { return rig.dsp->get_Property(nullptr, 0, &value); },
      [&] { return rig.dsp->get_Property(Bstr(L"ORVO-Process Enable"), 0, nullptr); },
      [&] { return rig.dsp->put_Property(nullptr, 0, Variant(1)); },
      [&] { return rig.dsp->get_ApoVersion(nullptr); },
  };
  for (const auto& call : calls) {
    CHECK(rig.Run(call) == E_POINTER);
    CHECK(rig.traffic + rig.printed == "");
    CHECK(!rig.signalled);
  }
}

TEST_CASE("A failed bind takes the Skylake channel from every object") {
  IntelRig rig(IntelRig::kSkylake);
  CHECK(rig.traffic == kBind);
  CHECK(rig.Create()->put_dspDeviceId(Bstr(L"elsewhere")) == E_FAIL);
  CHECK(rig.skylake->events.empty());
  CHECK(rig.Process(kSkylakeLayout.ToControls()) == E_FAIL);
  CHECK(rig.traffic == "");
  CHECK(ApiVersion(rig.dsp) == std::tuple(E_FAIL, 99, 99));
  CHECK(Describe(rig) == L"E_FAIL");
  CHECK(rig.printed.ends_with("Name: \n    PP Module Version: \n    PP Module Status: Not instantiated\n\n"));
  // A new object binds the default endpoint's module, and so gives the channel back to every object.
  const auto later = rig.Create();
  CHECK(ApiVersion(rig.dsp) == std::tuple(S_OK, 1, 4));
}

TEST_CASE("A failed bind leaves the object called without a DSP, and the others with the Broadwell driver") {
  IntelRig rig(IntelRig::kBroadwell);
  const auto called = rig.Create();
  CHECK(called->put_dspDeviceId(Bstr(L"elsewhere")) == E_FAIL);
  CHECK(ApiVersion(called) == std::tuple(E_FAIL, 99, 99));
  CHECK(ApiVersion(rig.dsp) == std::tuple(S_OK, 3, 7));
  CHECK(Describe(rig) == L"Ostrel BRW/1.2.3");
}

TEST_CASE("The change event stays open until the channel has unregistered it, when the DLL is unloaded") {
  const long references = sim::liveReferences;
  std::shared_ptr<sim::SkylakeDriver> driver;
  {
    IntelRig rig(IntelRig::kSkylake);
    driver = rig.skylake;
    rig.dsp.Reset();
    REQUIRE(driver->events.size() == 1);
    CHECK(rig.Run([&] { return SetEvent(driver->events[0]) ? S_OK : E_FAIL; }) == S_OK);
    CHECK(rig.signalled);
  }
  CHECK(driver->events.empty());
  CHECK(sim::liveReferences == references);
}

TEST_CASE("A process that exits with a channel bound leaves the driver alone, and does not crash") {
  CHECK(RunSkippedCase("child: exits with a channel bound") == kCleanExit);
}

TEST_CASE("child: exits with a channel bound" * doctest::skip()) {
  EndProcessAtAnyCrash();
  const ControllerDll dll;
  {
    IntelRig rig(IntelRig::kSkylake);
    REQUIRE(rig.skylake->events.size() == 1);
    rig.skylake->result = [](auto&) { return TerminateProcess(GetCurrentProcess(), 1), E_FAIL; };
  }
  std::exit(kCleanExit);
}

TEST_CASE(
    "Without a change event nothing is registered; with one that the driver refuses, nothing is bound") {
  IntelRig rig(IntelRig::kSkylake);
  rig.Refuse("register");
  CHECK(rig.dsp->put_dspDeviceId(Bstr(L"")) == E_FAIL);
  IntelRig::changeEvent.reset();
  rig.Run([&] { return rig.dsp = rig.Create(), S_OK; });
  CHECK(rig.traffic == "version modules modules");
  CHECK(rig.Process(kSkylakeLayout.ToControls()) == S_OK);
}

TEST_CASE("Only a change event that exists when the object is made is set") {
  IntelRig rig(IntelRig::kBroadwell);
  IntelRig::changeEvent.reset();
  rig.Run([&] { return rig.dsp = rig.Create(), S_OK; });
  IntelRig::changeEvent.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  const Controls mode = kBroadwellLayout.ToControls();
  CHECK(rig.Process(mode) == S_OK);
  CHECK(!rig.signalled);
  CHECK(rig.Put("Process Enable", 1) == S_OK);
  CHECK(!rig.signalled);
  // Nor does the object make one of its own.
  CHECK(!UniqueHandle(OpenEventW(SYNCHRONIZE, FALSE, L"Global\\DSPQMXControlChangeEvent")));

  rig.Run([&] { return rig.dsp = rig.Create(), S_OK; });
  CHECK(rig.Process(mode) == S_OK);
  CHECK(rig.signalled);
}

TEST_CASE("Without the processing library no control has a name, so a mode sends nothing and succeeds") {
  IntelRig rig(IntelRig::kBroadwell);
  // With the library this mode fails, for want of a high-pass filter.
  const Controls lacking = kBroadwellLayout.ToControls();
  CHECK(rig.Write(lacking) == E_ABORT);
  CHECK(!rig.signalled);
  const auto mode = rig.MakeMode(lacking, L"C:\\nowhere");
  CHECK(rig.Run([&] { return rig.dsp->WriteControls(mode.Get(), nullptr, 0); }) == S_OK);
  CHECK(rig.traffic == "");
  CHECK(rig.signalled);
}

TEST_CASE("The Broadwell module describes itself only with status 0") {
  IntelRig rig(IntelRig::kBroadwell);
  CHECK(Describe(rig) == L"Ostrel BRW/1.2.3");
  CHECK(rig.printed == "");
  rig.broadwell.moduleName = std::string(64, 'n');
  rig.broadwell.moduleVersion = std::string(64, 'v');
  CHECK(Describe(rig) == std::wstring(64, 'n') + L"/" + std::wstring(64, 'v'));

  {
    // Texts that cannot be allocated are not handed out.
    const sim::ImportHook text(rig.dll.module(), "SysAllocString", NoText);
    BSTR name = reinterpret_cast<BSTR>(&rig), version = name;
    CHECK(rig.dsp->GetModuleInfo(&name, &version) == E_OUTOFMEMORY);
    CHECK(name == reinterpret_cast<BSTR>(&rig));
    CHECK(version == name);
  }

  rig.broadwell.status = [](auto&) { return 1; };
  CHECK(ApiVersion(rig.dsp) == std::tuple(E_FAIL, 3, 7));
  CHECK(Describe(rig) == L"E_FAIL");
  rig.broadwell.status = [](auto&) { return -1; };
  CHECK(ApiVersion(rig.dsp) == std::tuple(E_FAIL, 99, 99));
}

TEST_CASE("The Skylake module is reported on standard output, and read back when it is enabled") {
  IntelRig rig(IntelRig::kSkylake);
  const std::string report =
      "Intel audio codec module info:\n    PP Module Name: Ostrel SKL\n    PP Module Version: 2.5.1\n"
      "    PP Module Status: ";
  CHECK(Describe(rig) == L"Ostrel SKL/2.5.1");
  CHECK(rig.printed == report + "Disabled\n\n");

  rig.skylake->enabled = 1;
  rig.Store(kSkylakeLayout.ToBlocks());
  rig.Refuse("R1");
  CHECK(Describe(rig) == L"Ostrel SKL/2.5.1");
  CHECK(rig.traffic == "instantiated RS R1 R2 R3 R4 R5 R6 R7 R8 R9 RA RB RC");
  CHECK(rig.printed.starts_with(report + "Enabled\n\nError: [QMX_PARAM_ORVOSTG_ORVO_CONTROLS_STU] "
                                         "QMXAPOIntelDSP_SKL::GetORVOParameters() failed.\n"));
  rig.Refuse("RC");
  CHECK(Describe(rig) == L"E_FAIL");

  rig.skylake->instantiated = false;
  CHECK(Describe(rig) == L"Ostrel SKL/2.5.1");
  CHECK(rig.printed == report + "Not instantiated\n\n");
}

TEST_CASE("A configuration file gives its one default DSP mode, whose private controls win") {
  IntelRig rig(IntelRig::kBroadwell);
  const std::string dsp = "selector='dsp'";
  const std::string mode = ModeXml("Music", {{"ORVO-Process Enable", "0"}, {"ORVO-VXHD Input Gain", "-60"}},
                                   {{"ORVO-Process Enable", "1"}}, dsp);
  CHECK(rig.ProcessXml(ConfigXml(ModeXml("Plain", {}) + mode)) == E_ABORT);
  CHECK(rig.errorText == L"ORVO-VXHD Output Gain - Can't find dB value");
  CHECK(rig.Stored()[0] == Bytes{1, 0, 0, 0});
  CHECK(rig.Stored()[1] == Bytes{0x27, 0x40});

  for (const std::string& xml :
       {ConfigXml(mode + mode), ConfigXml(ModeXml("Plain", {})), std::string("<a>")}) {
    CHECK(rig.ProcessXml(xml) == E_FAIL);
    CHECK(rig.traffic == "");
    CHECK(rig.errorText == L"");
    CHECK(!rig.signalled);
  }

  // The error text is written only with E_ABORT, and a client may do without it.
  BSTR untouched = reinterpret_cast<BSTR>(&rig);
  const Bstr plain(rig.machine.WriteFile(L"plain.xml", ConfigXml(ModeXml("Plain", {}))));
  CHECK(rig.Run([&] { return rig.dsp->ProcessConfigFile(plain, &untouched, 0); }) == E_FAIL);
  CHECK(untouched == reinterpret_cast<BSTR>(&rig));
  const Bstr lacking(rig.machine.WriteFile(L"lacking.xml", ConfigXml(mode)));
  CHECK(rig.Run([&] { return rig.dsp->ProcessConfigFile(lacking, nullptr, 0); }) == E_ABORT);
  CHECK(rig.Stored()[1] == Bytes{0x27, 0x40});
}

TEST_CASE("The sample configuration has all that both channels need") {
  for (const auto kind : {IntelRig::kBroadwell, IntelRig::kSkylake}) {
    IntelRig rig(kind);
    const std::wstring sample = (sim::ProgramFolder() / "kvl_apo_config.xml").wstring();
    CHECK(rig.Run([&] { return rig.dsp->ProcessConfigFile(Bstr(sample), nullptr, 0); }) == S_OK);
    const Blocks fromFile = rig.Stored();

    // Through the controls' interfaces the same bytes arrive.
    rig.Store({});
    const auto endpoint = rig.Open(rig.machine.AddEndpoint(L"Sample", sample));
    REQUIRE(endpoint->SetConfig(kKVLAPO_EPCfg_DSP) == S_OK);
    const auto mode = CurrentMode(endpoint);
    CHECK(rig.Run([&] { return rig.dsp->WriteControls(mode.Get(), nullptr, 0); }) == S_OK);
    CHECK(rig.Stored() == fromFile);
  }
}

TEST_CASE("The Skylake channel sends no more than a parameter can carry") {
  IntelRig rig(IntelRig::kSkylake);
  std::vector<std::byte> largest(64000), tooLarge(64001);
  HRESULT result = E_FAIL;
  QMXAPOIntelDriverInterface_SKL skylake(result, nullptr, L"");
  rig.Run([&] {
    CHECK(skylake.SetParameterBlock(0x10014401, tooLarge, 0) == E_FAIL);
    CHECK(skylake.GetParameterBlock(0x10014401, tooLarge, 0) == E_FAIL);
    CHECK(skylake.SetParameterBlock(0x10014402, largest, 0) == S_OK);
    return skylake.GetParameterBlock(0x10014402, largest, 0);
  });
  CHECK(rig.traffic == "W2 R2");
}
