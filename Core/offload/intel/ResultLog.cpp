/*
 * Prints transfer results and report lines with printf.
 */
#include "offload/intel/ResultLog.h"

#include <cstdio>

void LogResult(bool ok, const char* subject, const char* operation) {
  std::printf("%s: [%s] %s() %s.\n", ok ? "OK" : "Error", subject, operation, ok ? "succeeded" : "failed");
}

void ReportLine(const char* label, std::string_view text) {
  // The length goes in as the precision, because a view need not be null-terminated.
  std::printf("%s%.*s\n", label, static_cast<int>(text.size()), text.data());
  std::fflush(stdout);
}
