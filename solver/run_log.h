#pragma once
// The run log: progress messages of an analysis run ("Phase 1: Operating point" ...),
// each sent to up to three places: the run's log text, the status bar and the numeric
// output file. The log text is appended to the circuit's Info page at the end of a run.
#include <string>
#include <string_view>

namespace qv {

enum RunLogFlags : int { kLogText = 1, kLogStatusBar = 2, kLogNumericOutput = 4, kLogPhase = 3 };

inline constexpr int kRunLogMessageMax = 1000;  // characters with the terminator

struct RunLogHooks {
  // Dynamic DC / Dynamic AC, transfer-function or sensitivity run in progress.
  bool (*dynamicModeActive)() = nullptr;
  // A current analysis document exists that logs (not kinds 9 or 10, no suppression).
  bool (*documentLogs)() = nullptr;
  // Writes to the numeric output file when it is enabled and open; false otherwise.
  bool (*writeNumericOutput)(std::string_view text) = nullptr;
  // Inserts a text at the end of the circuit's Info page; false when there is none.
  bool (*appendToInfoPage)(std::string_view text) = nullptr;
};
RunLogHooks& RunLogHookTable();

struct RunLogState {
  std::string g_runLogText;
  // Counts the clears: a case recorded elsewhere tells by it whether its log replaces
  // the text before it (each transient starts its log afresh) or follows it.
  unsigned clears = 0;
};
RunLogState& RunLogData();

// printf-style message to the destinations in flags (cut at 999 characters).
void RunLog(int flags, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
void ClearRunLog();
// The log with the analysis name (13984 + kind) and the run time into the Info page;
// nothing when the run time is 0.
void AppendRunLogToInfoPage(int analysisKind, double runTime);

}  // namespace qv
