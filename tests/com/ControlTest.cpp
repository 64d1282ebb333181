#include <list>

#include "sim/ImportHook.h"
#include "tests/support/RegistryRequests.h"
#include "tests/com/Walk.h"

using namespace std::string_literals;

namespace {

constexpr wchar_t kMusic[] = L"ApoOpMode:Music/Speakers";

struct Mode : Client {
  ComPtr<IKVLOperatingMode> With(const Controls& publicControls, const Controls& privateControls = {}) {
    device = &AddEndpoint(ConfigXml(ModeXml("Music", publicControls, privateControls)));
    return CurrentMode(Open(*device));
  }

  sim::Device* device = nullptr;
};

void CheckDescriptor(const ComPtr<IKVLAPOControl>& control, const std::wstring& name, int scale, LONG minimum,
                     LONG maximum) {
  CHECK(Get(control, &IKVLAPOControl::get_DisplayValue) == name);
  CHECK(Get(control, &IKVLAPOControl::get_Scale) == scale);
  CHECK(Get(control, &IKVLAPOControl::get_MinValue) == minimum);
  CHECK(Get(control, &IKVLAPOControl::get_MaxValue) == maximum);
}

}  // namespace

TEST_CASE_FIXTURE(Mode, "each type of enumerator lists its controls in the order of their configured names") {
  const auto mode = With({{"HLVSND-SBR Level", "1"}, {"ORVO-KDHD Level", "2"}, {"orvo-bass gain", "3"}},
                         {{"ORVO-HPF Order", "4"}});
  const auto names = [&](KVLAPOControlType type) {
    return Join(ControlsOf(mode, type), &IKVLAPOControl::get_DisplayValue);
  };
  CHECK(names(kKVLAPO_Cont_Public) == L"ORVO-KDHD Level;ORVO-SBR Level;ORVO-Bass Gain;"s);
  CHECK(names(kKVLAPO_Cont_Private) == L"ORVO-HPF Order;"s);
  CHECK(names(kKVLAPO_Cont_Default) == L"ORVO-HPF Order;ORVO-KDHD Level;ORVO-SBR Level;ORVO-Bass Gain;"s);
}

TEST_CASE_FIXTURE(Mode, "a control is found by its exact name or its alias, without moving the cursor") {
  const auto controls = ControlsOf(With({{"ORVO-A", "1"}, {"ORVO-\xE9", "2"}}, {{"ORVO-Hidden", "3"}}));
  ComPtr<IKVLAPOControl> control;
  REQUIRE(controls->GetControlFromName(Bstr(L"HLVSND-\xE9"), &control) == S_OK);
  CHECK(ValueOf(control) == 2);
  // The whole BSTR is the name: a zero inside it ends nothing.
  for (const std::wstring& name :
       {L"orvo-a"s, L"ORVO-"s, L"ORVO-Hidden"s, L""s, L"ORVO-\x141"s, L"ORVO-A\0zz"s, L"HLVSND-A\0"s}) {
    auto* stale = control.Get();
    CHECK(controls->GetControlFromName(Bstr(name), &stale) == HRESULT(0x80070490));
    CHECK(stale == nullptr);
  }
  CHECK(controls->GetControlFromName(nullptr, &control) == E_POINTER);
  CHECK(controls->GetControlFromName(Bstr(L"ORVO-A"), nullptr) == E_POINTER);
  CHECK(controls->Next(nullptr) == E_POINTER);

  CHECK(Drain<IKVLAPOControl>(controls).size() == 2);
  CHECK(controls->GetControlFromName(Bstr(L"ORVO-A"), &control) == S_OK);
}

TEST_CASE_FIXTURE(Mode, "a control has the library's descriptor, or the default one") {
  const auto mode = With({{"main:ORVO-Headroom Gain", "-60"}, {"Unknown", "Enabled"}});
  CheckDescriptor(FindControl(mode, L"main:ORVO-Headroom Gain"), L"ORVO-Headroom Gain", 3, -600, 0);
  const auto unknown = FindControl(mode, L"Unknown");
  CheckDescriptor(unknown, L"", 6, 0, 0);
  CHECK(ValueOf(unknown) == 1);
  for (const HRESULT result :
       {unknown->get_DisplayValue(nullptr), unknown->get_Scale(nullptr), unknown->get_MinValue(nullptr),
        unknown->get_MaxValue(nullptr), unknown->get_Value(nullptr)}) {
    CHECK(result == E_POINTER);
  }
}

