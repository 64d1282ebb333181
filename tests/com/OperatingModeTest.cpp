#include "sim/ImportHook.h"
#include "tests/com/Walk.h"
#include "tests/support/RegistryRequests.h"

using namespace std::string_literals;

namespace {

constexpr wchar_t kMusic[] = L"ApoOpMode:Music/Speakers";
constexpr wchar_t kGlobal[] = L"KvlApoGlobal";
constexpr wchar_t kCurrent[] = L"KvlApoCurrOpMode";

Bytes GlobalRecord(const char* processEnable) {
  return TextRecords({{L"VEXA3-Mic Monitor Enable", "0"}, {L"VEXA3-Process Enable", processEnable}});
}

Bytes ModeRecord(const std::string& mode) {
  return TextRecords({{L"VEXA3-Operating Mode", mode}, {L"VEXA3-Speaker Type", "Speakers"}});
}

// Fails the DLL's allocation that comes after so many others, as memory that runs out would.
struct FailingAllocation {
  static inline long countdown = -1;

  static void* __cdecl Allocate(size_t size) {
    using RuntimeAllocate = void*(__cdecl*)(size_t);
    static const RuntimeAllocate allocate =
        FindExport<RuntimeAllocate>(GetModuleHandleW(L"msvcrt.dll"), "malloc");
    if (countdown >= 0 && countdown-- == 0) return nullptr;
    return allocate(size);
  }
};

struct Music : Client {
  sim::Device& device = AddEndpoint(
      ConfigXml(ModeXml("Music", {{"A", "1"}, {"B", "2"}}, {{"Hidden", "3"}}) + ModeXml("Bare", {})));
  ComPtr<IKVLEndpointInfo5> endpoint = Open(device);
  ComPtr<IKVLOperatingMode> mode = CurrentMode(endpoint);
};

}  // namespace

TEST_CASE_FIXTURE(Music, "the mode enumerator moves on even past a mode that it cannot hand out") {
  const auto modes = Get(endpoint, &IKVLEndpointInfo::GetOpModeEnumerator);
  CHECK(modes->Next(nullptr) == E_POINTER);
  CHECK(Join(modes, &IKVLOperatingMode::get_Name) == L"ApoOpMode:Bare/Speakers;"s);
  CHECK(modes->Next(nullptr) == S_FALSE);
}

TEST_CASE_FIXTURE(Music, "a mode refuses null pointers, and before them unknown control types") {
  CHECK(mode->get_Name(nullptr) == E_POINTER);
  CHECK(mode->get_APOEnable(nullptr) == E_POINTER);
  CHECK(mode->get_KVLAPOControlEnumerator(kKVLAPO_Cont_Default, nullptr) == E_POINTER);
  for (const uint32_t type : {3u, 0x100u, 0xFFFFFFFFu}) {
    CHECK(mode->get_KVLAPOControlEnumerator(OutOfRange<KVLAPOControlType>(type), nullptr) == E_INVALIDARG);
  }
}

TEST_CASE_FIXTURE(Music, "processing is switched for the whole endpoint") {
  const auto enabled = [](const auto& object) { return Get(object, &IKVLOperatingMode::get_APOEnable); };
  const auto older = CurrentMode(endpoint);
  CHECK(mode->put_APOEnable(0) == S_OK);
  CHECK(device.Settings().Get(L"KvlApoGlobal") == GlobalRecord("0"));
  CHECK(enabled(mode) == 0);
  CHECK(enabled(ModesOf(endpoint).at(1)) == 0);
  // An object answers from what it last read.
  CHECK(enabled(older) == 1);

  CHECK(mode->put_APOEnable(5) == S_OK);
  CHECK(device.Settings().Get(L"KvlApoGlobal") == GlobalRecord("5"));
  CHECK(enabled(mode) == 1);
}

TEST_CASE_FIXTURE(Music, "two objects for one mode leave both of their changes stored") {
  const auto a = FindControl(mode, L"A");
  const auto b = FindControl(CurrentMode(endpoint), L"B");
  CHECK(a->put_Value(10) == S_OK);
  CHECK(b->put_Value(20) == S_OK);
  CHECK(device.Settings().Get(kMusic) == TextRecords({{L"A", "10"}, {L"B", "20"}}));
}

