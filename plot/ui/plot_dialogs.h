#pragma once
// The two labelling dialogs of plot windows: "Label Curves Branches" (each branch's label
// at an automatic or typed X) and "Label Points" (a list of X values marked on a curve).
#include <string>

namespace qv {

class CG2DView;

// Control ids of the dialogs.
inline constexpr int kControlAutomaticLocation = 1227;
inline constexpr int kControlUserLocation = 1228;
inline constexpr int kControlLocationValue = 1229;
inline constexpr int kControlPointList = 1327;
inline constexpr int kControlLabelsOn = 1329;
inline constexpr int kControlLabelsOff = 1330;
inline constexpr int kControlLabelYValue = 1331;
inline constexpr int kControlObjectText = 1201;
inline constexpr int kControlAbsolute = 1202;
inline constexpr int kControlRelative = 1203;

void RunLabelBranchesDialog(CG2DView& view);
void RunLabelPointsDialog(CG2DView& view);
// "Analysis Text": the text of a Text object and whether it is tied to the curve under
// it (Relative, panel >= 0) or to the window (Absolute). False when cancelled or empty.
bool RunPlotTextDialog(CG2DView& view, std::string& text, bool& relative, bool canBeRelative);

}  // namespace qv
