#include "sim/ImportHook.h"
#include "tests/com/Walk.h"
#include "tests/support/PlainObjects.h"
#include "tests/support/RegistryRequests.h"

using namespace std::string_literals;

namespace {

constexpr wchar_t kCurrent[] = L"KvlApoCurrOpMode";

Bytes ModeRecord(const std::string& mode) {
  return TextRecords({{L"VEXA3-Operating Mode", mode}, {L"VEXA3-Speaker Type", "Speakers"}});
}

std::wstring CurrentName(const ComPtr<IKVLEndpointInfo5>& endpoint) {
  return Get(CurrentMode(endpoint), &IKVLOperatingMode::get_Name);
}

// An interface's out parameter, held as a plain pointer.
template <class Interface>
Interface** OutAs(void** out) {
  return reinterpret_cast<Interface**>(out);
}

BSTR WINAPI NoText(const OLECHAR*) { return nullptr; }
BSTR WINAPI NoTextOfLength(const OLECHAR*, UINT) { return nullptr; }

struct Speakers : Client {
  sim::Device& device =
      AddEndpoint(ConfigXml(ModeXml("Music", {{"Level", "1"}}) + ModeXml("Movie", {{"Level", "2"}}) +
                            ModeXml("Offload", {{"Other", "3"}}, {}, "selector='dsp'")));
  ComPtr<IKVLEndpointInfo5> endpoint = Open(device);
};

}  // namespace

TEST_CASE_FIXTURE(Speakers, "an endpoint tells its names and its direction, through any of its interfaces") {
  CHECK(Get(As<IKVLEndpointInfo2>(endpoint), &IKVLEndpointInfo::get_ConfigFile) ==
        (machine.folder / "config0.xml").wstring());
  CHECK(Get(As<IKVLEndpointInfo4>(endpoint), &IKVLEndpointInfo::get_RegistryPath) ==
        L"Software\\KVL Labs\\APO\\{5E1FA0DE-0000-4000-8000-ABCDEF000100}"s);
  ULONG capture = 9;
  CHECK(As<IKVLEndpointInfo3>(endpoint)->get_EndpointProp(kQMXAPO_EPProp_Type, &capture) == S_OK);
  CHECK(capture == 0);
}

TEST_CASE_FIXTURE(Speakers, "an endpoint refuses null pointers and values out of range") {
  for (const HRESULT result :
       {endpoint->get_FriendlyName(nullptr), endpoint->get_ConfigFile(nullptr),
        endpoint->get_RegistryPath(nullptr), endpoint->GetOpModeEnumerator(nullptr),
        endpoint->put_OpMode(nullptr), endpoint->get_OpMode(nullptr), endpoint->GetConfig(nullptr),
        endpoint->GetQCDSPInterface(nullptr), endpoint->get_config_enum(nullptr),
        endpoint->get_AnalysisData(nullptr), endpoint->get_EndpointProp(kQMXAPO_EPProp_Count, nullptr),
        endpoint->get_HeadsetConnected(nullptr), endpoint->GetIntelInterface(nullptr)}) {
    CHECK(result == E_POINTER);
  }
  for (const uint32_t beyond : {0u, 0x100u, 0xFFFFFFFDu}) {
    ULONG value = 0;
    CHECK(endpoint->get_EndpointProp(OutOfRange<QMXAPOEndpointProperty>(1 + beyond), &value) == E_INVALIDARG);
    CHECK(endpoint->SetConfig(OutOfRange<KVLAPOEndpointConfig>(2 + beyond)) == E_INVALIDARG);
  }
  CHECK(Get(endpoint, &IKVLEndpointInfo::GetConfig) == kKVLAPO_EPCfg_None);
}

TEST_CASE_FIXTURE(Speakers, "the current mode is kept in the registry") {
  CHECK(CurrentName(endpoint) == L"ApoOpMode:Music/Speakers"s);
  const auto other = Open(device);
  CHECK(endpoint->put_OpMode(ModesOf(other).at(1).Get()) == S_OK);
  CHECK(device.Settings().Get(kCurrent) == ModeRecord("Movie"));
  CHECK(CurrentName(other) == L"ApoOpMode:Movie/Speakers"s);
  CHECK(CurrentName(Open(device)) == L"ApoOpMode:Movie/Speakers"s);

  // A name that another writer added since the last read is kept.
  const Bytes engine = Record(L"Engine", {0}, {7, 0, 0, 0});
  device.Settings().Set(kCurrent, REG_BINARY, ModeRecord("Movie") + engine);
  CHECK(endpoint->put_OpMode(ModesOf(other).at(0).Get()) == S_OK);
  CHECK(device.Settings().Get(kCurrent) == ModeRecord("Music") + engine);

  device.Settings().Set(kCurrent, REG_BINARY, ModeRecord("movie"));
  ComPtr<IKVLOperatingMode> mode;
  CHECK(endpoint->get_OpMode(&mode) == HRESULT(0x80070490));
  CHECK(endpoint->SetDefault() == S_OK);
  CHECK(device.Settings().Get(kCurrent) == ModeRecord("Music"));
}

