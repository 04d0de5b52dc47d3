/*
 * Formats each message once into a fixed buffer and sends it where its flags say. Two hooks gate
 * the log text and the numeric output, but not the status bar. The text gathers until it is
 * cleared, and the info page call hands it on under a heading.
 */
#include "solver/run_log.h"

#include <cstdarg>
#include <cstdio>

#include "core/report_message.h"
#include "core/state_registry.h"
#include "core/ui_services.h"

namespace qv {

namespace {

RunLogHooks g_runLogHooks;
RunLogState g_runLog;

void ResetRunLog() { g_runLog = RunLogState{}; }
// The initialiser runs for its side effect, registering the reset at program start; the reset
// leaves the hooks in place.
const bool g_registered = RegisterStateReset(ResetRunLog);

constexpr int kAnalysisNameBase = 13984;  // Transient, AC, DC, Distortion

}  // namespace

RunLogHooks& RunLogHookTable() { return g_runLogHooks; }
RunLogState& RunLogData() { return g_runLog; }

void ClearRunLog() {
  g_runLog.g_runLogText.clear();
  ++g_runLog.clears;
}

void RunLog(int flags, const char* format, ...) {
  char text[kRunLogMessageMax];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  bool dynamic = g_runLogHooks.dynamicModeActive && g_runLogHooks.dynamicModeActive();
  // An unset hook counts as a document that logs, so without hooks the text is still gathered.
  bool documentLogs = !g_runLogHooks.documentLogs || g_runLogHooks.documentLogs();
  if (!dynamic && documentLogs) {
    if (flags & kLogText) {
      g_runLog.g_runLogText += "    ";
      g_runLog.g_runLogText += text;
      g_runLog.g_runLogText += "\r\n";
    }
    if ((flags & kLogNumericOutput) && g_runLogHooks.writeNumericOutput) g_runLogHooks.writeNumericOutput(text);
  }
  if (flags & kLogStatusBar) {
    std::string_view shown(text);
    shown = shown.substr(0, shown.find('\n'));
    Ui().ShowStatusText(shown);
  }
}

void AppendRunLogToInfoPage(int analysisKind, double runTime) {
  if (runTime == 0.0 || !g_runLogHooks.appendToInfoPage) return;
  // Only kinds 0 to 3 have a name string; kind 2 loads 13986.
  if (analysisKind < 0 || analysisKind > 3) return;
  char name[200];
  LoadStringRaw(name, kAnalysisNameBase + analysisKind, sizeof name);
  std::string text = "\r\n";
  text += name;
  char number[64];
  std::snprintf(number, sizeof number, " %g\r\n", runTime);
  text += number;
  text += g_runLog.g_runLogText;
  g_runLogHooks.appendToInfoPage(text);
}

}  // namespace qv