TEST_CASE_FIXTURE(Music, "two threads that change two controls of one mode at once leave both stored") {
  // Each thread has a system object of its own.
  const ComPtr<IKVLAPOControl> controls[] = {FindControl(CurrentMode(Open(device)), L"A"),
                                             FindControl(CurrentMode(Open(device)), L"B")};
  for (int round = 0; round < 300; ++round) {
    CAPTURE(round);
    const LONG values[] = {round, 1000 + round};
    HRESULT results[2] = {};
    std::atomic<int> ready = 0;
    RunOnThreads(2, [&](int index) {
      for (++ready; ready < 2;) YieldProcessor();
      results[index] = controls[index]->put_Value(values[index]);
    });
    REQUIRE(results[0] == S_OK);
    REQUIRE(results[1] == S_OK);
    REQUIRE(device.Settings().Get(kMusic) ==
            TextRecords({{L"A", std::to_string(values[0])}, {L"B", std::to_string(values[1])}}));
  }
}

TEST_CASE_FIXTURE(Music, "a write keeps the names that only the record holds, and does not take them up") {
  const auto a = FindControl(mode, L"A");
  const auto hidden = FindControl(mode, L"Hidden", kKVLAPO_Cont_Private);
  // Another mode object stores the private control, and the audio engine's library names of its own,
  // one of them of a type that this system does not know.
  REQUIRE(CurrentMode(endpoint)->RestoreDefaults() == S_OK);
  const Bytes engine = Record(L"Engine", {0}, {7, 0, 0, 0}) + Record(L"Engine Next", {12}, {1, 2, 3});
  device.Settings().Set(kMusic, REG_BINARY, device.Settings().Get(kMusic).value() + engine);
  device.Settings().Set(kGlobal, REG_BINARY, GlobalRecord("1") + engine);

  CHECK(a->put_Value(10) == S_OK);
  CHECK(device.Settings().Get(kMusic) == TextRecords({{L"A", "10"}, {L"B", "2"}, {L"Hidden", "3"}}) + engine);
  CHECK(mode->put_APOEnable(0) == S_OK);
  CHECK(device.Settings().Get(kGlobal) == GlobalRecord("0") + engine);
  CHECK(Get(mode, &IKVLOperatingMode::get_APOEnable) == 0);

  // Only configured controls are listed. The private control stays out of this object's values until its own
  // RestoreDefaults.
  CHECK(Drain<IKVLAPOControl>(ControlsOf(mode)).size() == 2);
  ComPtr<IKVLAPOControl> unlisted;
  CHECK(ControlsOf(mode)->GetControlFromName(Bstr(L"Engine"), &unlisted) == HRESULT(0x80070490));
  LONG value = 0;
  CHECK(hidden->get_Value(&value) == E_FAIL);
  CHECK(hidden->put_Value(30) == E_FAIL);
  CHECK(mode->RestoreDefaults() == S_OK);
  CHECK(device.Settings().Get(kMusic) == TextRecords({{L"A", "1"}, {L"B", "2"}, {L"Hidden", "3"}}) + engine);
}

TEST_CASE_FIXTURE(Music,
                  "switching processing leaves the global record's other names as another writer last "
                  "stored them") {
  for (const auto& [first, changed] : ChangesOfAnotherWriter()) {
    CAPTURE(first);
    device.Settings().Set(kGlobal, REG_BINARY, GlobalRecord("1") + first);
    // The mode reads the record as it is made.
    const auto reader = CurrentMode(endpoint);
    device.Settings().Set(kGlobal, REG_BINARY, GlobalRecord("1") + changed);
    CHECK(reader->put_APOEnable(0) == S_OK);
    CHECK(device.Settings().Get(kGlobal) == GlobalRecord("0") + changed);
    CHECK(Get(reader, &IKVLOperatingMode::get_APOEnable) == 0);

    // A name that the other writer deleted stays deleted.
    device.Settings().Set(kGlobal, REG_BINARY, GlobalRecord("0"));
    CHECK(reader->put_APOEnable(1) == S_OK);
    CHECK(device.Settings().Get(kGlobal) == GlobalRecord("1"));
  }
}

