#pragma once
// The engine's only way up to the user and the screen. The application installs a
// windowed implementation; without one a headless implementation answers every question
// with its default, writes messages to stderr and never blocks. Tests install a recording
// implementation and assert on what was asked and shown.
#include <string>
#include <string_view>

#include "core/message_record.h"

namespace qv {

class UiServices {
 public:
  virtual ~UiServices() = default;

  // Shows a built message; returns the id of the button that closed the box (MessageButton).
  // A headless implementation returns the box's default button.
  virtual int ShowMessageBox(const MessageRecord& record) = 0;

  // Text in the main window's status bar (an empty text clears it).
  virtual void ShowStatusText(std::string_view text) = 0;

  // Progress of a long operation in percent; a negative value ends the display.
  virtual void ShowProgress(int percent) = 0;

  // Runs queued window messages except key presses; returns the virtual-key code of the
  // first key taken from the queue, or 0 when the queue is empty.
  virtual int PumpMessagesUntilKey() = 0;

  // Brings the window that shows an error's source to the front (a part on its page, a
  // statement in its text page). The engine passes opaque element and statement pointers.
  virtual void ShowErrorSource(const void* part, const void* statement) = 0;
};

// The installed implementation (the headless one unless another was installed).
UiServices& Ui();

// Installs an implementation and returns the previous one; null restores the headless one.
// The caller keeps ownership.
UiServices* InstallUiServices(UiServices* services);

// The default button a headless message box answers with: the first button of the
// box's button set (OK, Abort, Yes, Retry ...), or the second or third when the style's
// default-button bits say so (kStyleDefaultSecond: No of a Yes/No question).
int DefaultButtonForStyle(int style);
// For a Yes/No or Yes/No/Cancel question, the note a message without a user to ask ends
// with ("(answered No: no user to ask)"); empty for other boxes.
std::string UnattendedAnswerNote(int style, int answer);

// Shows nothing at all: every question gets the box's default button, as without windows
// (fuzzing, and the worker processes of parallel cases, whose messages are recorded
// elsewhere).
class SilentUi final : public UiServices {
 public:
  int ShowMessageBox(const MessageRecord& record) override { return DefaultButtonForStyle(record.style); }
  void ShowStatusText(std::string_view) override {}
  void ShowProgress(int) override {}
  int PumpMessagesUntilKey() override { return 0; }
  void ShowErrorSource(const void*, const void*) override {}
};

// A command-line run's services where a display is at hand: a question (a box of more
// than an OK button) goes to the windowed services it wraps, where the user can answer;
// a notice goes to stderr as without windows, so a run never waits for a click on a box
// that only informs (an import list, an error the run ends with).
class CommandLineUi final : public UiServices {
 public:
  explicit CommandLineUi(UiServices& windowed) : windowed_(windowed) {}
  int ShowMessageBox(const MessageRecord& record) override;
  void ShowStatusText(std::string_view text) override { windowed_.ShowStatusText(text); }
  void ShowProgress(int percent) override { windowed_.ShowProgress(percent); }
  int PumpMessagesUntilKey() override { return windowed_.PumpMessagesUntilKey(); }
  void ShowErrorSource(const void* part, const void* statement) override { windowed_.ShowErrorSource(part, statement); }

 private:
  UiServices& windowed_;
};

// Headless implementation: messages go to stderr as "caption: text".
class HeadlessUi final : public UiServices {
 public:
  int ShowMessageBox(const MessageRecord& record) override;
  void ShowStatusText(std::string_view) override {}
  void ShowProgress(int) override {}
  int PumpMessagesUntilKey() override { return 0; }
  void ShowErrorSource(const void*, const void*) override {}
};

}  // namespace qv
