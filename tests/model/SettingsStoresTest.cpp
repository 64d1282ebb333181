#include <memory>

#include "model/KVLAPOGlobalSettings.h"
#include "model/KVLAPOModeSelector.h"
#include "model/ValueListConversions.h"
#include "sim/RegistrySandbox.h"
#include "tests/model/Lists.h"

using namespace std::string_literals;

namespace {

constexpr wchar_t kCurrent[] = L"KvlApoCurrOpMode";
constexpr wchar_t kMusic[] = L"ApoOpMode:Music/Speakers";
constexpr wchar_t kGlobal[] = L"KvlApoGlobal";

Bytes ModeRecord(const std::string& mode, const std::string& speakerType = "Speakers") {
  return TextRecords({{L"VEXA3-Operating Mode", mode}, {L"VEXA3-Speaker Type", speakerType}});
}

std::string ValuesOf(KVLAPOPublicSettings& store) {
  KVLQTVValueList list;
  store.GetValues(list, true);
  return Show(list);
}

struct Callback : IKVLAPOSettingsCallback, IKVLAPOModeSelectorCallback {
  void OnSettingChanged(KVLAPOPublicSettings*, const KVLQTVValue* value) override {
    last = *value;
    OnModeChanged();
  }
  void OnModeChanged() override {
    if (action) action();
    heard.Set();
  }

  std::function<void()> action;
  KVLQTVValue last;
  Signal heard;
};

// A mode with the public controls A and B and the private control P.
struct Stores {
  Stores() {
    key.SetNumber(L"Exists", 1);
    endpoint.settingsKeyPath = key.path;
    KVLQTVValueList hidden = KeyOf("Music").ToList();
    hidden.Set({"P", "3"});
    mode = {ListOf({{"A", "1"}, {"B", "2"}}), hidden, {}, false};
  }

  sim::RegistrySandbox sandbox;
  const sim::MachineKey key{L"Software\\Settings"};
  KVLAPOEndpointInfo endpoint;
  KVLAPOOperatingMode mode;
  Callback callback;
  KVLAPOModeSelector selector;
  KVLAPOPublicSettings store;
  KVLAPOGlobalSettings global;
};

}  // namespace

TEST_CASE("only longs and texts pass from a set into a list") {
  KVLPropertySet set;
  set.SetProperties({{L"Long", 5L}, {L"Text", "a"s}, {L"Wide", L"b"s}, {L"Euro", L"\x20AC"s}, {L"Int", 6}},
                    false);
  KVLQTVValueList list;
  LoadValueList(set, list);
  CHECK(Show(list) == "Euro=;Int=;Long=5;Text=a;Wide=b;");

  list = ListOf({{"Euro", "old"}, {"Int", "old"}, {"LONG", "old"}, {"Other", "old"}});
  LoadValueList(set, list);
  CHECK(Show(list) == "Euro=old;Int=old;LONG=5;Other=old;");
}

TEST_CASE_FIXTURE(Stores, "the current mode is the default until one is stored") {
  KVLAPOOperatingModeKey current;
  REQUIRE(selector.Open(endpoint, KeyOf("Music")));
  CHECK_FALSE(selector.GetCurrentMode(current));
  CHECK(current == KeyOf("Music"));
  CHECK_FALSE(key.Get(kCurrent).has_value());

  CHECK(selector.SetCurrentMode(KeyOf("Movie", "Hall")));
  CHECK(key.Get(kCurrent) == ModeRecord("Movie", "Hall"));
  key.Set(kCurrent, REG_BINARY, ModeRecord("Game"));
  CHECK(selector.GetCurrentMode(current));
  CHECK(current == KeyOf("Game"));

  key.Set(kCurrent, REG_BINARY, TextRecords({{L"VEXA3-Operating Mode", "Half"}}));
  CHECK_FALSE(selector.GetCurrentMode(current));
  CHECK(current == KeyOf("Half", "VEXA3-Disabled"));

  // A record that cannot be read whole counts as none: the mode last set holds.
  key.Set(kCurrent, REG_BINARY, ModeRecord("Game") + Bytes{1, 2, 3});
  CHECK_FALSE(selector.GetCurrentMode(current));
  CHECK(current == KeyOf("Movie", "Hall"));

  CHECK(selector.DeleteValue());
  CHECK_FALSE(selector.DeleteValue());
}

TEST_CASE_FIXTURE(Stores, "stored values override the configured public ones, and nothing else") {
  key.Set(kMusic, REG_BINARY,
          TextRecords({{L"P", "8"}, {L"Stranger", "9"}}) + Record(L"b", {0}, {7, 0, 0, 0}));
  REQUIRE(store.Open(endpoint, mode));
  CHECK(ValuesOf(store) == "A=1;B=7;");

  KVLQTVValueList list = ListOf({{"B", "old"}, {"X", "old"}});
  CHECK(store.GetValues(list, false));
  CHECK(Show(list) == "B=7;X=old;");
  CHECK(store.GetDefaultValues(list, false));
  CHECK(Show(list) == "A=1;B=2;P=3;");

  // A write keeps them in the record, and the store still does not hold them.
  CHECK(store.SetValue({"A", 4L}));
  CHECK(key.Get(kMusic) == TextRecords({{L"A", "4"}}) + Record(L"B", {0}, {7, 0, 0, 0}) +
                               TextRecords({{L"P", "8"}, {L"Stranger", "9"}}));
  CHECK(ValuesOf(store) == "A=4;B=7;");
}