TEST_CASE_FIXTURE(Music, "an entry that cannot be written back blocks no write") {
  // Texts whose data begins with a zero, as another writer may store an empty text.
  const std::function<Bytes(const std::wstring&)> emptyTexts[] = {
      [](const std::wstring& name) {
        return Record(name, {6}, {0, 'x'});
      },
      [](const std::wstring& name) {
        return Record(name, {7}, {0, 0, 'x', 0});
      },
      [](const std::wstring& name) {
        const std::string type = ".?AV?$basic_string@DU?$char_traits@D@std@@V?$allocator@D@2@@std@@";
        return Record(name, Bytes(type.begin(), type.end()), {0});
      },
  };
  for (const auto& emptyText : emptyTexts) {
    CAPTURE(&emptyText - emptyTexts);
    const auto damage = [&] {
      device.Settings().Set(kMusic, REG_BINARY,
                            TextRecords({{L"A", "5"}}) + emptyText(L"B") + emptyText(L"X"));
      device.Settings().Set(kGlobal, REG_BINARY, emptyText(L"VEXA3-Mic Monitor Enable") + emptyText(L"X"));
      device.Settings().Set(kCurrent, REG_BINARY, ModeRecord("Music") + emptyText(L"X"));
    };
    // The first objects are opened before the damage, the others after it.
    const auto earlier = Open(device);
    const auto earlierMode = CurrentMode(earlier);
    damage();
    const auto later = Open(device);
    const ComPtr<IKVLEndpointInfo5> endpoints[] = {earlier, later};
    const ComPtr<IKVLOperatingMode> modes[] = {earlierMode, CurrentMode(later)};
    for (int index = 0; index < 2; ++index) {
      CAPTURE(index);
      damage();
      CHECK(FindControl(modes[index], L"A")->put_Value(10) == S_OK);
      CHECK(device.Settings().Get(kMusic) == TextRecords({{L"A", "10"}, {L"B", "2"}}) + emptyText(L"X"));
      damage();
      CHECK(modes[index]->RestoreDefaults() == S_OK);
      CHECK(device.Settings().Get(kMusic) ==
            TextRecords({{L"A", "1"}, {L"B", "2"}, {L"Hidden", "3"}}) + emptyText(L"X"));
      damage();
      CHECK(modes[index]->put_APOEnable(0) == S_OK);
      CHECK(device.Settings().Get(kGlobal) == GlobalRecord("0") + emptyText(L"X"));

      // get_OpMode reads the record in.
      damage();
      CurrentMode(endpoints[index]);
      CHECK(endpoints[index]->put_OpMode(ModesOf(later).at(1).Get()) == S_OK);
      CHECK(device.Settings().Get(kCurrent) == ModeRecord("Bare") + emptyText(L"X"));
      damage();
      CurrentMode(endpoints[index]);
      CHECK(endpoints[index]->SetDefault() == S_OK);
      CHECK(device.Settings().Get(kCurrent) == ModeRecord("Music") + emptyText(L"X"));
    }
  }
}

TEST_CASE_FIXTURE(Music, "RestoreDefaults stores all configured values") {
  const auto control = FindControl(mode, L"B");
  REQUIRE(control->put_Value(20) == S_OK);
  CHECK(mode->RestoreDefaults() == S_OK);
  CHECK(ValueOf(control) == 2);
  CHECK(device.Settings().Get(kMusic) == TextRecords({{L"A", "1"}, {L"B", "2"}, {L"Hidden", "3"}}));

  CHECK(ModesOf(endpoint).at(1)->RestoreDefaults() == S_OK);
  CHECK_FALSE(device.Settings().Get(L"ApoOpMode:Bare/Speakers").has_value());
}

