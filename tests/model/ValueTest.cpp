/*
 * Checks how KVLQTVValue converts between texts and numbers, and how its lists sort, find, merge
 * and remove. A conversion that fails gives -1 as a number or an empty text, so the tables expect
 * those values and no error codes. List results are compared as one text of name=value pairs,
 * which fixes their order as well. One case switches the locale of the whole process and has to
 * set it back for the cases after it.
 */
#include <climits>
#include <clocale>
#include <cmath>

#include "tests/model/Lists.h"

using namespace std::string_literals;

namespace {

// Takes a boost::any so that a test can store types that the getters do not read, such as double
// or bool.
KVLQTVValue Holding(boost::any held) {
  KVLQTVValue value;
  value.SetValue(std::move(held));
  return value;
}

}  // namespace

TEST_CASE("texts as integers") {
  // A decimal point selects the reader: "1e3" has none and fails as an integer, while "1.5e3" is
  // read as a float and gives 1500. A float text must be close to a whole number, but anything
  // between -1 and 1 gives 0. 2147483520 is the largest float below 2^31, hence the last one that
  // fits.
  const std::pair<std::string, int> cases[] = {
      {"Enabled", 1},
      {"Disabled", 0},
      {"enabled", -1},
      {"Enabled ", -1},
      {"+7", 7},
      {"007", 7},
      {"-12", -12},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", -1},
      {"", -1},
      {"-", -1},
      {" 7", -1},
      {"7 ", -1},
      {"12a", -1},
      {"1e3", -1},
      {"2.0", 2},
      {"-3.", -3},
      {"1.5e3", 1500},
      {"0.5", 0},
      {"-0.9", 0},
      {"1.5", -1},
      {"3.00001", -1},
      // One step of a float above 1 is within the epsilon; two are not.
      {"1.00000012", 1},
      {"1.00000024", -1},
      {"2147483520.0", 2147483520},
      {"2147483648.0", -1},
      {"-2147483648.0", -1},
      {"1.0e99", -1},
      {"1.0e-99", 0},
      // Too near 0 even for a double, which is no reason to fail.
      {"1.0e-400", 0},
      {"-1.0e-400", 0},
      {"0." + std::string(400, '0') + "1", 0},
      {"1" + std::string(400, '0') + ".0e-800", 0},
      {"1.0e400", -1},
      {"1" + std::string(400, '0') + ".0", -1},
      {"0." + std::string(400, '0') + "1e800", -1},
      {"+2.0", 2},
      {"+-2.0", -1},
      {"2.0e", -1},
      {"0x1.0p1", -1},
      {".", -1},
      {" 2.0", -1},
      {"2.0x", -1},
  };
  for (const auto& row : cases) {
    CAPTURE(row.first);
    CHECK(KVLQTVValue("", row.first).GetValueInt() == row.second);
  }
}

TEST_CASE("each kind as integer, float and text") {
  // A stored float is cut towards zero, so 2.9f gives 2, where the text "1.5" would fail. Its text
  // has up to nine significant digits, enough to tell any two floats apart.
  const struct {
    boost::any held;
    int integer;
    float real;
    std::string text;
  } cases[] = {
      {7L, 7, 7, "7"},
      {-7, -7, -7, "-7"},
      {2.9f, 2, 2.9f, "2.9000001"},
      {-2.5f, -2, -2.5f, "-2.5"},
      {100.0f, 100, 100, "100"},
      {-2147483648.0f, INT_MIN, -2147483648.0f, "-2.14748365e+09"},
      {2147483648.0f, -1, 2147483648.0f, "2.14748365e+09"},
      {-INFINITY, -1, -INFINITY, "-inf"},
      {"1e3"s, -1, 1000, "1e3"},
      {"1e-400"s, -1, 0, "1e-400"},
      {"-1e-400"s, -1, 0, "-1e-400"},
      {"1e400"s, -1, -1, "1e400"},
      {"Enabled"s, 1, -1, "Enabled"},
      {{}, -1, -1, ""},
      {2.0, -1, -1, ""},
      {short{2}, -1, -1, ""},
      {true, -1, -1, ""},
      {L"2"s, -1, -1, ""},
  };
  for (const auto& row : cases) {
    // The index of the row stands for it in the output.
    CAPTURE(&row - cases);
    const KVLQTVValue value = Holding(row.held);
    CHECK(value.GetValueInt() == row.integer);
    CHECK(value.GetValueFloat() == row.real);
    CHECK(value.GetValueText() == row.text);
  }
  // NaN has no row in the table because it compares unequal even to itself.
  CHECK(Holding(NAN).GetValueInt() == -1);
  CHECK(Holding(NAN).GetValueText() == "nan");
}

