#include "model/KVLPropertySetRegistry.h"

#include "model/KVLPropertySetThreadsafe.h"
#include "platform/Registry.h"
#include "tests/model/Lists.h"
#include "sim/RegistrySandbox.h"

using namespace std::string_literals;

namespace {

// Runs on the watcher thread at each change of the set, or of the key.
struct Listener : IKVLPropertySetNotify, IKVLPropertySetRegistryCallback {
  void OnPropertyChanged(KVLPropertySet*, const KVLProperty*) override { OnRegistryKeyChanged(nullptr); }
  bool OnPropertyChanging(KVLPropertySet*, const KVLProperty*) override { return false; }
  void OnRegistryKeyChanged(KVLPropertySetRegistry*) override {
    if (const auto action = std::exchange(once, nullptr)) action();
    heard.Set();
  }

  std::function<void()> once;
  Signal heard;
};

struct Binding {
  Binding() {
    // The handle is closed at once: the binding has to keep its own.
    REQUIRE(registry.SetKey(CreateMachineKey(key.path, KEY_ALL_ACCESS).get()));
    registry.AttachPropertySet(&set);
    set.SetString(L"A", "1");
  }

  void Store(const std::string& text, const wchar_t* name = L"Blob") const {
    key.Set(name, REG_BINARY, TextRecords({{L"A", text}, {L"New", "0"}}));
  }

  sim::RegistrySandbox sandbox;
  const sim::MachineKey key{L"Software\\Settings"};
  Listener listener;
  KVLPropertySetThreadsafe set;
  KVLPropertySetRegistry registry{&set.GetLock()};
};

}  // namespace

TEST_CASE_FIXTURE(Binding, "a stored record is merged into the set or replaces it") {
  set.SetString(L"Own", "3");
  Store("2");
  CHECK(registry.LoadBlob(L"Blob", true, true, false));
  CHECK(Show(set) == "A=2;Own=3;");
  CHECK(registry.LoadBlob(L"Blob", true, true, true));
  CHECK(Show(set) == "A=2;Own=3;New=0;");
  CHECK(registry.LoadBlob(L"Blob", false));
  CHECK(Show(set) == "A=2;New=0;");

  const std::string large(50000, 'x');
  Store(large);
  CHECK(registry.LoadBlob(L"Blob", false));
  CHECK(Holds(set, L"A", large));
}

TEST_CASE_FIXTURE(Binding, "a value that holds no record changes neither the set nor the registry") {
  key.SetText(L"Text", L"x");
  key.Set(L"Empty", REG_BINARY, {});
  for (const wchar_t* name : {L"Missing", L"Text", L"Empty"}) CHECK_FALSE(registry.LoadBlob(name, false));
  CHECK(Show(set) == "A=1;");

  const Bytes record = TextRecords({{L"A", "22"}});
  for (size_t length = 1; length < record.size(); ++length) {
    const Bytes cut(record.begin(), record.begin() + length);
    key.Set(L"Blob", REG_BINARY, cut);
    set.SetString(L"A", "1");
    CHECK(registry.LoadBlob(L"Blob", true, true, true));
    CHECK(Show(set) == "A=1;");
    CHECK_FALSE(registry.LoadBlob(L"Blob", false));
    CHECK(key.Get(L"Blob") == cut);
  }
}

TEST_CASE_FIXTURE(Binding, "only a whole record is saved") {
  CHECK(registry.SaveBlob(L"Blob"));
  SUBCASE("an entry without data") { set.SetString(L"B", ""); }
  SUBCASE("an overlong name") { set.SetString(std::wstring(1025, L'n'), "2"); }
  SUBCASE("an empty set") { set.Clear(); }
  SUBCASE("no set") { registry.AttachPropertySet(nullptr); }
  SUBCASE("no key") { CHECK_FALSE(registry.SetKey(nullptr)); }
  SUBCASE("a key that is open for reading") { CHECK(registry.SetKey(OpenMachineKey(key.path).get())); }
  CHECK_FALSE(registry.SaveBlob(L"Blob"));
  CHECK(key.Get(L"Blob") == TextRecords({{L"A", "1"}}));
}

TEST_CASE_FIXTURE(Binding, "auto-save writes each change under the name last used, and follows the set") {
  registry.SetAutoSave(true, L"Unused");
  set.SetString(L"A", "2");
  CHECK(key.Get(L"") == TextRecords({{L"A", "2"}}));

  Store("2");
  REQUIRE(registry.LoadBlob(L"Blob", true));
  REQUIRE_FALSE(registry.LoadBlob(L"Missing", true));
  set.SetString(L"A", "3");
  CHECK(key.Get(L"Blob") == TextRecords({{L"A", "3"}}));

  KVLPropertySet other;
  other.SetString(L"B", "4");
  registry.AttachPropertySet(&other);
  set.SetString(L"A", "ignored");
  CHECK(key.Get(L"Blob") == TextRecords({{L"A", "3"}}));
  other.SetString(L"B", "5");
  registry.SetAutoSave(false, nullptr);
  other.SetString(L"B", "ignored");
  CHECK(key.Get(L"Blob") == TextRecords({{L"B", "5"}}));
}

