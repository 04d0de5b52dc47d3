#pragma once
// Dialogs of plot object editing and cursor search: the font of plot texts and the Go To
// dialogs that move a cursor to an X or Y value or onto another branch.
#include "core/font_spec.h"
#include "plot/plot_object.h"

class QComboBox;
class QWidget;

namespace qv {

class CG2DDoc;
class CG2DView;

// Control ids.
inline constexpr int kControlFontFace = 1664;
inline constexpr int kControlFontSize = 1665;
inline constexpr int kControlFontBold = 1666;
inline constexpr int kControlFontItalic = 1667;
inline constexpr int kControlGoToValue = 115;
inline constexpr int kControlGoToBranch = 20522;
inline constexpr int kButtonGoToLeft = 105;
inline constexpr int kButtonGoToRight = 106;
inline constexpr int kButtonGoToClose = 23;

// "Font": face, size in points, bold and italic of a font; false when cancelled.
bool RunPlotFontDialog(QWidget* parent, FontSpec& font);
// "Go To X", "Go To Y", "Go To Branch": Left and Right move that cursor of the selected
// curve; the dialog stays open until Close.
void RunGoToDialog(CG2DView& view, int command);
// The branch choice of the Go To sheets (one line per run, the left cursor's run of the
// selected curve chosen); null when the document has one branch only.
QComboBox* MakeGoToBranchChoice(CG2DDoc& doc, QWidget* parent);

}  // namespace qv
