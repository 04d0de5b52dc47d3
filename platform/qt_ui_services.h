#pragma once
// The engine's UiServices on the window layer: message boxes in the program's own box,
// status texts and progress in the main frame's status bar, the run-time key pump over
// Qt's event loop. The error source of a failed compile is not shown from here: the
// compile records it (MessageHooks().recordErrorLocation) and the run's window code
// brings it into view once the failure was reported (app/ui/error_source_view.h), when
// the message box is gone and the text window can take the focus.
#include <string>

#include "core/ui_services.h"

namespace qv {

// Qt key code to the virtual-key code the engine's pollers compare (Esc 27, P 0x50,
// Pause 0x13, letters and digits as their upper-case characters, F1.. 0x70..); 0 for
// keys the engine never asks for.
int VirtualKeyFromQtKey(int qtKey);

class QtUiServices final : public UiServices {
 public:
  int ShowMessageBox(const MessageRecord& record) override;
  void ShowStatusText(std::string_view text) override;
  void ShowProgress(int percent) override;
  int PumpMessagesUntilKey() override;
  void ShowErrorSource(const void*, const void*) override {}

  std::string lastStatusText;  // what the status bar was last asked to show
  int lastProgress = -1;
};

}  // namespace qv
