#pragma once
// Digital warnings: blocks headed "Digital Warning" written into the run's numeric output,
// counted and capped by DIGERRLIMIT, and the summary after a run.
#include <string>

#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgDigitalWarnings = 13260;  // "%d digital warning message%s..."

// Warnings may still be written: below DIGERRLIMIT (0: no limit) and NOOUTMSG off.
bool DigitalWarningsAllowed();
// Writes text into the numeric output of the run (nothing when none is open).
void WriteDigitalText(const std::string& text);
// "\nDigital Warning\n", the first line, "Device %s\n" with the primitive's part name.
void WriteWarningHeader(const std::string& firstLine, int primitive);
// A time in seconds as the warnings print it ("%g").
std::string WarningTime(double seconds);
std::string Formatted(const char* format, ...);
// After a run: the count of warnings as a message, unless none or messages are off.
void ReportDigitalWarningCount(bool suppressed);

}  // namespace qv
