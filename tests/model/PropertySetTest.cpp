#include <boost/lexical_cast/bad_lexical_cast.hpp>
#include <cmath>

#include "model/KVLPropertySetThreadsafe.h"
#include "tests/model/Lists.h"

using namespace std::string_literals;

namespace {

// Logs "?name" for a change that is about to happen and "!name" for one that has.
struct Observer : IKVLPropertySetNotify {
  void OnPropertyChanged(KVLPropertySet*, const KVLProperty* property) override {
    Act();
    log += L"!" + property->name;
  }
  bool OnPropertyChanging(KVLPropertySet*, const KVLProperty* property) override {
    Act();
    log += L"?" + property->name;
    return answer;
  }
  void Act() {
    if (const auto action = std::exchange(once, nullptr)) action();
  }
  std::wstring Take() { return std::exchange(log, {}); }

  std::function<void()> once;
  bool answer = false;
  std::wstring log;
};

struct Observed {
  Observed() { set.AddObserver(&observer); }

  Observer observer;
  KVLPropertySet set;
};

}  // namespace

TEST_CASE_FIXTURE(Observed, "observers hear of new names and of real changes") {
  set.SetLong(L"Mode", 1);
  CHECK(observer.Take() == L"!Mode"s);
  CHECK(set.IsModified());

  set.SetModified(false);
  set.SetLong(L"MODE", 1);
  CHECK(observer.Take() == L"?Mode"s);
  CHECK_FALSE(set.IsModified());

  observer.answer = true;
  set.SetValue(L"MODE", 1);
  CHECK(observer.Take() == L"?Mode!Mode"s);
  CHECK(Holds(set, L"mode", 1));
  CHECK(Show(set) == "Mode=1;");

  set.RemoveObserver(&observer);
  set.SetLong(L"Mode", 2);
  CHECK(observer.log.empty());
}

TEST_CASE("empty values, foreign kinds and NaN never equal themselves") {
  for (const boost::any& value : {boost::any(), boost::any(1u), boost::any(NAN)}) {
    CHECK_FALSE(PropertyValuesEqual(value, value));
  }
  CHECK(PropertyValuesEqual(0.0, -0.0));
  CHECK_FALSE(PropertyValuesEqual("a"s, "a\0"s));
  CHECK_FALSE(PropertyValuesEqual(KVLByteVector{1}, KVLUnsignedByteVector{1}));
}

TEST_CASE_FIXTURE(Observed, "an observer may change the set and its observers while it is notified") {
  const auto addMany = [&] {
    for (int index = 0; index < 200; ++index) set.SetLong(std::to_wstring(index), index);
  };
  const std::wstring name = L"A name too long to lie inside its string";

  SUBCASE("it adds properties after a change") {
    observer.once = addMany;
    set.SetLong(name, 2);
    CHECK(observer.log.ends_with(L"!199!" + name));
  }
  SUBCASE("it adds properties before a change") {
    set.SetLong(name, 1);
    observer.once = addMany;
    set.SetLong(name, 2);
  }
  SUBCASE("it clears the set before a change") {
    set.SetLong(name, 1);
    observer.once = [&] { set.Clear(); };
    set.SetLong(name, 2);
  }
  SUBCASE("it removes itself and the next") {
    Observer three[3];
    for (Observer& each : three) set.AddObserver(&each);
    three[0].once = [&] {
      set.RemoveObserver(&three[0]);
      set.RemoveObserver(&three[1]);
    };
    set.SetLong(name, 2);
    CHECK(three[1].log.empty());
    CHECK(three[2].log == L"!" + name);
  }
  CHECK(Holds(set, name, 2L));
}

TEST_CASE_FIXTURE(Observed, "replacing all properties") {
  const KVLPropertySet::Properties twins = {{L"A", 1L}, {L"a", 2L}};
  KVLPropertySet other;
  other.SetProperties(twins, /*notify=*/false);
  CHECK(Show(other) == "A=1;a=2;");
  CHECK(other.IsModified());
  CHECK(Holds(other, L"a", 1L));

  set.SetLong(L"Old", 0);
  set.CopyFrom(other);
  set.CopyFrom(set);
  CHECK(Show(set) == "A=2;");
  CHECK(observer.log == L"!Old!A?A!A"s);
}

