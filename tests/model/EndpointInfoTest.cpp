#include "model/KVLAPOEndpointInfo.h"

#include <knownfolders.h>

#include "sim/ImportHook.h"
#include "sim/Machine.h"
#include "tests/support/Testing.h"

using namespace std::string_literals;

namespace {

std::wstring MakerKey(int id) { return L"{7A8B74C8-FA66-4460-8542-D6119C59E9D4}," + std::to_wstring(id); }
std::wstring EffectKey(int id) { return L"{d04e05a6-594b-4fb6-a80d-01af5eed7d1d}," + std::to_wstring(id); }
constexpr wchar_t kSystemEffects[] = L"{1da5d803-d492-4edd-8c23-e0c0ffee7f0e},5";
constexpr wchar_t kSomeClass[] = L"{0000000a-0000-0000-0000-00000000000b}";

// The known folders lie in the scratch folder, since other tests share the real ones.
struct Endpoint {
  static HRESULT WINAPI KnownFolder(const GUID& id, DWORD, HANDLE, wchar_t** path) {
    if (id != FOLDERID_ProgramData && id != FOLDERID_ProgramFiles) return E_INVALIDARG;
    return sim::CopyToTaskMemory(root + (id == FOLDERID_ProgramData ? L"\\Data" : L"\\Programs"), path);
  }

  Endpoint() { root = machine.folder.wstring(); }
  bool Attach() { return info.Attach(&device, true); }
  std::wstring DefaultConfig() const { return root + L"\\Programs\\KVL Labs\\APO\\kvl_apo_config.xml"; }

  static inline std::wstring root;
  sim::Machine machine;
  sim::ImportHook hook{GetModuleHandleW(nullptr), "SHGetKnownFolderPath", KnownFolder};
  sim::Device& device = machine.AddEndpoint(L"Speakers", L"");
  KVLAPOEndpointInfo info;
};

}  // namespace

TEST_CASE_FIXTURE(Endpoint, "an endpoint without the maker's properties gets the defaults") {
  REQUIRE(Attach());
  CHECK(info.deviceId == device.id);
  CHECK(info.endpointGuid.guid.Data1 == 0x5E1FA0DE);
  CHECK(info.displayName == L"Simulated Audio Speakers"s);
  CHECK(info.settingsKeyPath == L"Software\\KVL Labs\\APO\\{5E1FA0DE-0000-4000-8000-ABCDEF000100}"s);
  CHECK(info.dataFolder == root + L"\\Data\\KVL Labs\\APO");
  CHECK(info.configFilePath == DefaultConfig());
  CHECK_FALSE(info.systemEffectsDisabled);
}

TEST_CASE_FIXTURE(Endpoint, "the alternate key fills only what the endpoint's own properties leave empty") {
  const sim::MachineKey alternate{L"Software\\Alternate"};
  for (int id = 0; id < 5; ++id) alternate.SetText(MakerKey(id), L"alternate" + std::to_wstring(id));
  alternate.SetText(L"{a45c254e-df1c-4efd-8020-67d146a850e0},2", L"Late");
  device.Properties().Delete();
  device.Properties().SetText(MakerKey(0), L"Software\\Own");
  device.Properties().SetText(MakerKey(1), L"");
  device.Properties().SetNumber(MakerKey(3), 42);
  device.Properties().SetText(MakerKey(5), alternate.path);

  REQUIRE(Attach());
  CHECK(info.settingsKeyPath == L"Software\\Own"s);
  CHECK(sim::MachineKey{L"Software\\Own"}.Exists());
  CHECK(info.dataFolder == L"alternate1"s);
  CHECK(info.configFilePath == L"alternate2"s);
  CHECK(info.makerText3 == L"42"s);
  CHECK(info.makerText4 == L"alternate4"s);
  CHECK(info.deviceDescription == L"Late"s);
  CHECK(info.displayName == L" "s);

  REQUIRE(info.Attach(&machine.AddEndpoint(L"Microphone", L"", eCapture), false));
  CHECK(info.displayName == L"Simulated Audio Microphone"s);
  CHECK(info.configFilePath == DefaultConfig());
}

TEST_CASE_FIXTURE(Endpoint, "effect classes, and system effects that are off unless the key says otherwise") {
  const std::pair<int, KVLAPOGuidString&> effects[] = {
      {1, info.preMixEffect}, {5, info.streamEffect}, {6, info.modeEffect}, {7, info.endpointEffect}};
  for (const auto& set : effects) {
    for (const auto& [id, effect] : effects) {
      device.FxProperties().SetText(EffectKey(id), id == set.first ? kSomeClass : L"no GUID");
    }
    REQUIRE(Attach());
    for (const auto& row : effects) {
      CHECK(row.second.text == (row.first == set.first ? L"{0000000A-0000-0000-0000-00000000000B}"s : L""s));
    }
  }
  CHECK(info.systemEffectsDisabled);
  for (const DWORD disabled : {0, 1}) {
    device.FxProperties().SetNumber(kSystemEffects, disabled);
    REQUIRE(Attach());
    CHECK(info.systemEffectsDisabled == (disabled == 1));
  }
}