TEST_CASE_FIXTURE(Speakers,
                  "setting a mode leaves the record's other names as another writer last stored them") {
  for (const auto& [first, changed] : ChangesOfAnotherWriter()) {
    CAPTURE(first);
    device.Settings().Set(kCurrent, REG_BINARY, ModeRecord("Music") + first);
    // The endpoint takes the name up as it opens, and again as it reads the mode.
    const auto reader = Open(device);
    const auto movie = ModesOf(reader).at(1);
    device.Settings().Set(kCurrent, REG_BINARY, ModeRecord("Music") + changed);
    CHECK(reader->put_OpMode(movie.Get()) == S_OK);
    CHECK(device.Settings().Get(kCurrent) == ModeRecord("Movie") + changed);
    CHECK(CurrentName(reader) == L"ApoOpMode:Movie/Speakers"s);
    device.Settings().Set(kCurrent, REG_BINARY, ModeRecord("Movie") + first);
    CHECK(reader->SetDefault() == S_OK);
    CHECK(device.Settings().Get(kCurrent) == ModeRecord("Music") + first);

    // A name that the other writer deleted stays deleted.
    CHECK(CurrentName(reader) == L"ApoOpMode:Music/Speakers"s);
    device.Settings().Set(kCurrent, REG_BINARY, ModeRecord("Music"));
    CHECK(reader->put_OpMode(movie.Get()) == S_OK);
    CHECK(device.Settings().Get(kCurrent) == ModeRecord("Movie"));
    device.Settings().Set(kCurrent, REG_BINARY, ModeRecord("Movie") + first);
    CHECK(CurrentName(reader) == L"ApoOpMode:Movie/Speakers"s);
    device.Settings().Set(kCurrent, REG_BINARY, ModeRecord("Movie"));
    CHECK(reader->SetDefault() == S_OK);
    CHECK(device.Settings().Get(kCurrent) == ModeRecord("Music"));
  }
}

TEST_CASE_FIXTURE(Speakers,
                  "a current mode that cannot be read whole gives the default mode, or the one last set") {
  const Bytes cut = ModeRecord("Movie");
  const Bytes damaged[] = {Bytes{'1', '3', ' ', 'b', 'y', 't', 'e', 's', ' ', 'j', 'u', 'n', 'k'},
                           Bytes(cut.begin(), cut.end() - 1)};
  for (const Bytes& bytes : damaged) {
    CAPTURE(bytes);
    device.Settings().Set(kCurrent, REG_BINARY, ModeRecord("Movie"));
    REQUIRE(CurrentName(endpoint) == L"ApoOpMode:Movie/Speakers"s);
    device.Settings().Set(kCurrent, REG_BINARY, bytes);
    CHECK(CurrentName(endpoint) == L"ApoOpMode:Music/Speakers"s);
    CHECK(CurrentName(Open(device)) == L"ApoOpMode:Music/Speakers"s);
    device.Settings().SetText(kCurrent, L"Movie");
    CHECK(CurrentName(endpoint) == L"ApoOpMode:Music/Speakers"s);
  }

  // Whole records of a type that this system does not know leave the mode as stored, and go on with a write.
  const std::string_view type = ".?AVnext@@";
  const Bytes foreign = Record(L"Engine Next", Bytes(type.begin(), type.end()), {1, 2, 3});
  device.Settings().Set(kCurrent, REG_BINARY, foreign + ModeRecord("Movie"));
  CHECK(CurrentName(endpoint) == L"ApoOpMode:Movie/Speakers"s);
  CHECK(endpoint->SetDefault() == S_OK);
  CHECK(device.Settings().Get(kCurrent) == ModeRecord("Music") + foreign);
  // Beside them, an empty text leaves the default in place.
  device.Settings().Set(kCurrent, REG_BINARY, Record(L"VEXA3-Operating Mode", {6}, {0, 'x'}) + foreign);
  CHECK(CurrentName(endpoint) == L"ApoOpMode:Music/Speakers"s);

  // Once a mode has been set, what such a record lacks comes from that mode; a mode that the registry
  // refused was never set.
  REQUIRE(endpoint->put_OpMode(ModesOf(endpoint).at(1).Get()) == S_OK);
  for (const Bytes& bytes : {TextRecords({{L"VEXA3-Speaker Type", "Speakers"}}) + foreign, damaged[0]}) {
    CAPTURE(bytes);
    device.Settings().Set(kCurrent, REG_BINARY, bytes);
    CHECK(CurrentName(endpoint) == L"ApoOpMode:Movie/Speakers"s);
    CHECK(CurrentName(Open(device)) == L"ApoOpMode:Music/Speakers"s);
    {
      const sim::ImportHook refused(
          dll.module(), "RegSetValueExW",
          +[](HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD) -> LSTATUS { return ERROR_ACCESS_DENIED; });
      CHECK(endpoint->put_OpMode(ModesOf(endpoint).at(0).Get()) == E_FAIL);
      CHECK(endpoint->SetDefault() == E_FAIL);
    }
    CHECK(device.Settings().Get(kCurrent) == bytes);
    CHECK(CurrentName(endpoint) == L"ApoOpMode:Movie/Speakers"s);
  }
}