// What a cache of anything made from the entries relies on.
TEST_CASE("the change count moves whenever the entries change, and only then") {
  const KVLPropertySet::Properties same = {{L"Mode", 1L}};
  const std::vector<uint8_t> record = {2, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 'A', 0, 0, 5, 0, 0, 0};
  const struct {
    std::string operation;
    std::function<void(KVLPropertySet&)> apply;
    bool changes;
  } cases[] = {
      {"the same value again", [](auto& set) { set.SetLong(L"MODE", 1); }, false},
      {"a value of another kind", [](auto& set) { set.SetValue(L"Mode", 1); }, true},
      {"a new name", [](auto& set) { set.SetLong(L"Other", 1); }, true},
      {"merging equal values", [&](auto& set) { set.MergeProperties(same, true, true); }, false},
      {"merging a new name", [&](auto& set) { set.MergeSerialized(record, false, true); }, true},
      {"Clear", [](auto& set) { set.Clear(); }, true},
      {"SetProperties, told", [&](auto& set) { set.SetProperties(same, true); }, true},
      {"SetProperties, untold", [&](auto& set) { set.SetProperties(same, false); }, true},
      {"Deserialize", [&](auto& set) { set.Deserialize(record); }, true},
      {"reading",
       [](auto& set) {
         std::vector<uint8_t> bytes;
         boost::any value;
         set.Serialize(bytes);
         set.GetValue(L"Mode", value);
         set.GetProperties();
         set.SetModified(false);
       },
       false},
  };
  for (const auto& row : cases) {
    CAPTURE(row.operation);
    KVLPropertySet set;
    set.SetLong(L"Mode", 1);
    const uint64_t before = set.GetChangeCount();
    row.apply(set);
    CHECK((set.GetChangeCount() != before) == row.changes);
  }
}

TEST_CASE("merging") {
  const char* expected[2][2] = {{"A=1;B=2;", "A=1;B=2;C=4;"}, {"A=1;B=3;", "A=1;B=3;C=4;"}};
  KVLPropertySet other;
  other.SetProperties({{L"C", 4L}, {L"b", 3L}}, false);
  for (const bool overwrite : {false, true}) {
    for (const bool add : {false, true}) {
      KVLPropertySet set;
      set.SetProperties({{L"A", 1L}, {L"B", 2L}}, false);
      set.MergeFrom(other, overwrite, add);
      CHECK(Show(set) == expected[overwrite][add]);
    }
  }
}

TEST_CASE("each kind as text and as a number") {
  constexpr long kUntouched = 99;
  const struct {
    boost::any value;
    std::optional<std::string> text;
    long number;
  } cases[] = {
      {-5L, "-5", -5},
      {6, "6", 6},
      {short{-2}, "-2", -2},
      {true, "1", 1},
      {"+12"s, "+12", 12},
      {L"-12"s, "-12", -12},
      {0.1f, "0.100000001", kUntouched},
      {0.1, "0.10000000000000001", kUntouched},
      {KVLByteVector{0x0A, -1}, "0AFF", kUntouched},
      {KVLUnsignedByteVector{}, "", kUntouched},
      {{}, std::nullopt, kUntouched},
      {1u, std::nullopt, kUntouched},
  };
  KVLPropertySet set;
  for (const auto& row : cases) {
    CAPTURE(&row - cases);
    set.SetValue(L"A", row.value);
    std::string text = "stale";
    std::wstring wide = L"stale";
    long number = kUntouched;
    CHECK(set.GetString(L"A", text) == row.text.has_value());
    CHECK(set.GetWideString(L"A", wide) == row.text.has_value());
    CHECK(set.GetLong(L"A", number) == (row.number != kUntouched));
    CHECK(text == row.text.value_or(""));
    CHECK(wide == ToWideString(text));
    CHECK(number == row.number);
  }

  long number = 0;
  CHECK_FALSE(set.GetLong(L"Absent", number));
  for (const wchar_t* bad : {L"12a", L"", L"2147483648"}) {
    set.SetWideString(L"A", bad);
    CHECK_THROWS_AS(set.GetLong(L"A", number), boost::bad_lexical_cast);
  }
}

TEST_CASE("locked sets lose nothing to threads that write, serialise and merge from each other") {
  KVLPropertySetThreadsafe sets[2];
  std::atomic<int> unreadable = 0;
  RunOnThreads(4, [&](int thread) {
    KVLPropertySetThreadsafe& own = sets[thread % 2];
    for (int index = 0; index < 50; ++index) {
      own.SetLong(std::to_wstring(100 * thread + index), index);
      own.MergeFrom(sets[1 - thread % 2], false, true);
      Bytes bytes;
      unreadable += !own.Serialize(bytes) || !KVLPropertySet().Deserialize(bytes);
    }
  });
  CHECK(unreadable == 0);
  sets[0].MergeFrom(sets[1], false, true);
  CHECK(sets[0].GetProperties().size() == 200);
}