TEST_CASE("numbers neither follow nor change the host's locale") {
  REQUIRE(std::setlocale(LC_ALL, "German"));
  CHECK(Holding(0.5f).GetValueText() == "0.5");
  CHECK(Holding("0.25"s).GetValueFloat() == 0.25f);
  CHECK(Holding("0,25"s).GetValueFloat() == -1);
  // With German rules the point would group thousands and this would read 1000.
  CHECK(Holding("1.000"s).GetValueInt() == 1);
  // A reader that switched the locale for a moment would leave it switched when two overlap.
  RunOnThreads(4, [](int) {
    for (int round = 0; round < 2000; ++round) Holding("0.25"s).GetValueFloat();
  });
  // The decimal comma must still be in force after the four threads have finished.
  CHECK(std::localeconv()->decimal_point == ","s);
  std::setlocale(LC_ALL, "C");
}

TEST_CASE("values compare by name and text") {
  CHECK(KVLQTVValue("A", 1L) == KVLQTVValue("A", "1"));
  CHECK(KVLQTVValue("A", 1L) != KVLQTVValue("a", 1L));
  // Both read as the number 1, but the texts differ, and the text decides.
  CHECK(KVLQTVValue("A", 1L) != KVLQTVValue("A", "01"));
}

TEST_CASE("the short name follows the first colon") {
  CHECK(KVLQTVValue("A:B:C", 0L).GetShortName() == "B:C");
  CHECK(KVLQTVValue("A", 0L).GetShortName() == "A");
  CHECK(KVLQTVValue("A:", 0L).GetShortName() == "");
}

TEST_CASE("a wide text without a narrow form leaves the value alone") {
  KVLQTVValue value("A", "old");
  value.SetValueFromWide(L"\x20AC");
  value.SetValueFromWide(L"");
  // Neither call above changed the value: an empty text is ignored just like one that cannot be
  // converted.
  CHECK(value.ValueEquals("old"));
  value.SetValueFromWide(L"caf\xE9");
  CHECK(value.ValueEquals("caf\xE9"));
}

TEST_CASE("a list is in byte order and finds names with their case") {
  const KVLQTVValueList list = ListOf({{"\xE9", "1"}, {"a", "2"}, {"AB", "3"}, {"A", "4"}});
  // Bytes compare as unsigned, so \xE9 comes last; as a signed char it would come first. Capitals
  // sort before small letters, so "AB" precedes "a".
  CHECK(Show(list) == "A=4;AB=3;a=2;\xE9=1;");
  CHECK(list.Find("a")->ValueEquals("2"));
  CHECK_FALSE(list.Find("ab"));
}

TEST_CASE("merging lists") {
  const struct {
    // From A=1;B=2; and B=3;C=4; mode 0 takes the other list whole, 1 takes both with the other's
    // B, 2 updates only names already there, 3 adds only new names, and 4 removes the names that
    // the other list has. The unknown mode 9 acts like 0.
    uint32_t mode;
    const char* withOther;
    const char* withItself;
  } cases[] = {
      {0, "B=3;C=4;", "A=1;B=2;"},
      {1, "A=1;B=3;C=4;", "A=1;B=2;"},
      {2, "A=1;B=3;", "A=1;B=2;"},
      {3, "A=1;B=2;C=4;", "A=1;B=2;"},
      {4, "A=1;", ""},
      {9, "B=3;C=4;", "A=1;B=2;"},
  };
  for (const auto& row : cases) {
    CAPTURE(row.mode);
    const auto mode = static_cast<KVLQTVValueList::MergeMode>(row.mode);
    KVLQTVValueList list = ListOf({{"A", "1"}, {"B", "2"}});
    KVLQTVValueList same = list;
    list.Merge(ListOf({{"B", "3"}, {"C", "4"}}), mode);
    CHECK(Show(list) == row.withOther);
    // Source and target are the same object here, so a merge that cleared its target first would
    // lose everything in mode 0.
    same.Merge(same, mode);
    CHECK(Show(same) == row.withItself);
  }
}

TEST_CASE("a name list loses only the first of equal names") {
  KVLQTVNameList names = {"A", "B", "A"};
  names.Remove("A");
  names.Remove("b");
  // The first A is gone, the second stays behind B, and "b" matched nothing because case counts.
  CHECK(names == KVLQTVNameList{"B", "A"});
  CHECK_FALSE(names.Contains("a"));
}