TEST_CASE_FIXTURE(Music,
                  "a private control is readable among the defaults, and writable after RestoreDefaults") {
  REQUIRE(FindControl(mode, L"A")->put_Value(10) == S_OK);
  const auto hidden = FindControl(mode, L"Hidden", kKVLAPO_Cont_Private);
  LONG value = 0;
  CHECK(hidden->get_Value(&value) == E_FAIL);
  CHECK(hidden->put_Value(30) == E_FAIL);

  // The defaults stand in for the stored values until the next enumerator of another type.
  const auto a = FindControl(mode, L"A", kKVLAPO_Cont_Default);
  CHECK(ValueOf(a) == 1);
  CHECK(ValueOf(hidden) == 3);
  CHECK(hidden->put_Value(30) == E_FAIL);
  CHECK(ValueOf(hidden) == 3);
  ControlsOf(mode);
  CHECK(ValueOf(a) == 10);

  REQUIRE(mode->RestoreDefaults() == S_OK);
  CHECK(hidden->put_Value(30) == S_OK);
  CHECK(ValueOf(hidden) == 30);
  CHECK(FindControl(CurrentMode(endpoint), L"Hidden", kKVLAPO_Cont_Private)->put_Value(31) == E_FAIL);
}

TEST_CASE_FIXTURE(Music, "with a settings key that cannot be written or opened, writes fail") {
  std::optional<sim::ImportHook> hook;
  bool readable = false;
  SUBCASE("writing is denied") {
    hook.emplace(
        dll.module(), "RegSetValueExW",
        +[](HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD) -> LSTATUS { return ERROR_ACCESS_DENIED; });
    readable = true;
  }
  SUBCASE("the key can be neither made nor opened") {
    device.Properties().SetText(L"{7A8B74C8-FA66-4460-8542-D6119C59E9D4},0", std::wstring(300, L'x'));
  }
  const auto refusing = Open(device);
  const auto current = CurrentMode(refusing);
  const auto control = FindControl(current, L"A");
  LONG value = 0;
  CHECK(control->get_Value(&value) == (readable ? S_OK : E_FAIL));
  CHECK(current->get_APOEnable(&value) == (readable ? S_OK : E_FAIL));
  CHECK(control->put_Value(10) == E_FAIL);
  CHECK(current->put_APOEnable(0) == E_FAIL);
  CHECK(current->RestoreDefaults() == E_FAIL);
  CHECK(refusing->put_OpMode(current.Get()) == E_FAIL);
  CHECK(refusing->SetDefault() == E_FAIL);
  CHECK(ModesOf(refusing).at(1)->RestoreDefaults() == S_OK);
  // A refused mode does not hold, unless there is no key and so no record to keep to: the objects then
  // hold what was put all the same.
  CHECK(refusing->put_OpMode(ModesOf(refusing).at(1).Get()) == E_FAIL);
  CHECK(Get(CurrentMode(refusing), &IKVLOperatingMode::get_Name) ==
        (readable ? L"ApoOpMode:Music/Speakers"s : L"ApoOpMode:Bare/Speakers"s));
  if (!readable) {
    const auto listed = FindControl(current, L"A", kKVLAPO_Cont_Default);
    CHECK(ValueOf(listed) == 1);
    CHECK(listed->put_Value(10) == E_FAIL);
    CHECK(ValueOf(listed) == 10);
    CHECK(ValueOf(control) == 10);
  }
}

