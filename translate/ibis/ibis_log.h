#pragma once
// The IBIS check log: every message of the IBIS reader goes through these operations into
// one text stream and is counted as a program bug, an error or a warning. Messages are
// formatted printf-style; the forms "AtLine" carry the reader's current line number.
//
// The log is bounded: after kIbisLogMessageLimit messages further ones are counted but not
// written (a garbage file can draw a message for every pair of its rows), and the summary
// says how many were left out.
#include <cstdio>

namespace qv::ibis {

inline constexpr unsigned long kIbisLogMessageLimit = 100000;
inline constexpr int kIbisMessageMax = 2207;  // characters of one formatted message

struct IbisLogState {
  std::FILE* log = nullptr;
  unsigned long bugs = 0;
  unsigned long errors = 0;
  unsigned long warnings = 0;
  int suppressWarnings = 0;
  unsigned long written = 0;     // messages written since the counters were reset
  unsigned long notWritten = 0;  // messages counted beyond the limit
  // The Show Warnings setting of the IBIS translation (off at start, kept between files).
  int showWarnings = 0;
};
IbisLogState& IbisLog();

void IBIS_SetLogFile(std::FILE* log);
std::FILE* IBIS_GetLogFile();
// Nonzero: warnings are neither written nor counted.
void IBIS_SuppressWarnings(int suppress);
void IBIS_SetShowWarnings(int show);
int IBIS_ShowWarnings();
// Clears the three counters (the check-log opener does this before each file).
void IBIS_ResetCounters();

void IBIS_Bug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void IBIS_BugAtLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void IBIS_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
void IBIS_ErrorAtLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void IBIS_Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void IBIS_WarningAtLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same message given count times (pairwise checks over many equal rows), counted in
// one step.
void IBIS_ErrorRepeated(unsigned long count, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void IBIS_ErrorAtLineRepeated(unsigned long count, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void IBIS_WarningRepeated(unsigned long count, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void IBIS_WarningAtLineRepeated(unsigned long count, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// True while another message would still be written (pairwise checks stop enumerating
// pairs once nothing more is written and count the rest).
bool IBIS_LogHasRoom();

// The counters and the verdict at the end of the log.
void IBIS_Summary();

// Writes text to the log as it stands (headers of the check-log opener and the 1.1
// checker); nothing without a log.
void IBIS_WriteRaw(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qv::ibis
