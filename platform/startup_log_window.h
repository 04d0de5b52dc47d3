#pragma once
// The start-up log's window ("Debug"): with /DEBUG it shows the latest step of start-up
// while the log file records them all; it closes with the log.
namespace qv {

// Shows the line (made on the first one); a null line closes the window.
void ShowStartupLogLine(const char* line);

}  // namespace qv