TEST_CASE_FIXTURE(Speakers,
                  "an entry of an unknown one-byte type has no value, so a mode that it names is not found") {
  for (const uint8_t type : {10, 0xFF}) {
    CAPTURE(type);
    device.Settings().Set(
        kCurrent, REG_BINARY,
        TextRecords({{L"VEXA3-Operating Mode", "Movie"}}) + Record(L"VEXA3-Speaker Type", {type}, {'S'}));
    ComPtr<IKVLOperatingMode> mode;
    CHECK(endpoint->get_OpMode(&mode) == HRESULT(0x80070490));
    CHECK(!mode);
    // Under another name it costs nothing.
    device.Settings().Set(kCurrent, REG_BINARY, ModeRecord("Movie") + Record(L"Engine", {type}, {7}));
    CHECK(CurrentName(endpoint) == L"ApoOpMode:Movie/Speakers"s);
  }
}

TEST_CASE_FIXTURE(Speakers,
                  "a listing writes the library's path where none is stored, but not where its read fails") {
  constexpr wchar_t kName[] = L"KvlApoTechDllPath";
  const auto text = [](const std::wstring& units) {
    return sim::BytesAt(units.c_str(), 2 * units.size() + 2);
  };
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  const Bytes standard = text(system + L"\\kvtech64.dll"s);
  const Bytes own = text(L"D:\\mine\\kvtech64.dll");
  constexpr auto kAccessDenied = static_cast<LONG>(0xC0000022);
  constexpr auto kNoResources = static_cast<LONG>(0xC000009A);
  const struct {
    const char* what;
    DWORD type;
    std::optional<Bytes> stored;  // none: missing
    LONG refusal;                 // what the read answers instead of the registry, or 0
    bool kept;
  } cases[] = {
      {"set by hand", REG_SZ, own, 0, true},
      {"set by hand, its read denied", REG_SZ, own, kAccessDenied, true},
      {"set by hand, its read out of resources", REG_SZ, own, kNoResources, true},
      {"missing, its read denied", REG_SZ, std::nullopt, kAccessDenied, true},
      {"missing", REG_SZ, std::nullopt, 0, false},
      {"a number", REG_DWORD, Bytes{1, 0, 0, 0}, 0, false},
      {"too long for a path", REG_SZ, text(std::wstring(261, L'x')), 0, false},
  };
  for (const auto& row : cases) {
    CAPTURE(std::string(row.what));
    if (row.stored) {
      device.Settings().Set(kName, row.type, *row.stored);
    } else {
      RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, device.Settings().path.c_str(), kName);
    }
    {
      std::optional<RefusedReads> refused;
      if (row.refusal) refused.emplace(dll.module(), std::vector<std::wstring>{kName}, row.refusal);
      Endpoints();
    }
    CHECK(device.Settings().Get(kName, row.kept ? row.type : REG_SZ) == (row.kept ? row.stored : standard));
  }
}

TEST_CASE_FIXTURE(Speakers, "a foreign mode object is refused") {
  // As C would make it: no type information lies before its table.
  using Slot = HRESULT (*)(void* self, const IID* iid, void** object);
  const Slot queryInterface = [](void* self, const IID* iid, void** object) {
    *object = *iid == IID_IUnknown || *iid == IID_IKVLOperatingMode ? self : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  };
  const Slot table[10] = {nullptr, nullptr, queryInterface};
  const Slot* foreign = table + 2;
  CHECK(endpoint->put_OpMode(reinterpret_cast<IKVLOperatingMode*>(&foreign)) == E_FAIL);
  CHECK_FALSE(device.Settings().Get(kCurrent).has_value());
}

