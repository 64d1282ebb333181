#pragma once

#include <windows.h>

#include <string>

#include "platform/UniqueResource.h"

// Starts a command line, and gives its process.
UniqueHandle StartProgram(std::wstring commandLine);
// Waits for a process to end, and gives its exit code.
DWORD WaitForExit(HANDLE process);
// Runs a command line to its end and gives its exit code.
DWORD RunProgram(std::wstring commandLine);

// Starts a test case that is marked as skipped in a process of its own, with the environment as it is now.
UniqueHandle StartSkippedCase(const std::string& name);
// Runs it to its end, and gives its exit code.
DWORD RunSkippedCase(const std::string& name);
inline constexpr DWORD kCleanExit = 42;

// The loader swallows a crash in a DLL's start-up or shut-down code. From this call on, one ends
// the process with a failure.
void EndProcessAtAnyCrash();

// What a process can run out of when something leaks.
struct ProcessUsage {
  static ProcessUsage Now();

  int handles;
  // Indices are handed out lowest first, so one that leaks raises the next.
  DWORD nextTlsIndex;
  DWORD nextFlsIndex;
  long long heapBytes;  // in all heaps, so BSTRs and COM's task memory count
};

// Fails the test when anything has grown since `before`, the heaps by more than `heapSlack` bytes.
void CheckNoGrowthSince(const ProcessUsage& before, long long heapSlack);