TEST_CASE_FIXTURE(Client, "a write that fails stores nothing, and every reader still shows what is stored") {
  // The mode has a control with value names, and so both roads of put_Value.
  sim::Device& device = AddEndpoint(ConfigXml(
      ModeXml("Music", {{"A", "1"}, {"B", "2"}, {"ORVO-KDHD Mode", "ORVO-Mono"}}, {{"Hidden", "3"}}) +
      ModeXml("Bare", {})));
  const Bytes other = TextRecords({{L"Other", "7"}});
  const std::pair<const wchar_t*, Bytes> records[] = {
      {kMusic, TextRecords({{L"A", "4"}}) + other},
      {kGlobal, GlobalRecord("1") + other},
      {kCurrent, ModeRecord("Music") + other},
  };
  constexpr LONG kAccessDenied = static_cast<LONG>(0xC0000022);
  const struct {
    const char* what;
    bool stored;       // the records above, or none
    bool readRefused;  // else the writes are
  } causes[] = {
      {"the record cannot be read", true, true},
      {"the registry refuses the write", true, false},
      {"the registry refuses the first write", false, false},
  };
  ComPtr<IKVLEndpointInfo5> reader;
  ComPtr<IKVLOperatingMode> current, bare;
  ComPtr<IKVLAPOControl> a, choice, b;
  // What each reader shows, by name.
  using State = std::map<std::string, std::wstring>;
  const auto text = [](const State& state) {
    std::wstring shown;
    for (const auto& [name, value] : state)
      shown += std::wstring(name.begin(), name.end()) + L"=" + value + L";";
    return shown;
  };
  const struct {
    const char* call;
    std::function<HRESULT()> write;
    State shown;  // what the write changes in what the readers show, once it is stored
  } calls[] = {
      {"put_Value", [&] { return a->put_Value(5); }, {{"A", L"5"}, {"A again", L"5"}}},
      {"put_Value of a value name",
       [&] { return choice->put_Value(1); },
       {{"Choice", L"1"}, {"Choice again", L"1"}}},
      {"put_APOEnable", [&] { return current->put_APOEnable(0); }, {{"enabled", L"0"}}},
      {"RestoreDefaults",
       [&] { return current->RestoreDefaults(); },
       {{"A", L"1"}, {"A again", L"1"}, {"Hidden", L"3"}}},
      {"put_OpMode",
       [&] { return reader->put_OpMode(bare.Get()); },
       {{"current", L"ApoOpMode:Bare/Speakers"}}},
      {"SetDefault", [&] { return reader->SetDefault(); }, {}},
  };
  const auto listing = [&] {
    std::wstring values;
    for (const auto& control : Drain<IKVLAPOControl>(ControlsOf(current)))
      values += std::to_wstring(ValueOf(control)) + L";";
    return values;
  };
  for (const auto& cause : causes) {
    CAPTURE(std::string(cause.what));
    for (const auto& [call, write, shown] : calls) {
      CAPTURE(std::string(call));
      for (const auto& [name, bytes] : records) {
        if (cause.stored) {
          device.Settings().Set(name, REG_BINARY, bytes);
        } else {
          RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, device.Settings().path.c_str(), name);
        }
      }
      reader = Open(device);
      current = CurrentMode(reader);
      bare = ModesOf(reader).at(1);
      const auto hidden = FindControl(current, L"Hidden", kKVLAPO_Cont_Private);
      a = FindControl(current, L"A");
      choice = FindControl(current, L"ORVO-KDHD Mode");
      b = FindControl(current, L"B");
      // Second objects of the same controls, made before the write.
      const auto aAgain = FindControl(current, L"A");
      const auto choiceAgain = FindControl(current, L"ORVO-KDHD Mode");
      const auto value = [](const ComPtr<IKVLAPOControl>& control) {
        LONG number = 0;
        return control->get_Value(&number) == S_OK ? std::to_wstring(number) : L"E_FAIL"s;
      };
      // Each getter, on objects that were made before the write.
      const auto state = [&] {
        return State{{"A", value(a)},
                     {"A again", value(aAgain)},
                     {"Choice", value(choice)},
                     {"Choice again", value(choiceAgain)},
                     {"Hidden", value(hidden)},
                     {"enabled", std::to_wstring(Get(current, &IKVLOperatingMode::get_APOEnable))},
                     {"current", Get(CurrentMode(reader), &IKVLOperatingMode::get_Name)}};
      };
      const State before = state();
      const std::wstring listed = listing();
      std::vector<std::pair<const wchar_t*, std::optional<Bytes>>> held;
      for (const auto& [name, bytes] : records) held.emplace_back(name, device.Settings().Get(name));
      {
        std::optional<RefusedReads> refusedReads;
        std::optional<sim::ImportHook> refusedWrites;
        if (cause.readRefused) {
          refusedReads.emplace(dll.module(), std::vector<std::wstring>{kMusic, kGlobal, kCurrent},
                               kAccessDenied);
        } else {
          refusedWrites.emplace(
              dll.module(), "RegSetValueExW",
              +[](HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD) -> LSTATUS {
                return ERROR_ACCESS_DENIED;
              });
        }
        CHECK(write() == E_FAIL);
        for (const auto& [name, bytes] : held) CHECK(device.Settings().Get(name) == bytes);
        // What was last stored still holds, and the readers still answer.
        CHECK(text(state()) == text(before));
        CHECK(listing() == listed);
      }
      // Nothing of the refused write is stored with the next one.
      REQUIRE(b->put_Value(9) == S_OK);
      CHECK(device.Settings().Get(kMusic) ==
            TextRecords({{L"A", cause.stored ? "4" : "1"}, {L"B", "9"}, {L"ORVO-KDHD Mode", "ORVO-Mono"}}) +
                (cause.stored ? other : Bytes()));
      // Once it can be stored, the write is read back.
      CHECK(write() == S_OK);
      State after = before;
      for (const auto& [name, text] : shown) after[name] = text;
      CHECK(text(state()) == text(after));
    }
  }

  // Once the record can be read, the write keeps the other name; a record that does not exist is made.
  device.Settings().Set(kMusic, REG_BINARY, TextRecords({{L"A", "4"}}) + other);
  a = FindControl(CurrentMode(Open(device)), L"A");
  CHECK(a->put_Value(5) == S_OK);
  CHECK(device.Settings().Get(kMusic) ==
        TextRecords({{L"A", "5"}, {L"B", "2"}, {L"ORVO-KDHD Mode", "ORVO-Mono"}}) + other);
  REQUIRE(RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, device.Settings().path.c_str(), kMusic) == ERROR_SUCCESS);
  CHECK(a->put_Value(6) == S_OK);
  CHECK(device.Settings().Get(kMusic) ==
        TextRecords({{L"A", "6"}, {L"B", "2"}, {L"ORVO-KDHD Mode", "ORVO-Mono"}}));
}

