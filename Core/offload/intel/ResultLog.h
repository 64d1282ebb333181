#pragma once

#include <string_view>

// The Intel path reports on the host's standard output. A write that fails there is ignored.

// One line for one transfer; not flushed.
void LogResult(bool ok, const char* subject, const char* operation);

// One line of a report, flushed.
void ReportLine(const char* label = "", std::string_view text = "");

inline const char* EnabledText(bool enabled) { return enabled ? "Enabled" : "Disabled"; }
