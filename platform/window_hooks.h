#pragma once
// The window layer's program-wide state and what it asks of the rest of the program.
// The state (modal depth, current dialog, modeless dialog) is read by other windows to
// refuse actions while a dialog is up. The services are set by the application's window
// start-up and the ui/ folders; an unset one gives the answer of a program without that
// feature (no run executing, no demo playing, no help file ...).
#include <functional>
#include <string>

class QWidget;

namespace qv {

struct WindowGlobals {
  int g_modalDepth = 0;                  // modal loops of the program's dialogs now running
  QWidget* g_currentDialog = nullptr;    // the dialog or sheet most recently initialised
  QWidget* g_modelessDialog = nullptr;   // the open modeless dialog
};
WindowGlobals& Windows();

struct WindowServices {
  std::function<bool()> runInProgress;      // a simulation run is executing
  std::function<bool()> runPaused;          // ... and is paused
  std::function<bool()> dynamicMode;        // the main frame shows a dynamic DC/AC analysis
  std::function<bool()> demoPlaying;        // window positions are not saved meanwhile
  std::function<bool()> showAllPathsOpen;   // frames refuse to close, printing is off
  std::function<bool()> printBackground;    // the "Print Background" preference
  std::function<void(int command)> postMainCommand;  // a menu command to the main frame
  std::function<void(int contextId)> showHelp;       // the help topic of a context id
  std::function<void(int contextId)> showSyntaxHelp; // the help file at a syntax topic
  std::function<void()> hideCrosshair;      // a schematic erases its crosshair under a dialog
  std::function<void()> flushSchematicRedraw;  // ... and repaints once the dialog is gone
};
WindowServices& WindowHooks();

// The answers of the services with their defaults.
bool RunExecuting();
bool DemoPlaying();
bool PrintBackgroundPreference();
bool ShowAllPathsOpen();
void RequestHelp(int contextId);
void FlushPendingSchematicRedraw();
void HideSchematicCrosshair();

}  // namespace qv