TEST_CASE_FIXTURE(Binding, "properties as values of their own") {
  const struct {
    boost::any written;
    DWORD type;
    Bytes data;
    boost::any read;
  } cases[] = {
      {short{-2}, REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}, -2L},
      {true, REG_DWORD, {1, 0, 0, 0}, 1L},
      {KVLUnsignedByteVector{1, 2, 3, 4}, REG_BINARY, {1, 2, 3, 4}, KVLByteVector{1, 2, 3, 4}},
      {KVLByteVector{}, REG_BINARY, {}, KVLByteVector{}},
      {""s, REG_SZ, {0, 0}, L""s},
      {0.5f, REG_SZ, {'0', 0, '.', 0, '5', 0, 0, 0}, L"0.5"s},
      {L"\x20AC\0x"s, REG_SZ, {0xAC, 0x20, 0, 0}, L"\x20AC"s},
  };
  for (const auto& row : cases) {
    CAPTURE(&row - cases);
    set.SetValue(L"A", row.written);
    CHECK(registry.SaveValues());
    CHECK(key.Get(L"A", row.type) == row.data);
    CHECK(registry.LoadValues());
    CHECK(Holds(set, L"A", row.read));
  }

  set.SetProperties({{L"Unwritable", {}}, {L"After", 1L}}, false);
  CHECK_FALSE(registry.SaveValues());
  CHECK(key.Get(L"After", REG_DWORD).has_value());
}

TEST_CASE_FIXTURE(Binding, "ill-formed values are skipped, and the result says so") {
  CHECK(registry.LoadValues());
  CHECK(Show(set) == "");

  const struct {
    DWORD type;
    Bytes data;
    std::string entry;
  } cases[] = {
      {REG_EXPAND_SZ, {'%', 0, 'O', 0, 'S', 0, '%', 0, 0, 0}, "A=%OS%;"},
      {REG_SZ, {}, "A=;"},
      {REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}, "A=a;"},
      {REG_MULTI_SZ, {0, 0}, "A=;"},
      {REG_SZ, {'a', 0, 0, 0, 0}, ""},
      {REG_SZ, {'a', 0}, ""},
      {REG_MULTI_SZ, {'a', 0, 0, 0}, ""},
      {REG_MULTI_SZ, {}, ""},
      {REG_DWORD, Bytes(5), ""},
      {REG_QWORD, Bytes(8), ""},
  };
  for (const auto& row : cases) {
    CAPTURE(&row - cases);
    key.Set(L"A", row.type, row.data);
    key.SetNumber(L"Z", 9);
    CHECK(registry.LoadValues() == !row.entry.empty());
    CHECK(Show(set) == row.entry + "Z=9;");
  }
}

TEST_CASE_FIXTURE(Binding, "the watcher reloads known names at its start and after each write") {
  REQUIRE(registry.WatchValue(true, L"Other"));
  Store("2");
  set.AddObserver(&listener);
  REQUIRE(registry.WatchValue(true, L"Blob"));
  REQUIRE(listener.heard.Wait());
  CHECK(Show(set) == "A=2;");

  // The watcher has a handle of its own.
  registry.SetKey(nullptr);
  Store("wrong value", L"Other");
  Store("3");
  REQUIRE(listener.heard.Wait());
  CHECK(FinishesPromptly([&] { CHECK(registry.WatchValue(false, L"")); }));
  CHECK(Show(set) == "A=3;");
}

TEST_CASE_FIXTURE(Binding, "a write during the watcher's first load is not missed") {
  Store("2");
  listener.once = [&] { Store("3"); };
  set.AddObserver(&listener);
  REQUIRE(registry.WatchValue(true, L"Blob"));
  while (Show(set) != "A=3;") REQUIRE(listener.heard.Wait());
}

TEST_CASE_FIXTURE(Binding, "a callback takes the place of the reload, from the first write after the start") {
  for (int round = 0; round < 20; ++round) {
    CAPTURE(round);
    // Every other callback stops the watcher itself.
    if (round % 2) listener.once = [&] { registry.WatchWithCallback(nullptr); };
    REQUIRE(registry.WatchWithCallback(&listener));
    Store(std::to_string(round + 2));
    REQUIRE(listener.heard.Wait());
  }
  CHECK(FinishesPromptly([&] { CHECK(registry.WatchWithCallback(nullptr)); }));
  CHECK(Show(set) == "A=1;");
}

TEST_CASE_FIXTURE(Binding, "the watcher stops promptly, and leaves no handle") {
  Store("2");
  set.AddObserver(&listener);
  const int handles = CountHandles();
  std::unique_lock guard(set.GetLock(), std::defer_lock);

  SUBCASE("while its reload waits for a lock that the stopping thread holds") {
    guard.lock();
    REQUIRE(registry.WatchValue(true, L"Blob"));
  }
  SUBCASE("while writes keep coming") {
    REQUIRE(registry.WatchValue(true, L"Blob"));
    for (int value = 0; value < 200; ++value) Store(std::to_string(value));
  }
  SUBCASE("after its key was deleted") {
    REQUIRE(registry.WatchValue(true, L"Blob"));
    REQUIRE(listener.heard.Wait());
    key.Delete();
  }
  CHECK(FinishesPromptly([&] { registry.WatchValue(false, L""); }));
  CHECK(CountHandles() == handles);
}