TEST_CASE_FIXTURE(Stores, "each write stores the whole record as texts") {
  REQUIRE(store.Open(endpoint, mode));
  CHECK_FALSE(store.SetValue({"P", 4L}));
  CHECK_FALSE(key.Get(kMusic).has_value());

  CHECK(store.SetValue({"A", "1"}));
  CHECK(key.Get(kMusic) == TextRecords({{L"A", "1"}, {L"B", "2"}}));
  CHECK(store.SetValues(ListOf({{"P", "4"}})));
  CHECK(store.SetValue({"B", -5L}));
  const Bytes stored = TextRecords({{L"A", "1"}, {L"B", "-5"}, {L"P", "4"}});
  CHECK(key.Get(kMusic) == stored);

  CHECK(store.DeleteValue());
  CHECK(store.StoreDefaults());
  CHECK(key.Get(kMusic) == stored);
  CHECK_FALSE(store.SetValue({"A", ""}));
  CHECK(key.Get(kMusic) == stored);
}

TEST_CASE_FIXTURE(Stores, "a write keeps what another store has written") {
  KVLAPOPublicSettings other;
  REQUIRE(store.Open(endpoint, mode));
  REQUIRE(other.Open(endpoint, mode));
  CHECK(other.SetValue({"A", 5L}));
  std::string b = "6";
  SUBCASE("SetValue") { CHECK(store.SetValue({"B", b})); }
  SUBCASE("SetValues") { CHECK(store.SetValues(ListOf({{"B", b}}))); }
  SUBCASE("StoreDefaults") {
    CHECK(store.StoreDefaults());
    b = "2";
  }
  CHECK(key.Get(kMusic) == TextRecords({{L"A", "5"}, {L"B", b}}));
}

TEST_CASE_FIXTURE(Stores, "a store without values is no record, whatever others have stored") {
  key.Set(kMusic, REG_BINARY, TextRecords({{L"Other", "5"}}));
  mode = {{}, KeyOf("Music").ToList(), {}, false};
  REQUIRE(store.Open(endpoint, mode));
  CHECK_FALSE(store.StoreDefaults());
  CHECK_FALSE(store.SetValues({}));
  CHECK(key.Get(kMusic) == TextRecords({{L"Other", "5"}}));
}

TEST_CASE_FIXTURE(Stores, "the global store has two switches, and keeps what others add") {
  CHECK_FALSE(global.Open(endpoint, mode));
  REQUIRE(global.OpenGlobal(endpoint));
  CHECK(ValuesOf(global) == "VEXA3-Mic Monitor Enable=0;VEXA3-Process Enable=1;");

  key.Set(kGlobal, REG_BINARY, TextRecords({{L"Extra", "7"}}));
  KVLAPOGlobalSettings other;
  REQUIRE(other.OpenGlobal(endpoint));
  REQUIRE(global.OpenGlobal(endpoint));
  CHECK(other.SetValue({"VEXA3-Mic Monitor Enable", 1L}));
  CHECK(global.SetValue({"VEXA3-Process Enable", 0L}));
  CHECK(key.Get(kGlobal) ==
        TextRecords({{L"VEXA3-Mic Monitor Enable", "1"}, {L"VEXA3-Process Enable", "0"}, {L"Extra", "7"}}));
}

TEST_CASE_FIXTURE(Stores, "without a settings key nothing is read, written or created") {
  SUBCASE("missing") { key.Delete(); }
  SUBCASE("no path") { endpoint.settingsKeyPath.clear(); }
  CHECK_FALSE(selector.Open(endpoint, KeyOf("Music")));
  CHECK_FALSE(store.Open(endpoint, mode));
  CHECK_FALSE(global.OpenGlobal(endpoint));

  KVLAPOOperatingModeKey current;
  CHECK_FALSE(selector.SetCurrentMode(KeyOf("Movie")));
  CHECK_FALSE(selector.GetCurrentMode(current));
  CHECK(current == KeyOf("Movie"));

  CHECK_FALSE(store.SetValue({"A", 5L}));
  CHECK_FALSE(store.SetValues(mode.GetAllControls()));
  CHECK_FALSE(store.StoreDefaults());
  CHECK_FALSE(store.DeleteValue());
  KVLQTVValueList list = ListOf({{"A", "old"}});
  CHECK_FALSE(store.GetValues(list, false));
  CHECK(Show(list) == "A=old;");
  CHECK_FALSE(store.GetDefaultValues(list, true));
  CHECK(Show(list) == "A=1;B=2;P=3;");
}