TEST_CASE_FIXTURE(Speakers, "an object that claims every interface is not taken for a mode of this server") {
  const plain::GreedyObject greedy;
  CHECK(endpoint->put_OpMode(greedy.As<IKVLOperatingMode>()) == E_FAIL);
  CHECK(greedy.HeldReferences() == 0);
  CHECK_FALSE(device.Settings().Get(kCurrent).has_value());
}

TEST_CASE_FIXTURE(Speakers, "a mode that cannot be stored is reported") {
  const auto movie = ModesOf(endpoint).at(1);
  device.Settings().Delete();
  CHECK(endpoint->put_OpMode(movie.Get()) == E_FAIL);
  CHECK(endpoint->SetDefault() == E_FAIL);

  // Applying the configuration makes the key anew.
  CHECK(endpoint->SetConfig(kKVLAPO_EPCfg_None) == S_OK);
  CHECK(endpoint->put_OpMode(movie.Get()) == S_OK);
}

TEST_CASE_FIXTURE(Speakers, "SetConfig switches the modes, and older objects keep theirs") {
  const auto modes = Get(endpoint, &IKVLEndpointInfo::GetOpModeEnumerator);
  const auto properties = Get(endpoint, &IKVLEndpointInfo::get_config_enum);
  const auto controls = ControlsOf(CurrentMode(endpoint));
  const auto control = FindControl(CurrentMode(endpoint), L"Level");

  REQUIRE(endpoint->SetConfig(kKVLAPO_EPCfg_DSP) == S_OK);
  CHECK(Get(endpoint, &IKVLEndpointInfo::GetConfig) == kKVLAPO_EPCfg_DSP);
  CHECK(ModesOf(endpoint).size() == 1);
  CHECK(CurrentName(endpoint) == L"ApoOpMode:Offload/Speakers"s);

  CHECK(Join(modes, &IKVLOperatingMode::get_Name) == L"ApoOpMode:Music/Speakers;ApoOpMode:Movie/Speakers;"s);
  CHECK(Join(properties, &IKVLAPOConfigProperty::get_Key) == L"Product Name;"s);
  CHECK(ValueOf(Get(controls, &IKVLAPOControlEnumerator::Next)) == 1);
  CHECK(control->put_Value(7) == S_OK);
  CHECK(device.Settings().Get(L"ApoOpMode:Music/Speakers") == TextRecords({{L"Level", "7"}}));
}

TEST_CASE_FIXTURE(Client, "after a failed SetConfig, GetConfig gives what was asked for") {
  const auto endpoint =
      Open(AddEndpoint(ConfigXml(ModeXml("Music", {}) + "<operating_mode selector='dsp'/>")));
  CHECK(endpoint->SetConfig(kKVLAPO_EPCfg_DSP) == E_FAIL);
  CHECK(Get(endpoint, &IKVLEndpointInfo::GetConfig) == kKVLAPO_EPCfg_DSP);
  CHECK(ModesOf(endpoint).empty());
}