TEST_CASE_FIXTURE(Endpoint, "a preset replaces the default configuration of a render endpoint") {
  const std::wstring plain = machine.WriteFile(L"Data\\KVL Labs\\APO\\presets_17AA22BC.xml", "");
  const std::wstring newer = machine.WriteFile(L"Data\\KVL Labs\\APO\\presets_17AA22BC_81.xml", "");
  const sim::Device::Store store = {{{{}, 1}, ULONG{7}},
                                    {{{}, 2}, L"no id"s},
                                    {{{}, 3}, L"hdaudio\\ven_10ec&subsys_17aa22bc&rev_1"s},
                                    {{{}, 4}, L"SUBSYS_FFFFFFFF"s}};
  device.store = store;
  const auto configFile = [&](sim::Device& source, bool render = true) {
    REQUIRE(info.Attach(&source, render));
    return info.configFilePath;
  };

  device.FxProperties().SetText(EffectKey(5), kSomeClass);
  CHECK(configFile(device) == plain);
  // The data folder that the endpoint names is kept, but presets come from the default one all the same.
  machine.WriteFile(L"Own\\presets_17AA22BC.xml", "");
  device.Properties().SetText(MakerKey(1), root + L"\\Own");
  CHECK(configFile(device) == plain);
  CHECK(info.dataFolder == root + L"\\Own");
  for (const int id : {6, 7}) {
    device.FxProperties().Delete();
    device.FxProperties().SetText(EffectKey(id), kSomeClass);
    CHECK(configFile(device) == newer);
  }

  sim::Device& other = machine.AddEndpoint(L"Other card", L"");
  other.store = {{{{}, 1}, L"SUBSYS_12"s}};
  CHECK(configFile(other) == DefaultConfig());
  CHECK(info.GetSubsystemId() == L"12"s);
  other.store = store;
  CHECK(info.GetSubsystemId() == L"12"s);
  CHECK(KVLAPOEndpointInfo(info).GetSubsystemId() == L"17AA22BC"s);

  other.Properties().SetText(MakerKey(2), L"C:\\own.xml");
  CHECK(configFile(other) == L"C:\\own.xml"s);
  sim::Device& microphone = machine.AddEndpoint(L"Microphone", L"", eCapture);
  microphone.store = store;
  CHECK(configFile(microphone, false) == DefaultConfig());
}

TEST_CASE_FIXTURE(Endpoint, "the library's path is written unless a well-formed one is there") {
  const auto text = [](const std::wstring& units) {
    return sim::BytesAt(units.c_str(), 2 * units.size() + 2);
  };
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  const Bytes standard = text(system + L"\\kvtech64.dll"s);
  REQUIRE(Attach());
  CHECK(device.Settings().Get(L"KvlApoTechDllPath", REG_SZ) == standard);

  const struct {
    DWORD type;
    Bytes data;
    bool kept;
  } cases[] = {
      {REG_SZ, text(L"own"), true},
      {REG_EXPAND_SZ, text(L""), true},
      {REG_SZ, {}, true},
      {REG_SZ, text(std::wstring(260, L'x')), true},
      {REG_SZ, text(std::wstring(261, L'x')), false},
      {REG_SZ, {'a', 0}, false},
      {REG_SZ, {'a', 0, 0, 0, 0}, false},
      {REG_DWORD, {0, 0, 0, 0}, false},
  };
  for (const auto& row : cases) {
    CAPTURE(&row - cases);
    device.Settings().Set(L"KvlApoTechDllPath", row.type, row.data);
    REQUIRE(Attach());
    CHECK(device.Settings().Get(L"KvlApoTechDllPath", row.kept ? row.type : REG_SZ) ==
          (row.kept ? row.data : standard));
  }
}

TEST_CASE_FIXTURE(Endpoint, "a value that cannot be read ends the load where it is") {
  device.FxProperties().Set(L"Unreadable", REG_QWORD, Bytes(8));
  CHECK(Attach());
  CHECK(info.displayName == L"Simulated Audio Speakers"s);
  CHECK(info.settingsKeyPath.empty());
  CHECK_FALSE(device.Settings().Exists());

  device.Properties().Set(L"Unreadable", REG_QWORD, Bytes(8));
  CHECK_FALSE(Attach());
  CHECK(info.displayName.empty());
}

TEST_CASE_FIXTURE(Endpoint, "a device without id or keys does not load") {
  CHECK_FALSE(info.Load());
  machine.faults.FailCall(1);
  CHECK_FALSE(Attach());
  CHECK(info.endpointGuid.text.empty());

  CHECK_FALSE(info.Attach(&machine.AddFilter(kSomeClass), true));
  CHECK(info.endpointGuid.guid.Data1 == 0xA);
}
