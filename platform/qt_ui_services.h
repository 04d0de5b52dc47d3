#pragma once
// The engine's UiServices on the window layer: message boxes in the program's own box,
// status texts and progress in the main frame's status bar, the run-time key pump over
// Qt's event loop, and the error source shown by whoever installed a viewer for it.
#include <functional>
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
  void ShowErrorSource(const void* part, const void* statement) override;

  // Shows an error's source (set by the editors); unset: nothing is shown.
  std::function<void(const void* part, const void* statement)> errorSourceViewer;
  std::string lastStatusText;  // what the status bar was last asked to show
  int lastProgress = -1;
};

}  // namespace qv
