#pragma once
// Labels on plots: the data-point labels of a curve (a list of X values marked in every
// branch), the branch labels (each branch's label as a text object at the X where the
// branches lie farthest apart, or at the user's X), the plot title fitted to its lines,
// and the placement of cursor tags inside the plot.
#include <string>
#include <vector>

#include "core/key_writers.h"
#include "plot/g2d_doc.h"
#include "plot/plot_grid.h"

namespace qv {

// The point of one branch of a curve at an X value (on a chart: the curve's two parts at
// the frequency X). False when the branch has no points.
bool CurveValueAtX(const CAPDoc& doc, const PlotPanel& panel, double xValue, int branch, double& x, double& y);

// Rebuilds a panel's point labels from its limits row (nothing in probe mode or while the
// row's labels are off). 0, or 15055 after 15002 was reported.
MessageId BuildPointLabels(CG2DDoc& doc, int panelIndex);
// Every panel in use; the first error.
MessageId BuildAllPointLabels(CG2DDoc& doc);

// The automatic X of branch labels: a point of the first branch, inside the plot
// horizontally, where the branches' spread in Y is largest (ties: the later point).
bool AutomaticBranchLabelX(const CG2DDoc& doc, int panelIndex, double& labelX);
// Adds one text object per branch with the branch's label at the X (automatic when
// automatic is set, else the user's X clamped into the curve's data); returns how many.
int LabelBranches(CG2DDoc& doc, int panelIndex, bool automatic, double userX);

// A text object anchored to a panel at plot values (or to the window with panel -1).
PlotObject& AddTextObject(CG2DDoc& doc, const std::string& text, double x, double y, int panel);
// The objects of the document's current analysis kind.
std::vector<PlotObject>& PlotObjectsOf(CG2DDoc& doc);

// After the panels are rebuilt: an object whose alias finds a panel takes its index and
// shows; one whose panel is gone hides (and keeps its index).
void ReanchorObjects(CG2DDoc& doc);
// Object coordinates and device points: a panel's values, or for a window-anchored end
// parts of 10000 of the drawing rectangle.
int ObjectValueToDevice(const CAPDoc& doc, int panel, double value, int axis, const RectValue& drawRect);
double DeviceToObjectValue(const CAPDoc& doc, int panel, int device, int axis, const RectValue& drawRect);

// The plot title in one or two lines for the width: "Temperature" shortened to "Temp"
// when it does not fit, then broken after the "=" past its middle at the next blank.
struct TitleFit {
  std::string first, second;
};
TitleFit FitPlotTitle(std::string title, const std::string& date, int width, int titleLines,
                      const PlotTextMeasure& text);

// A cursor tag's box (the text rectangle at its place, inflated by 3 and 1, moved up by
// its height, a point tag also left by its width), shifted back inside the plot.
RectValue PlaceTagBox(int x, int y, int textWidth, int textHeight, bool pointTag, const RectValue& plot);

}  // namespace qv
