/*
 * Stores the arguments of the calls it receives in public lists and answers questions from queues
 * the test fills beforehand, so code that waits for a user runs unattended.
 */
#include "tests/support/recording_ui.h"

namespace qv::test {

// The value InstallUiServices returns is kept and reinstalled by the destructor, so nested
// recorders must end in reverse order.
RecordingUi::RecordingUi() : previous_(InstallUiServices(this)) {}
RecordingUi::~RecordingUi() { InstallUiServices(previous_); }

int RecordingUi::ShowMessageBox(const MessageRecord& record) {
  messages.push_back(record);
  if (buttonsToPress.empty()) return DefaultButtonForStyle(record.style);
  int button = buttonsToPress.front();
  buttonsToPress.pop_front();
  return button;
}

void RecordingUi::ShowStatusText(std::string_view text) { statusTexts.emplace_back(text); }
void RecordingUi::ShowProgress(int percent) { progress.push_back(percent); }

int RecordingUi::PumpMessagesUntilKey() {
  ++pumpCount;
  if (keysToPress.empty()) return 0;
  int key = keysToPress.front();
  keysToPress.pop_front();
  return key;
}

void RecordingUi::ShowErrorSource(const void* part, const void* statement) {
  errorSources.emplace_back(part, statement);
}

}  // namespace qv::test
