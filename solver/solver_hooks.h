#pragma once
// Services of other subsystems that the solver calls through function pointers, so the
// solver builds and is tested before (and without) those subsystems. The application
// installs the real services at start-up; the defaults below are the least behaviour
// that keeps a run sound: no digital part, expressions or documents. Keyboard polling is
// core's PollRunKeyboard.
#include <string_view>

#include "core/message_id.h"

namespace qv {

struct DeviceInstance;

struct SolverHooks {
  // Digital simulator: settle at an operating point; process the events of g_time
  // (sets *changed when a digital change affects the analog side).
  MessageId (*settleDigitalOperatingPoint)() = nullptr;
  MessageId (*processDigitalEvents)(bool* changed) = nullptr;
  // Expression engine: new values for the RND tokens of a point; periodic random values.
  void (*refreshRandomValues)() = nullptr;
  void (*refreshPeriodicRandomValues)() = nullptr;
  // Writes one line of the non-convergence report to the open report file; returns
  // false when no report file is open (nothing is printed then). `numericOutput` tells
  // that the line goes to the numeric output file, which gets the report header.
  bool (*writeReportLine)(std::string_view line, bool* numericOutput) = nullptr;
  // Scoped name of the part a device was built from ("" when none).
  std::string_view (*partName)(const DeviceInstance* device) = nullptr;
  // Status bar visibility and the DC-sweep test of the iteration text.
  bool (*statusBarVisible)() = nullptr;
  // Instance values printed in a non-convergence line (code-specific, in table order).
  void (*nonConvergenceValues)(const void* device, int code, double values[4]) = nullptr;
};

SolverHooks& Hooks();

// The run's stop request (set by Esc in PollRunKeyboard, core/run_keyboard.h).
bool RunStopRequested();
void RequestRunStop();
void ClearRunStopRequest();
// The pending floating-point fault as a MessageId (15061 with its text stored), 0 when
// none: the expression engine's ReportMathError, which also clears the fault.
MessageId SolverReportMathError();

}  // namespace qv
