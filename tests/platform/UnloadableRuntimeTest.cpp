/*
 * Loads and unloads a probe DLL repeatedly, racing four threads to its local static each time, and
 * checks that the process does not grow.
 */
#include <algorithm>
#include <array>

#include "platform/Module.h"
#include "tests/support/Process.h"
#include "tests/support/Testing.h"

TEST_CASE("function-local statics are built once, and neither they nor streams outlive the DLL") {
  EndProcessAtAnyCrash();
  const auto cycles = [](int count) {
    while (count-- > 0) {
      const UniqueLibrary probe(LoadLibraryW(L"runtime_probe.dll"));
      REQUIRE(bool(probe));
      std::array<int, 4> seen;
      RunOnThreads(4,
                   [&](int index) { seen[index] = FindExport<int (*)()>(probe.get(), "ReadLocalStatic")(); });
      std::ranges::sort(seen);
      // The thread whose attempt throws reports 0; a waiting thread then builds the table as
      // attempt 2, which the other three see.
      REQUIRE(seen == std::array{0, 2, 2, 2});
      REQUIRE(FindExport<double (*)(double)>(probe.get(), "ThroughStreams")(0.125) == 0.125);
    }
  };
  // Settles one-time allocations before measuring.
  cycles(5);
  const ProcessUsage before = ProcessUsage::Now();
  cycles(100);
  CheckNoGrowthSince(before, /*heapSlack=*/0);
}