TEST_CASE_FIXTURE(Stores, "a store's callback hears of another writer's change, and may use the store") {
  REQUIRE(store.Open(endpoint, mode));
  std::string seen;
  callback.action = [&] { seen = ValuesOf(store); };
  REQUIRE(store.SetCallback(&callback));
  key.Set(kMusic, REG_BINARY, TextRecords({{L"A", "1"}, {L"B", "7"}}));
  REQUIRE(callback.heard.Wait());
  CHECK(callback.last == KVLQTVValue("B", "7"));
  CHECK(seen == "A=1;B=7;");

  // Opening again removes the callback.
  CHECK(FinishesPromptly([&] { store.Open(endpoint, mode); }));
  CHECK(store.SetValue({"A", 5L}));
  CHECK_FALSE(callback.heard.Wait(0));
}

TEST_CASE_FIXTURE(Stores, "the selector's callback hears of another writer's change") {
  REQUIRE(selector.Open(endpoint, KeyOf("Music")));
  KVLAPOOperatingModeKey seen;
  callback.action = [&] { selector.GetCurrentMode(seen); };
  REQUIRE(selector.SetCallback(&callback));
  key.Set(kCurrent, REG_BINARY, ModeRecord("Movie"));
  REQUIRE(callback.heard.Wait());
  CHECK(seen == KeyOf("Movie"));

  // Reading a record that cannot be read tells of no change, so such a callback does not call itself.
  int calls = 0;
  callback.action = [&] {
    if (++calls < 10) selector.GetCurrentMode(seen);
  };
  key.Set(kCurrent, REG_BINARY, Bytes(13, 'x'));
  for (int read = 0; read < 3; ++read) CHECK_FALSE(selector.GetCurrentMode(seen));
  CHECK(seen == KeyOf("Music"));
  CHECK(calls == 0);

  CHECK(FinishesPromptly([&] { selector.SetCallback(nullptr); }));
  CHECK(selector.SetCurrentMode(KeyOf("Game")));
  CHECK_FALSE(callback.heard.Wait(0));
}

TEST_CASE_FIXTURE(Stores, "a callback may remove itself, on the watcher's thread or on the writer's") {
  REQUIRE(store.Open(endpoint, mode));
  callback.action = [&] { store.SetCallback(nullptr); };
  CHECK(FinishesPromptly([&] {
    for (long value = 10; value < 20; ++value) {
      REQUIRE(store.SetCallback(&callback));
      if (value % 2) {
        CHECK(store.SetValue({"A", value}));
      } else {
        key.Set(kMusic, REG_BINARY, TextRecords({{L"A", std::to_string(value)}}));
      }
      REQUIRE(callback.heard.Wait());
    }
  }));
  CHECK(ValuesOf(store) == "A=19;B=2;");
}

TEST_CASE_FIXTURE(Stores, "a store that is destroyed during its callback lets the callback finish") {
  auto own = std::make_unique<KVLAPOPublicSettings>();
  REQUIRE(own->Open(endpoint, mode));
  Signal entered, never;
  callback.action = [&, &watched = *own] {
    entered.Set();
    // Long enough for the destructor to begin.
    if (!never.Wait(100)) ValuesOf(watched);
  };
  REQUIRE(own->SetCallback(&callback));
  key.Set(kMusic, REG_BINARY, TextRecords({{L"A", "5"}}));
  REQUIRE(entered.Wait());
  CHECK(FinishesPromptly([&] { own.reset(); }));
  CHECK(callback.heard.Wait(0));
}

TEST_CASE_FIXTURE(Stores, "a watcher's reload takes no entry that would block the store's writes") {
  REQUIRE(store.Open(endpoint, mode));
  REQUIRE(store.SetCallback(&callback));
  // An empty text for B, as another writer may store it.
  key.Set(kMusic, REG_BINARY, TextRecords({{L"A", "5"}}) + Record(L"B", {6}, {0, 'x'}));
  REQUIRE(callback.heard.Wait());
  CHECK(callback.last == KVLQTVValue("A", "5"));
  CHECK(store.SetValue({"A", 4L}));
  CHECK(key.Get(kMusic) == TextRecords({{L"A", "4"}, {L"B", "2"}}));
}

TEST_CASE_FIXTURE(Stores, "the watchers' reloads never undo a write") {
  REQUIRE(store.Open(endpoint, mode));
  REQUIRE(selector.Open(endpoint, KeyOf("Music")));
  REQUIRE(store.SetCallback(&callback));
  REQUIRE(selector.SetCallback(&callback));
  for (int round = 0; round < 300; ++round) {
    const std::string text = std::to_string(round);
    REQUIRE(store.SetValues(ListOf({{"A", text}, {"B", text}})));
    REQUIRE(selector.SetCurrentMode(KeyOf(text, text)));
    REQUIRE(key.Get(kMusic) == TextRecords({{L"A", text}, {L"B", text}}));
    REQUIRE(key.Get(kCurrent) == ModeRecord(text, text));
  }
}
