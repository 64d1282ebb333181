#include "tests/model/Lists.h"

using namespace std::string_literals;

namespace {

const struct {
  boost::any value;
  uint8_t code;
  std::string decoratedName;
  Bytes data;
} kKinds[] = {
    {-2L, 0, ".J", {0xFE, 0xFF, 0xFF, 0xFF}},
    {0x01020304, 1, ".H", {4, 3, 2, 1}},
    {short{-3}, 2, ".F", {0xFD, 0xFF}},
    {1.5f, 3, ".M", {0, 0, 0xC0, 0x3F}},
    {-2.0, 4, ".N", {0, 0, 0, 0, 0, 0, 0, 0xC0}},
    {true, 5, "._N", {1}},
    {"a\xE9"s, 6, ".?AV?$basic_string@DU?$char_traits@D@std@@V?$allocator@D@2@@std@@", {'a', 0xE9}},
    {L"a\x20AC"s,
     7,
     ".?AV?$basic_string@_WU?$char_traits@_W@std@@V?$allocator@_W@2@@std@@",
     {'a', 0, 0xAC, 0x20}},
    {KVLByteVector{0, -1}, 8, ".?AV?$vector@DV?$allocator@D@std@@@std@@", {0, 0xFF}},
    {KVLUnsignedByteVector{0xFF, 0}, 9, ".?AV?$vector@EV?$allocator@E@std@@@std@@", {0xFF, 0}},
};

const Bytes kFirst = TextRecords({{L"A", "1"}});
const Bytes kLast = TextRecords({{L"Z", "9"}});

Bytes Header(uint32_t nameBytes, uint32_t typeBytes, uint32_t dataBytes) {
  const uint32_t lengths[] = {nameBytes, typeBytes, dataBytes};
  return sim::BytesAt(lengths, sizeof(lengths));
}

// Puts the bytes just before an inaccessible page, so that a read past them is a crash.
class Fenced {
 public:
  explicit Fenced(const Bytes& bytes) : span(pages_ + kRoom - bytes.size(), bytes.size()) {
    REQUIRE(VirtualAlloc(pages_, kRoom, MEM_COMMIT, PAGE_READWRITE));
    std::ranges::copy(bytes, span.begin());
  }
  ~Fenced() { VirtualFree(pages_, 0, MEM_RELEASE); }

 private:
  static constexpr size_t kRoom = 8192;
  uint8_t* pages_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * kRoom, MEM_RESERVE, PAGE_NOACCESS));

 public:
  std::span<uint8_t> span;
};

void CheckReading(const Bytes& bytes, bool whole, const std::string& deserialized,
                  const std::string& merged) {
  const Fenced fenced(bytes);
  KVLPropertySet set;
  set.SetProperties({{L"Old", 1L}}, false);
  set.SetModified(false);
  CHECK(set.Deserialize(fenced.span) == whole);
  CHECK(Show(set) == deserialized);
  CHECK(set.IsModified());
  set.Clear();
  set.MergeSerialized(fenced.span, true, true);
  CHECK(Show(set) == merged);
}

}  // namespace

TEST_CASE("a set is its records, in the order of insertion") {
  KVLPropertySet set;
  Bytes bytes = {1};
  CHECK(set.Serialize(bytes));
  CHECK(bytes.empty());

  set.SetString(L"Zb", "xyz");
  set.SetLong(L"A", 5);
  CHECK(set.Serialize(bytes));
  CHECK(bytes == Bytes{4, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 'Z', 0, 'b', 0, 6, 'x', 'y', 'z',  //
                       2, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 'A', 0, 0,   5, 0, 0,   0});
}

TEST_CASE("the ten kinds are written with their codes, and read by code or by decorated name") {
  for (const auto& kind : kKinds) {
    CAPTURE(kind.decoratedName);
    KVLPropertySet set;
    set.SetValue(L"A", kind.value);
    Bytes bytes;
    CHECK(set.Serialize(bytes));
    CHECK(bytes == Record(L"A", {kind.code}, kind.data));

    const Bytes name(kind.decoratedName.begin(), kind.decoratedName.end());
    for (const Bytes& type : {Bytes{kind.code}, name, name + Bytes{0, 'x'}}) {
      CHECK(set.Deserialize(Record(L"A", type, kind.data)));
      CHECK(Holds(set, L"A", kind.value));
    }
  }
}

