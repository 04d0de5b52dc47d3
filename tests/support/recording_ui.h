#pragma once
// A UiServices that records what the engine shows and asks, for tests to assert on.
// Installed for the lifetime of the object.
#include <deque>
#include <string>
#include <vector>

#include "core/ui_services.h"

namespace qv::test {

class RecordingUi final : public UiServices {
 public:
  RecordingUi();
  ~RecordingUi() override;
  RecordingUi(const RecordingUi&) = delete;
  RecordingUi& operator=(const RecordingUi&) = delete;

  int ShowMessageBox(const MessageRecord& record) override;
  void ShowStatusText(std::string_view text) override;
  void ShowProgress(int percent) override;
  int PumpMessagesUntilKey() override;
  void ShowErrorSource(const void* part, const void* statement) override;

  std::vector<MessageRecord> messages;
  std::vector<std::string> statusTexts;
  std::vector<int> progress;
  std::vector<std::pair<const void*, const void*>> errorSources;
  int pumpCount = 0;

  std::deque<int> keysToPress;      // returned one per pump, then 0
  std::deque<int> buttonsToPress;   // answers to message boxes; default button when empty

 private:
  UiServices* previous_;
};

}  // namespace qv::test
