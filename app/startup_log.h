#pragma once
// The start-up log: with "/DEBUG" every step of start-up is appended to "Verbose.Doc" in
// the user folder, so that a start-up that hangs or fails can be traced. The file is
// opened and closed for every line, so whatever was written stays on disk if the program
// dies in the next step. The log covers start-up only. (The small window that shows the
// latest line belongs to the window layer.)
namespace qv {

inline constexpr const char* kStartupLogName = "Verbose.Doc";

// Starts the log file anew ("Verbose.Doc", then "Date:" and the short date) when the log
// is on; nothing otherwise.
void OpenVerboseLog(bool on);
// Appends one formatted line (at most 1000 characters) while the log is on.
void WriteVerboseLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Turns the log off; it is never reopened in the same run.
void CloseVerboseLog();

// The window that shows the log's latest line ("Debug"): shown with each line, closed
// (line null) when the log closes. Set by the window start-up; unset without windows.
using VerboseLogViewer = void (*)(const char* line);
void SetVerboseLogViewer(VerboseLogViewer viewer);
VerboseLogViewer GetVerboseLogViewer();

}  // namespace qv