TEST_CASE("an entry that could not be read back is left out, and the result says so") {
  const KVLProperty cases[] = {
      {L"B", ""s}, {L"B", L""s}, {L"B", KVLByteVector{}},        {L"B", {}},
      {L"B", 1u},  {L"", 1L},    {std::wstring(1025, L'n'), 1L},
  };
  KVLPropertySet set;
  Bytes bytes;
  for (const KVLProperty& entry : cases) {
    CAPTURE(&entry - cases);
    set.SetProperties({{L"A", "1"s}, entry, {L"Z", "9"s}}, false);
    CHECK_FALSE(set.Serialize(bytes));
    CHECK(bytes == kFirst + kLast);
  }

  const std::wstring longest(1024, L'n');
  set.SetProperties({{longest, 1L}}, false);
  CHECK(set.Serialize(bytes));
  CHECK(set.Deserialize(bytes));
  CHECK(Holds(set, longest, 1L));
}

TEST_CASE("unusual records that the readers get past") {
  const std::pair<Bytes, std::string> cases[] = {
      {Record(L"B", {5}, {7}), "B=1;"},
      {Record(L"B", {2}, {7, 0, 9, 9}), "B=7;"},
      {Record(L"B\0C"s, {6}, {'x', 0, 'y'}), "B=x;"},
      {Record(L"B", {7}, {'x', 0, 'y'}), "B=xy;"},
      {Header(3, 1, 1) + Bytes{'B', 0, 'C', 6, 'x'}, "BC=x;"},
      {Record(L"\0"s, {6}, {'x'}), ""},
      {Record(L"B", {10}, {1}), ""},
      {Record(L"B", {0x86}, {1}), ""},
  };
  for (const auto& row : cases) {
    CAPTURE(&row - cases);
    const std::string entries = "A=1;" + row.second + "Z=9;";
    CheckReading(kFirst + row.first + kLast, true, entries, entries);
  }
  CheckReading(kFirst + TextRecords({{L"a", "2"}}), true, "A=1;a=2;", "A=2;");
}

TEST_CASE("a bad value stops Deserialize, while a merge goes on behind it") {
  for (const Bytes& bad : {Record(L"B", {'.', 'K'}, Bytes(4)), Record(L"B", {0}, Bytes(3)),
                           Record(L"B", {2}, Bytes(1)), Record(L"B", {4}, Bytes(7))}) {
    CAPTURE(bad);
    CheckReading(kFirst + bad + kLast, false, "A=1;", "A=1;Z=9;");
    CheckReading(kFirst + bad, false, "A=1;", "A=1;");
  }
}

TEST_CASE("a bad header stops both readers") {
  const Bytes body = {'B', 0, 6, 'x'};
  // The large lengths add up to little in 32 bits.
  const Bytes cases[] = {
      Record(L"", {6}, {'x'}),
      Record(L"B", {}, {'x'}),
      Record(L"B", {6}, {}),
      Record(std::wstring(1025, L'n'), {6}, {'x'}),
      Record(L"B", Bytes{'.', 'J'} + Bytes(1023), Bytes(4)),
      Header(2, 1, 0xFFFFFFFF) + body,
      Header(2, 1, 0xFFFFFFF1) + body,
      Header(2, 1, 0x80000000) + body,
      Header(2, 0xFFFFFFFF, 3) + body,
      Header(0xFFFFFFFE, 1, 5) + body,
  };
  for (const Bytes& bad : cases) {
    CAPTURE(&bad - cases);
    CheckReading(kFirst + bad + kLast, false, "A=1;", "A=1;");
  }
}

TEST_CASE("bytes cut at any length give the whole records before the cut") {
  const Bytes bytes = kFirst + kLast;
  REQUIRE(kFirst.size() == 16);
  for (size_t length = 0; length < bytes.size(); ++length) {
    CAPTURE(length);
    const std::string entries = length < 16 ? "" : "A=1;";
    // One stray byte after a record is tolerated.
    CheckReading(Bytes(bytes.begin(), bytes.begin() + length), length == 16 || length == 17, entries,
                 entries);
  }
}