TEST_CASE_FIXTURE(Client,
                  "a write that runs out of memory anywhere stores its value and shows it, or neither") {
  sim::Device& device = AddEndpoint(ConfigXml(
      ModeXml("Music", {{"A", "1"}, {"B", "2"}, {"ORVO-KDHD Mode", "ORVO-Mono"}}, {{"Hidden", "3"}}) +
      ModeXml("Bare", {})));
  // The objects that a write is made on, and read through.
  struct Objects {
    ComPtr<IKVLEndpointInfo5> endpoint;
    ComPtr<IKVLOperatingMode> music, bare;
    ComPtr<IKVLAPOControl> a, choice;
  };
  const auto open = [&] {
    const auto endpoint = Open(device);
    const auto modes = ModesOf(endpoint);
    return Objects{endpoint, modes.at(0), modes.at(1), FindControl(modes.at(0), L"A"),
                   FindControl(modes.at(0), L"ORVO-KDHD Mode")};
  };
  const auto value = [](const ComPtr<IKVLAPOControl>& control) { return std::to_wstring(ValueOf(control)); };
  const auto enabled = [](const ComPtr<IKVLOperatingMode>& mode) {
    LONG on = -1;
    return mode->get_APOEnable(&on) == S_OK ? std::to_wstring(on) : L"E_FAIL"s;
  };
  // The mode's record once the next write, of B, has stored it, as the write before it left the values.
  const auto musicRecord = [](const char* a, const char* choice, bool hidden) {
    std::vector<std::pair<std::wstring, std::string>> entries = {
        {L"A", a}, {L"B", "9"}, {L"ORVO-KDHD Mode", choice}};
    if (hidden) entries.emplace_back(L"Hidden", "3");
    return TextRecords(entries);
  };
  const struct {
    const char* call;
    const wchar_t* record;  // that the write goes to
    std::function<HRESULT(const Objects&)> write;
    std::function<std::wstring(const Objects&)> shown;
    std::wstring stored;  // what is shown once the write is stored
    // The mode's record after the next write, once this write has been stored, and else with A as it was.
    std::function<Bytes(bool written, const char* a)> next;
  } calls[] = {
      {"put_Value", kMusic, [](const Objects& on) { return on.a->put_Value(5); },
       [&](const Objects& on) { return value(on.a); }, L"5",
       [&](bool written, const char* a) { return musicRecord(written ? "5" : a, "ORVO-Mono", false); }},
      {"put_Value of a value name", kMusic, [](const Objects& on) { return on.choice->put_Value(1); },
       [&](const Objects& on) { return value(on.choice); }, L"1",
       [&](bool written, const char* a) {
         return musicRecord(a, written ? "ORVO-Stereo" : "ORVO-Mono", false);
       }},
      {"put_OpMode", kCurrent, [](const Objects& on) { return on.endpoint->put_OpMode(on.bare.Get()); },
       [](const Objects& on) { return Get(CurrentMode(on.endpoint), &IKVLOperatingMode::get_Name); },
       L"ApoOpMode:Bare/Speakers", [&](bool, const char* a) { return musicRecord(a, "ORVO-Mono", false); }},
      // The defaults include the private control, which is stored with them and with nothing else.
      {"RestoreDefaults", kMusic, [](const Objects& on) { return on.music->RestoreDefaults(); },
       [&](const Objects& on) { return value(on.a); }, L"1",
       [&](bool written, const char* a) { return musicRecord(written ? "1" : a, "ORVO-Mono", written); }},
      {"put_APOEnable", kGlobal, [](const Objects& on) { return on.music->put_APOEnable(0); },
       [&](const Objects& on) { return enabled(on.music); }, L"0",
       [&](bool, const char* a) { return musicRecord(a, "ORVO-Mono", false); }},
  };
  // With a record stored and without. The registry may refuse the write as well: memory then runs out as the
  // refused write is undone, or as the getters are filled again after it.
  for (const auto& [recorded, refused] :
       {std::pair{true, false}, {false, false}, {true, true}, {false, true}}) {
    CAPTURE(recorded);
    CAPTURE(refused);
    const char* storedA = recorded ? "4" : "1";
    for (const auto& [call, record, write, shown, stored, next] : calls) {
      CAPTURE(std::string(call));
      bool cutShort = true;
      for (long allocation = 0; cutShort; ++allocation) {
        CAPTURE(allocation);
        REQUIRE(allocation < 1000);
        if (recorded) {
          device.Settings().Set(kMusic, REG_BINARY, TextRecords({{L"A", "4"}}));
          device.Settings().Set(kCurrent, REG_BINARY, ModeRecord("Music"));
          device.Settings().Set(kGlobal, REG_BINARY, GlobalRecord("1"));
        } else {
          for (const wchar_t* name : {kMusic, kCurrent, kGlobal})
            RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, device.Settings().path.c_str(), name);
        }
        const Objects objects = open();
        const std::wstring before = shown(objects);
        const std::optional<Bytes> held = device.Settings().Get(record);
        HRESULT result = S_OK;
        {
          std::optional<sim::ImportHook> refusal;
          if (refused) {
            refusal.emplace(
                dll.module(), "RegSetValueExW",
                +[](HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD) -> LSTATUS {
                  return ERROR_ACCESS_DENIED;
                });
          }
          const sim::ImportHook hook(dll.module(), "malloc", &FailingAllocation::Allocate);
          FailingAllocation::countdown = allocation;
          result = write(objects);
          cutShort = FailingAllocation::countdown < 0;
          FailingAllocation::countdown = -1;
        }
        const bool written = device.Settings().Get(record) != held;
        CHECK((result == S_OK) == written);
        CHECK(shown(objects) == (written ? stored : before));
        // Nothing of a write that was not stored goes out with the next one, and all of one that was.
        REQUIRE(FindControl(objects.music, L"B")->put_Value(9) == S_OK);
        CHECK(device.Settings().Get(kMusic) == next(written, storedA));
        CHECK(shown(objects) == (written ? stored : before));
        CHECK(shown(open()) == (written ? stored : before));
      }
    }
  }
}
