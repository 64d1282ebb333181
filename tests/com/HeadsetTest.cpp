#include "tests/support/Client.h"

namespace {

constexpr wchar_t kHardwareId[] = L"{b3f8fa53-0004-438e-9003-51a46e139bfc},2";
constexpr wchar_t kJack[] = L"{b3f8fa53-0004-438e-9003-51a46e139bfc},27";
constexpr wchar_t kFirstEffect[] = L"{3BA0CD54-830F-4551-A6EB-F3EAB68E3700},1";
constexpr wchar_t kSecondEffect[] = L"{3BA0CD54-830F-4551-A6EB-F3EAB68E3700},4";
constexpr LONG kNoAnswer = -1;

Bytes Jack(uint8_t type, uint8_t ninth, uint8_t tenth, size_t size = 12) {
  Bytes bytes = {type, 0, 0, 0, 0, 0, 0, 0, ninth, tenth};
  bytes.resize(size);
  return bytes;
}

struct Card : Client {
  void SetHardwareId(const std::wstring& id) { device.Properties().SetText(kHardwareId, id); }

  LONG Connected() {
    LONG connected = 7;
    const HRESULT result = endpoint->get_HeadsetConnected(&connected);
    if (result == S_OK) return connected;
    CHECK(result == S_FALSE);
    CHECK(connected == 0);
    return kNoAnswer;
  }

  sim::Device& device = AddEndpoint(ConfigXml(""));
  const sim::MachineKey state{L"Software\\IDT\\State"};
  ComPtr<IKVLEndpointInfo5> endpoint = Open(device);
};

}  // namespace

TEST_CASE_FIXTURE(Card, "vendor 14F1 tells in a binary endpoint property") {
  SetHardwareId(L"hdaudio\\func_01&ven_14f1&dev_1");
  CHECK(Connected() == kNoAnswer);
  const std::pair<Bytes, LONG> cases[] = {
      {Jack(0x0B, 0xFF, 0xFF), 0},      {Jack(0x0B, 0, 0xFF), 1},           {Jack(0x0B, 0xFF, 0), 1},
      {Jack(0x0B, 0, 0, 10), 1},        {Jack(0x0B, 0, 0, 128), 1},         {Jack(0x0C, 0, 0), kNoAnswer},
      {Jack(0x0B, 0, 0, 9), kNoAnswer}, {Jack(0x0B, 0, 0, 129), kNoAnswer}, {{}, kNoAnswer},
  };
  for (const auto& row : cases) {
    CAPTURE(row.first);
    device.Properties().Set(kJack, REG_BINARY, row.first);
    CHECK(Connected() == row.second);
  }
  device.Properties().Set(kJack, REG_NONE, Jack(0x0B, 0, 0));
  CHECK(Connected() == kNoAnswer);
}

TEST_CASE_FIXTURE(Card, "vendor 111D tells in a key of its own") {
  SetHardwareId(L"VEN_111D");
  CHECK(Connected() == kNoAnswer);
  state.SetNumber(L"HP", 0);
  CHECK(Connected() == 0);
  state.SetNumber(L"HP", 5);
  CHECK(Connected() == 1);
  state.Set(L"HP", REG_BINARY, {1, 0, 0, 0});
  CHECK(Connected() == kNoAnswer);
}

TEST_CASE_FIXTURE(Card, "vendor 10EC always answers, from either of two effect properties") {
  SetHardwareId(L"VEN_10EC");
  CHECK(Connected() == 0);
  for (const DWORD first : {0, 3}) {
    for (const DWORD second : {0, 4}) {
      device.FxProperties().SetNumber(kFirstEffect, first);
      device.FxProperties().SetNumber(kSecondEffect, second);
      CHECK(Connected() == (first || second ? 1 : 0));
    }
  }
}

TEST_CASE_FIXTURE(Card, "the first detector with an answer decides, and the vendor is looked up once") {
  SetHardwareId(L"VEN_10EC VEN_111D VEN_14F1");
  CHECK(Connected() == 0);
  SetHardwareId(L"another card");
  state.SetNumber(L"HP", 1);
  CHECK(Connected() == 1);
  device.Properties().Set(kJack, REG_BINARY, Jack(0x0B, 0xFF, 0xFF));
  CHECK(Connected() == 0);
}

TEST_CASE_FIXTURE(Card, "a hardware id counts only as a terminated text of at most 512 bytes") {
  SUBCASE("too long") { SetHardwareId(L"VEN_10EC" + std::wstring(248, L'x')); }
  SUBCASE("a multi-string") {
    device.Properties().Set(kHardwareId, REG_MULTI_SZ, sim::BytesAt(L"VEN_10EC\0", 20));
  }
  SUBCASE("not terminated") { device.Properties().Set(kHardwareId, REG_SZ, sim::BytesAt(L"VEN_10EC", 16)); }
  CHECK(Connected() == kNoAnswer);

  SetHardwareId(L"VEN_10EC" + std::wstring(247, L'x'));
  CHECK(Connected() == kNoAnswer);
  endpoint = Open(device);
  CHECK(Connected() == 0);
}

TEST_CASE_FIXTURE(Card, "a key that does not open at first disables only the last detector") {
  device.Properties().Delete();
  CHECK(Connected() == kNoAnswer);
  SetHardwareId(L"VEN_10EC VEN_111D VEN_14F1");
  CHECK(Connected() == kNoAnswer);
  state.SetNumber(L"HP", 0);
  CHECK(Connected() == 0);
  device.Properties().Set(kJack, REG_BINARY, Jack(0x0B, 0, 0));
  CHECK(Connected() == 1);
}
