/*
 * Keeps a text trace behind one on/off flag: opening sets the flag and truncates the file, each
 * later line goes to the viewer and then the file, and closing clears the flag. Lines sent before
 * opening or after closing are dropped.
 */
#include "app/startup_log.h"

#include <cstdarg>
#include <cstdio>

#include "core/clock_text.h"
#include "core/keyed_file.h"
#include "core/paths.h"
#include "core/state_registry.h"

namespace qv {
namespace {

bool g_verboseLogOn = false;
VerboseLogViewer g_viewer = nullptr;
// The viewer stays installed across a state reset.
void ResetLog() { g_verboseLogOn = false; }
const bool g_registered = RegisterStateReset(&ResetLog);

// A file that cannot be written loses the line; nothing is reported.
void WriteLogText(const char* openMode, const std::string& text) {
  if (EnsureUserDirectory() != kMsgOk) return;
  KeyedFile file;
  if (file.OpenForWrite(UserFilePath(kStartupLogName), openMode) == kMsgOk) file.WriteText(text);
  file.Close();
}

}  // namespace

void OpenVerboseLog(bool on) {
  (void)g_registered;
  g_verboseLogOn = on;
  if (!on) return;
  char date[100];
  std::string text(kStartupLogName);
  text.append("\nDate:").append(GetShortDateText(date, sizeof date)).append("\n");
  WriteLogText("w", text);
}

void WriteVerboseLog(const char* format, ...) {
  if (!g_verboseLogOn) return;
  // Room for 1000 characters and the terminating null: a 1500-character line loses its last 500.
  char line[1001];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (g_viewer) g_viewer(line);
  WriteLogText("a", std::string(line) + "\n");
}

void CloseVerboseLog() {
  // The flag test keeps a second close from calling the viewer again.
  if (g_verboseLogOn && g_viewer) g_viewer(nullptr);
  g_verboseLogOn = false;
}

void SetVerboseLogViewer(VerboseLogViewer viewer) { g_viewer = viewer; }
VerboseLogViewer GetVerboseLogViewer() { return g_viewer; }

}  // namespace qv