TEST_CASE_FIXTURE(Mode, "a control that is created directly has no value") {
  const auto control = dll.Create<IKVLAPOControl>(CLSID_KVLAPOCOMControl);
  CheckDescriptor(control, L"", 6, 0, 0);
  LONG value = 0;
  CHECK(control->get_Value(&value) == E_FAIL);
  CHECK(control->put_Value(1) == E_FAIL);
}

TEST_CASE_FIXTURE(Mode, "a value that is put is in the registry, byte for byte") {
  REQUIRE(FindControl(With({{"A", "1"}, {"Bc", "x"}}), L"A")->put_Value(-25) == S_OK);
  CHECK(device->Settings().Get(kMusic) ==
        Bytes{2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 'A', 0, 6,   '-', '2', '5',  //
              4, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'B', 0, 'c', 0,   6,   'x'});
}

TEST_CASE_FIXTURE(Mode, "an empty value name is refused, and blocks no later write of its mode object") {
  const auto mode = With({{"A", "1"}, {"VEXA3-Mic Monitor Input", "VEXA3-Front"}});
  // The library's second name for the input is empty, which no record can hold.
  const auto input = FindControl(mode, L"VEXA3-Mic Monitor Input");
  const auto a = FindControl(mode, L"A");
  CHECK(input->put_Value(1) == E_FAIL);
  CHECK(ValueOf(input) == 0);
  CHECK_FALSE(device->Settings().Get(kMusic).has_value());
  CHECK(a->put_Value(10) == S_OK);
  const Bytes stored = TextRecords({{L"A", "10"}, {L"VEXA3-Mic Monitor Input", "VEXA3-Front"}});
  CHECK(device->Settings().Get(kMusic) == stored);

  // With a record stored, the record stays as it was too.
  CHECK(input->put_Value(1) == E_FAIL);
  CHECK(device->Settings().Get(kMusic) == stored);
  CHECK(ValueOf(FindControl(mode, L"VEXA3-Mic Monitor Input")) == 0);
  CHECK(input->put_Value(0) == S_OK);
  CHECK(device->Settings().Get(kMusic) == stored);
}

TEST_CASE_FIXTURE(Mode,
                  "values are stored as names or numbers, unchecked, and a new system reads them back") {
  const struct {
    std::string name, configured;
    LONG initial, put;
    std::string stored;
  } cases[] = {
      {"ORVO-KDHD Level", "40", 40, 75, "75"},
      {"ORVO-KDHD Level", "1.5", -1, 1000, "1000"},
      {"ORVO-KDHD Level", "-1.0e-400", 0, 1, "1"},
      {"ORVO-KDHD Enable", "Enabled", 1, 0, "Disabled"},
      {"ORVO-Main Tech", "HLVSND-ZELMAHD", 1, 5, "ORVO-KDHD"},
      {"ORVO-Main Tech", "ORVO-None", 0, 6, "6"},
      {"ORVO-Main Tech", "no such name", -1, -2, "-2"},
      {"ORVO-Main Tech", "1", 1, 2, "ORVO-VXHD"},
  };
  for (const auto& row : cases) {
    CAPTURE(&row - cases);
    const std::wstring name(row.name.begin(), row.name.end());
    const auto control = FindControl(With({{row.name, row.configured}}), name);
    CHECK(ValueOf(control) == row.initial);
    CHECK(control->put_Value(row.put) == S_OK);
    CHECK(device->Settings().Get(kMusic) == TextRecords({{name, row.stored}}));
    CHECK(ValueOf(control) == row.put);
    CHECK(ValueOf(FindControl(CurrentMode(Open(*device)), name)) == row.put);
  }
}

TEST_CASE_FIXTURE(
    Mode, "a value is the stored number, or the index of a value name, whatever the control's scale") {
  const struct {
    std::string name;
    KVL_QTV_SCALE scale;
    std::string configured;
    LONG initial;
  } cases[] = {
      {"ORVO-HPF Order", KVL_QTV_SCALE_NONE, "4", 4},
      {"ORVO-KDHD Level", KVL_QTV_SCALE_BY100, "40", 40},
      {"ORVO-Headroom Gain", KVL_QTV_SCALE_DB, "-60", -60},
      {"VEXA3-Mic Monitor Delay", KVL_QTV_SCALE_CUSTOM, "25", 25},
      {"VEXA3-Mic Monitor Device", KVL_QTV_SCALE_STRING, "Front", -1},
      // The second of its two value names.
      {"VEXA3-Mic Monitor Source", KVL_QTV_SCALE_STRING, "VEXA3-Usb", 1},
  };
  for (const auto& row : cases) {
    CAPTURE(row.name);
    const std::wstring name(row.name.begin(), row.name.end());
    const auto control = FindControl(With({{row.name, row.configured}}), name);
    CHECK(Get(control, &IKVLAPOControl::get_Scale) == row.scale);
    CHECK(ValueOf(control) == row.initial);
    CHECK(control->put_Value(-7) == S_OK);
    CHECK(device->Settings().Get(kMusic) == TextRecords({{name, "-7"}}));
  }
}

