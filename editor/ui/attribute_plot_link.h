#pragma once
// The part attribute dialog's way to its curve plot: the application installs the plot
// window (the dialog's editor layer does not run analyses).
#include <functional>

namespace qv {

class CAttributeDlg;

struct AttributePlotLink {
  // Draws the dialog's chosen curve; `open` makes the plot window when it is not there
  // (the Plot button), otherwise only an open window recomputes (a curve or model change).
  std::function<void(CAttributeDlg& dialog, bool open)> plot;
  // The dialog closes: its plot window and the plot's hidden schematic go with it.
  std::function<void(CAttributeDlg& dialog)> closing;
};
AttributePlotLink& AttributePlotLinkOf();

}  // namespace qv
