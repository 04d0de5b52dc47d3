#pragma once
// The demo player: the Help menu's demo commands play a demo script (app/demo_script.h)
// by feeding synthesized input to the program's own windows, as a user would give it,
// while the user watches. The user's modified documents are put aside and their settings
// saved before, and both come back afterwards. Esc (a real key press) stops a demo.
#include <string>

namespace qv {

inline constexpr int kFirstDemoCommand = 17820;
inline constexpr int kLastDemoCommand = 17840;
inline constexpr int kDemoMessageCommand = 3889;

// Starts the demo of the command (its entry in the script), or the script's start for -1.
void StartDemo(int commandId);
// Test seam: ends the demo; with restore the user's documents and settings come back.
void StopDemo(bool restore);
// Test seam: scales the demo's pacing (its pauses, glides and hover times), 1 as a person
// watches it. The player still waits for what it waits for (a run to end, a step's input
// to be taken), so every demo plays the same events to its end, only sooner.
void SetDemoPace(double factor);
// The demo winds down through its stop sequence (a file that cannot be opened ...).
void RequestDemoStop();
bool DemoIsPlaying();
// Command 3889: the message box of the demo instruction being played (its caption, text
// and place); nothing when no instruction waits to show one.
void ShowDemoMessageBox();
// The script file: "demo.qv8" in the program folder.
std::string DemoScriptPath();

}  // namespace qv
