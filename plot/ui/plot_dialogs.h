#pragma once
// The two labelling dialogs of plot windows: "Label Curves Branches" (each branch's label
// at an automatic or typed X) and "Label Points" (a list of X values marked on a curve).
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

void RunLabelBranchesDialog(CG2DView& view);
void RunLabelPointsDialog(CG2DView& view);

}  // namespace qv
