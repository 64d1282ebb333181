#include "model/KVLAPOProcessInfo.h"

#include "sim/Machine.h"
#include "tests/support/Testing.h"

namespace {

std::wstring Folder(const std::wstring& below = L"") {
  return sim::ProgramFolder().wstring() + L"\\" + below;
}

bool Knows(const KVLAPOProcessInfo& catalogue, const std::string& name = "ORVO-KDHD Level") {
  return catalogue.FindControlInfo({name, 0L}) != nullptr;
}

KVLQTVControlInfo InfoOf(const KVLAPOProcessInfo& catalogue, const std::string& name) {
  KVLQTVControlInfo info;
  REQUIRE(catalogue.GetControlInfo({name, 0L}, info));
  return info;
}

}  // namespace

// First in this file, because the folder is remembered for the rest of the process.
TEST_CASE("without a folder the library is looked for where it last was, and at first beside the program") {
  CHECK(Knows(KVLAPOProcessInfo(nullptr)));
  CHECK_FALSE(Knows(KVLAPOProcessInfo(Folder(L"nowhere\\").c_str())));
  CHECK_FALSE(Knows(KVLAPOProcessInfo(L"")));
  // Without a backslash the last component is taken for a file's name.
  CHECK(Knows(KVLAPOProcessInfo(Folder(L"nowhere").c_str())));
  CHECK(Knows(KVLAPOProcessInfo(L"")));
}

TEST_CASE("the catalogue holds copies of the descriptors, and lets the library go") {
  const KVLAPOProcessInfo catalogue(Folder().c_str());
  CHECK_FALSE(GetModuleHandleW(L"kvtech64.dll"));

  const KVLQTVControlInfo gain = InfoOf(catalogue, "main:orvo-headroom GAIN");
  CHECK(gain.name == "ORVO-Headroom Gain");
  CHECK(gain.minimum == -600);
  CHECK(gain.maximum == 0);
  CHECK(gain.scaleType == 3);
  CHECK(gain.valueNames.empty());
  CHECK(InfoOf(catalogue, "ORVO-KDHD Mode").valueNames == KVLQTVNameList{"ORVO-Mono", "ORVO-Stereo"});

  // Every descriptor says 10, but only the last process offers its factors.
  CHECK(gain.scaleFactor == 1);
  CHECK(InfoOf(catalogue, "ORVO-KDHD Level").scaleFactor == 100);
  CHECK(InfoOf(catalogue, "VEXA3-Mic Monitor Level").scaleFactor == 10);

  // The first four belong to processes that are refused, that claim one without making it and that
  // give a negative count.
  for (const std::string name :
       {"UNLICENSED-Enable", "EXPIRED-Enable", "HOLLOW-Enable", "BROKEN-Enable", "ORVO-KDHD", "", "zzz"}) {
    CAPTURE(name);
    KVLQTVControlInfo info = gain;
    CHECK_FALSE(catalogue.GetControlInfo({name, 0L}, info));
    CHECK(info.name == gain.name);
  }
}

// The simulated library also aborts when it has two processes at once.
TEST_CASE("loads on several threads each see their own folder") {
  const std::wstring folders[] = {Folder(), Folder(L"without_enum\\")};
  std::atomic<int> wrong = 0;
  RunOnThreads(4, [&](int thread) {
    for (int round = 0; round < 20; ++round) {
      wrong += Knows(KVLAPOProcessInfo(folders[thread % 2].c_str())) != (thread % 2 == 0);
    }
  });
  CHECK(wrong == 0);
}