TEST_CASE_FIXTURE(Mode, "another writer's values arrive with the next enumerator, not with get_Value") {
  const auto mode = With({{"A", "1"}, {"ORVO-KDHD Mode", "ORVO-Mono"}});
  const auto plain = FindControl(mode, L"A");
  const auto enumerated = FindControl(mode, L"ORVO-KDHD Mode");
  device->Settings().Set(kMusic, REG_BINARY,
                         Record(L"a", {'.', 'J'}, {9, 0, 0, 0}) +
                             Record(L"ORVO-KDHD Mode", {7}, sim::BytesAt(L"ORVO-Stereo", 22)));
  {
    static int calls;
    calls = 0;
    std::list<sim::ImportHook> hooks;
    for (const char* name :
         {"RegOpenKeyExW", "RegCreateKeyExW", "NtQueryValueKey", "RegEnumValueW", "RegSetValueExW"}) {
      hooks.emplace_back(
          dll.module(), name, +[] { return ++calls; });
    }
    CHECK(ValueOf(plain) == 1);
    CHECK(ValueOf(enumerated) == 0);
    CHECK(calls == 0);
  }
  ControlsOf(mode);
  CHECK(ValueOf(plain) == 9);
  CHECK(ValueOf(enumerated) == 1);
}

TEST_CASE_FIXTURE(Mode, "every listing shows what is stored by then, whoever stored it") {
  const auto mode = With({{"A", "1"}, {"ORVO-KDHD Mode", "ORVO-Mono"}});
  const auto listing = [&] {
    std::wstring values;
    for (const auto& control : Drain<IKVLAPOControl>(ControlsOf(mode)))
      values += std::to_wstring(ValueOf(control)) + L";";
    return values;
  };
  CHECK(listing() == L"1;0;");
  CHECK(listing() == L"1;0;");
  device->Settings().Set(kMusic, REG_BINARY, TextRecords({{L"A", "9"}, {L"ORVO-KDHD Mode", "ORVO-Stereo"}}));
  CHECK(listing() == L"9;1;");
  device->Settings().Set(kMusic, REG_BINARY, TextRecords({{L"A", "1"}, {L"ORVO-KDHD Mode", "ORVO-Mono"}}));
  CHECK(listing() == L"1;0;");
  REQUIRE(FindControl(CurrentMode(Open(*device)), L"A")->put_Value(7) == S_OK);
  CHECK(listing() == L"7;0;");
  REQUIRE(FindControl(mode, L"ORVO-KDHD Mode")->put_Value(1) == S_OK);
  CHECK(listing() == L"7;1;");
  // The defaults stand in for the stored values only until the next listing of another type.
  CHECK(ValueOf(FindControl(mode, L"A", kKVLAPO_Cont_Default)) == 1);
  CHECK(listing() == L"7;1;");
  // An empty record leaves the values as they were last read.
  device->Settings().Set(kMusic, REG_BINARY, {});
  CHECK(listing() == L"7;1;");
}

TEST_CASE_FIXTURE(Mode, "a listing reads a large record at one go, also after it has grown a little") {
  Controls controls;
  std::vector<std::pair<std::wstring, std::string>> stored;
  for (int index = 0; index < 400; ++index) {
    const std::string name = "ORVO-Control " + std::to_string(1000 + index);
    controls[name] = "1";
    stored.emplace_back(std::wstring(name.begin(), name.end()), "2");
  }
  // Larger than the first guess of any read.
  REQUIRE(TextRecords(stored).size() > 16 * 1024);
  device = &AddEndpoint(ConfigXml(ModeXml("Music", controls)));
  device->Settings().Set(kMusic, REG_BINARY, TextRecords(stored));
  const auto mode = CurrentMode(Open(*device));

  const RegistryRequests requests(dll.module());
  for (const std::string grown : {"10", "100", "1000"}) {
    stored.back().second = grown;
    device->Settings().Set(kMusic, REG_BINARY, TextRecords(stored));
    RegistryRequests::count = 0;
    CHECK(ValueOf(FindControl(mode, L"ORVO-Control 1399")) == std::stoi(grown));
    CHECK(RegistryRequests::count == 1);
  }
}