TEST_CASE_FIXTURE(
    Speakers,
    "a call that fails, or a Next at the end, leaves its out parameter as it was, unless it sets "
    "null") {
  const auto system = dll.Create<IKVLAPOSystem>(CLSID_KVLAPOSystem);
  const auto endpoints = Endpoints();
  const auto mode = CurrentMode(endpoint);
  const auto modes = Get(endpoint, &IKVLEndpointInfo::GetOpModeEnumerator);
  const auto controls = ControlsOf(mode);
  const auto properties = Get(endpoint, &IKVLEndpointInfo::get_config_enum);
  Drain<IKVLOperatingMode>(modes);
  Drain<IKVLAPOControl>(controls);
  Drain<IKVLAPOConfigProperty>(properties);
  device.Settings().Set(kCurrent, REG_BINARY, ModeRecord("movie"));

  // Each call hands out an interface pointer.
  const struct {
    const char* call;
    std::function<HRESULT(void**)> make;
    HRESULT result;
    bool setsNull;
  } cases[] = {
      {"EnumerateKVLEndpoints before InitializeSystem",
       [&](void** out) { return system->EnumerateKVLEndpoints(OutAs<IKVLEndpointEnumerator>(out)); },
       HRESULT(0x801F0007), false},
      {"get_OpMode of a stored mode that is not loaded",
       [&](void** out) { return endpoint->get_OpMode(OutAs<IKVLOperatingMode>(out)); }, HRESULT(0x80070490),
       false},
      {"get_KVLAPOControlEnumerator of an unknown type",
       [&](void** out) {
         return mode->get_KVLAPOControlEnumerator(OutOfRange<KVLAPOControlType>(3),
                                                  OutAs<IKVLAPOControlEnumerator>(out));
       },
       E_INVALIDARG, false},
      {"get_ConfigProperty of an unknown key",
       [&](void** out) {
         return properties->get_ConfigProperty(Bstr(L"Absent"), OutAs<IKVLAPOConfigProperty>(out));
       },
       E_INVALIDARG, false},
      {"the mode enumerator's Next at the end",
       [&](void** out) { return modes->Next(OutAs<IKVLOperatingMode>(out)); }, S_FALSE, false},
      {"the control enumerator's Next at the end",
       [&](void** out) { return controls->Next(OutAs<IKVLAPOControl>(out)); }, S_FALSE, false},
      {"the configuration enumerator's Next at the end",
       [&](void** out) { return properties->Next(OutAs<IKVLAPOConfigProperty>(out)); }, S_FALSE, false},
      {"GetEndpointFromDevice of an id that is not listed",
       [&](void** out) {
         return endpoints->GetEndpointFromDevice(Bstr(L"{0.0.0.00000000}.{absent}"),
                                                 OutAs<IKVLEndpointInfo>(out));
       },
       E_INVALIDARG, true},
      {"GetIntelInterface without a Skylake DSP",
       [&](void** out) { return endpoint->GetIntelInterface(OutAs<IQMXAPOIntelDSP>(out)); }, E_FAIL, true},
      {"QueryInterface for an interface that the object does not have",
       [&](void** out) { return endpoint->QueryInterface(IID_IPersist, out); }, E_NOINTERFACE, true},
      {"a class object's CreateInstance for an interface that the class does not have",
       [&](void** out) {
         return dll.Factory(CLSID_KVLAPOSystem)->CreateInstance(nullptr, IID_IPersist, out);
       },
       E_NOINTERFACE, true},
  };
  for (const auto& row : cases) {
    INFO(row.call);
    // No call hands this out, so a call that wrote it shows.
    void* out = this;
    CHECK(row.make(&out) == row.result);
    CHECK(out == (row.setsNull ? nullptr : this));
  }

  ULONG type = 7;
  CHECK(endpoint->get_EndpointProp(OutOfRange<QMXAPOEndpointProperty>(1), &type) == E_INVALIDARG);
  CHECK(type == 7);
  LONG value = 7;
  CHECK(dll.Create<IKVLAPOControl>(CLSID_KVLAPOCOMControl)->get_Value(&value) == E_FAIL);
  CHECK(value == 7);
}

TEST_CASE_FIXTURE(Speakers, "a text that cannot be allocated is handed out as null") {
  const auto mode = CurrentMode(endpoint);
  const auto control = FindControl(mode, L"Level");
  const auto property =
      Get(Get(endpoint, &IKVLEndpointInfo::get_config_enum), &IKVLAPOConfigEnumerator::Next);
  const auto intel = dll.Create<IQMXAPOIntelDSP4>(CLSID_QMXAPOIntelDSP);
  const sim::ImportHook text(dll.module(), "SysAllocString", NoText);
  const sim::ImportHook textOfLength(dll.module(), "SysAllocStringLen", NoTextOfLength);
  const std::pair<const char*, std::function<HRESULT(BSTR*)>> getters[] = {
      {"get_FriendlyName", [&](BSTR* out) { return endpoint->get_FriendlyName(out); }},
      {"get_ConfigFile", [&](BSTR* out) { return endpoint->get_ConfigFile(out); }},
      {"get_RegistryPath", [&](BSTR* out) { return endpoint->get_RegistryPath(out); }},
      {"get_Name", [&](BSTR* out) { return mode->get_Name(out); }},
      {"get_DisplayValue", [&](BSTR* out) { return control->get_DisplayValue(out); }},
      {"get_Key", [&](BSTR* out) { return property->get_Key(out); }},
      {"get_Value", [&](BSTR* out) { return property->get_Value(out); }},
      {"get_ApoVersion", [&](BSTR* out) { return intel->get_ApoVersion(out); }},
  };
  for (const auto& [name, getter] : getters) {
    INFO(name);
    BSTR out = reinterpret_cast<BSTR>(this);
    CHECK(getter(&out) == E_OUTOFMEMORY);
    CHECK(out == nullptr);
  }
}
