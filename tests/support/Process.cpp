#include "tests/support/Process.h"

#include "model/Text.h"
#include "platform/Module.h"
#include "tests/support/Testing.h"

namespace {

long long CountHeapBytes() {
  HANDLE heaps[64];
  const DWORD count = GetProcessHeaps(std::size(heaps), heaps);
  REQUIRE(count <= std::size(heaps));
  long long bytes = 0;
  for (DWORD index = 0; index < count; ++index) {
    HeapLock(heaps[index]);
    for (PROCESS_HEAP_ENTRY entry = {}; HeapWalk(heaps[index], &entry);) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
    }
    HeapUnlock(heaps[index]);
  }
  REQUIRE(bytes > 0);
  return bytes;
}

}  // namespace

UniqueHandle StartProgram(std::wstring commandLine) {
  // Under a heavy load Wine may lose a new process in its own start-up, before any code of the program
  // runs; CreateProcessW then fails with the code that the process ended with. Nothing of the program ran,
  // so it is started again.
  constexpr int kAttempts = 4;
  for (int attempt = 1;; ++attempt) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started = {};
    std::wstring line = commandLine;  // CreateProcessW may write into it
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &started)) {
      CloseHandle(started.hThread);
      return UniqueHandle(started.hProcess);
    }
    const DWORD error = GetLastError();
    CAPTURE(error);
    REQUIRE(attempt < kAttempts);
    MESSAGE("a process did not start, attempt ", attempt, ", error ", error);
    Sleep(100 * attempt);
  }
}

DWORD WaitForExit(HANDLE process) {
  const bool ended = WaitForSingleObject(process, 120000) == WAIT_OBJECT_0;
  if (!ended) TerminateProcess(process, EXIT_FAILURE);
  REQUIRE(ended);
  DWORD code = 0;
  GetExitCodeProcess(process, &code);
  return code;
}

DWORD RunProgram(std::wstring commandLine) { return WaitForExit(StartProgram(std::move(commandLine)).get()); }

UniqueHandle StartSkippedCase(const std::string& name) {
  return StartProgram(L"\"" + GetModulePath(nullptr) + L"\" --no-skip --no-intro \"--test-case=" +
                      ToWideString(name) + L"\"");
}

DWORD RunSkippedCase(const std::string& name) { return WaitForExit(StartSkippedCase(name).get()); }

void EndProcessAtAnyCrash() {
  AddVectoredExceptionHandler(TRUE, [](EXCEPTION_POINTERS* exception) -> LONG {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    if (code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_ILLEGAL_INSTRUCTION) {
      TerminateProcess(GetCurrentProcess(), code);
    }
    return EXCEPTION_CONTINUE_SEARCH;
  });
}

ProcessUsage ProcessUsage::Now() {
  const ProcessUsage usage = {CountHandles(), TlsAlloc(), FlsAlloc(nullptr), CountHeapBytes()};
  TlsFree(usage.nextTlsIndex);
  FlsFree(usage.nextFlsIndex);
  return usage;
}

void CheckNoGrowthSince(const ProcessUsage& before, long long heapSlack) {
  const ProcessUsage after = ProcessUsage::Now();
  CHECK(after.handles == before.handles);
  CHECK(after.nextTlsIndex == before.nextTlsIndex);
  CHECK(after.nextFlsIndex == before.nextFlsIndex);
  CHECK(after.heapBytes - before.heapBytes <= heapSlack);
}
