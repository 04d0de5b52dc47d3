#pragma once
// The registration points through which higher subsystems give the message reporter
// what it cannot know itself: window owners, the names of parts and statements, the
// current circuit's line table, preferences, and the report and log files that take
// messages instead of the message box. Every hook may stay null; the reporter then
// behaves as without that subsystem (no owner, no rows from it, delivery to Ui()).
#include <string>

#include "core/message_record.h"

namespace qv {

struct MessageContextHooks {
  // Letter A and the default owner: the active window, else the main window.
  void* (*activeWindow)() = nullptr;
  void* (*mainWindow)() = nullptr;
  // Letter d: activates the view's frame (when it has one) before the box appears.
  void (*activateViewFrame)(void* view) = nullptr;
  // Letters d and p: the file path shown in the "File:" row (empty for none).
  std::string (*viewFilePath)(void* view) = nullptr;
  std::string (*frameFilePath)(void* frame) = nullptr;
  // Letter N: the part's name attribute (false when it has none) and its text-line index.
  bool (*partNameAndLine)(const void* part, std::string& name, int& line) = nullptr;
  // Letter T: a statement as the drawing holds it (a grid text): its text, the file it
  // came from and its text-line index (empty and -1 for a text placed on a page).
  void (*statementFields)(const void* statement, std::string& text, std::string& file,
                          int& line) = nullptr;
  // The current circuit's line table: scope text and file name of a line; false when no
  // circuit with a line table is current.
  bool (*lineScopeAndFile)(int line, std::string& scope, std::string& file) = nullptr;
  // Letter w: the auto-close delay in seconds (0 or less: such messages are not shown).
  double (*autoCloseDelay)() = nullptr;
  // The "Sound" preference; when it is off the record reaches the box without a beep.
  bool (*soundEnabled)() = nullptr;
  // Whether an analysis is active (g_analysisKind is not -1); error sources are shown
  // only then unless forced.
  bool (*analysisActive)() = nullptr;
  // Fills the error-location record that is shown after a failed run.
  void (*recordErrorLocation)(const void* part, const void* statement) = nullptr;
};

// A file that takes messages while it is open.
struct MessageDestination {
  bool (*isOpen)() = nullptr;
  void (*write)(const MessageRecord& record) = nullptr;
  bool Active() const { return isOpen && write && isOpen(); }
};

struct MessageDestinations {
  // Gets a copy (caption and text, "File:" rows removed); delivery continues.
  MessageDestination sensitivityLog;
  // A transient run writing messages to its numeric output, with an analysis document
  // current; the record's caption and text go there on one line.
  MessageDestination numericOutput;
  // A worker process of a run's cases: it keeps the record for the run's own process.
  MessageDestination caseWorker;
  // Gets the text with every line indented by one tab.
  MessageDestination modelLimitsReport;
  // The batch run's report file.
  MessageDestination batchReport;
  // The calculator's result box: its failures are shown there, not in a message box.
  MessageDestination calculatorResult;
};

MessageContextHooks& MessageHooks();
MessageDestinations& MessageDestinationHooks();

}  // namespace qv
