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
  // The "LED Color" button of a part with a "COLOR" attribute: the application's LED colour
  // types edit the dialog's copy of the part; true when they gave it a type.
  std::function<bool(CAttributeDlg& dialog)> ledColor;
};
AttributePlotLink& AttributePlotLinkOf();

}  // namespace qv
