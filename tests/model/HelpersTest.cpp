#include <windows.h>
#include <knownfolders.h>

#include "model/AudioDevices.h"
#include "model/ControlPrefix.h"
#include "model/Paths.h"
#include "model/Text.h"
#include "tests/support/Client.h"

using namespace std::string_literals;

TEST_CASE("narrow text is Latin-1, and a wide text beyond it has no narrow form") {
  CHECK(ToWideString("a\x80\xE9\xFF") == L"a\x80\xE9\xFF"s);
  CHECK(ToNarrowString(L"a\x80\xE9\xFF") == "a\x80\xE9\xFF");
  CHECK(ToNarrowString(L"a\x100z").empty());
  CHECK(ToWideString("ab\0cd"s) == L"ab"s);
  CHECK(ToNarrowString(L"ab\0cd"s) == "ab");

  std::string narrow = "stale";
  CHECK_FALSE(WideToNarrowString(L"\x20AC", narrow));
  CHECK(narrow.empty());
  std::wstring wide = L"stale";
  CHECK_FALSE(NarrowToWideString("", wide));
  CHECK(wide.empty());
  CHECK(NarrowToWideString("x", wide));
}

TEST_CASE("only the letters A to Z have a case") {
  CHECK(EqualsIgnoringCase(L"AZ az", L"az AZ"));
  CHECK_FALSE(EqualsIgnoringCase(L"\xC9", L"\xE9"));
  CHECK_FALSE(EqualsIgnoringCase(L"[@", L"{`"));
  CHECK_FALSE(EqualsIgnoringCase(L"Level", L"Max Level"));
  CHECK_FALSE(EqualsWideString(L"Mode", L"mode"));
  CHECK(EqualsIgnoringCase("AZ az", "az AZ"));
  CHECK_FALSE(EqualsIgnoringCase("\xC9", "\xE9"));
  CHECK_FALSE(EqualsIgnoringCase("Level", "Max Level"));

  // Folding is downwards, which puts the underscore first; bytes compare as unsigned.
  CHECK(CompareIgnoringCase("_", "A") < 0);
  CHECK(CompareIgnoringCase("ab", "ABC") < 0);
  CHECK(CompareIgnoringCase("\xE9", "z") > 0);
  CHECK(CompareIgnoringCase("aB", "Ab") == 0);
}

TEST_CASE("a narrow text is handed out as a real BSTR, even an empty one, up to its first zero") {
  UniqueBstr text;
  CHECK(CopyNarrowToBstr("", text.put()) == S_OK);
  REQUIRE(bool(text));
  CHECK(SysStringLen(text.get()) == 0);
  CHECK(CopyNarrowToBstr("a\x80\xE9\xFF\0cd"s, text.put()) == S_OK);
  CHECK(BstrText(text.get()) == L"a\x80\xE9\xFF"s);
  CHECK(CopyNarrowToBstr("x", nullptr) == E_POINTER);
}

TEST_CASE("the first alias of the control prefix is replaced, wherever it stands") {
  std::string text = "x:HLVSND-A HLVSND-B";
  CHECK(MapControlPrefix(text));
  CHECK(text == "x:ORVO-A HLVSND-B");
  text = "hlvsnd-A";
  CHECK_FALSE(MapControlPrefix(text));

  const Bstr original(L"HLVSND-Level\0HLVSND-"s);
  const UniqueBstr mapped = MapControlPrefixBstr(original);
  REQUIRE(mapped);
  CHECK(BstrText(mapped.get()) == L"ORVO-Level\0HLVSND-"s);
  CHECK(BstrText(original) == L"HLVSND-Level\0HLVSND-"s);
  CHECK(BstrText(MapControlPrefixBstr(Bstr(L"\0HLVSND-"s)).get()) == L"\0ORVO-"s);
  CHECK_FALSE(MapControlPrefixBstr(Bstr(L"hlvsnd-Level")));
}

TEST_CASE("a known folder ends in one backslash") {
  CHECK(GetKnownFolderPath(FOLDERID_ProgramData).ends_with(L":\\ProgramData\\"));
  CHECK(GetKnownFolderPath(GUID{}).empty());
}

TEST_CASE("devices are opened by id, and failures give nothing") {
  sim::Machine machine;
  sim::Device& device = machine.AddEndpoint(L"Speakers", L"");
  CHECK(GetDeviceId(*OpenMMDevice(device.id).Get()) == device.id);
  CHECK_FALSE(OpenMMDevice(L"no such device").Get());
  machine.faults.FailCall(1);
  CHECK_FALSE(OpenMMDevice(device.id).Get());
  machine.faults.FailCall(1);
  CHECK(GetDeviceId(device).empty());
}
