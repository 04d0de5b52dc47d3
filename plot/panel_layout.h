#pragma once
// What the plot layout computes for each panel (rectangles in device pixels, the
// value-to-pixel mapping of both axes, the circle of polar and Smith charts, the band of a
// digital curve, title and legend places), the two cursors of a panel and its
// normalization. Plain data: the layout, the cursor search and the window code write and
// read it, nothing here draws.
#include <string>
#include <vector>

#include "core/key_writers.h"

namespace qv {

// Group kinds: every curve of the plot group analog, every one digital, or both.
inline constexpr int kGroupAnalog = 0;
inline constexpr int kGroupDigital = 1;
inline constexpr int kGroupMixed = 2;

struct PanelLayout {
  RectValue plot;   // the data area; every curve of a plot group has the same one
  RectValue outer;  // the group's cell: data area, scales and legend lines
  int pixelWidth = 0, pixelHeight = 0;
  // device = value * scale + offset (log axes: log10 of the value); index 0 X, 1 Y.
  double pixelOffset[2] = {0, 0};
  double pixelScale[2] = {0, 0};
  int xTitleX = 0, xTitleY = 0;    // where the X axis title line is drawn
  int legendX = 0, legendY = 0;    // the curve's legend entry (its Y title)
  std::string axisTitle[2];        // "%s (%s)" of expression and unit
  int axisTitleWidth[2] = {0, 0};
  int labelWidth = 0;              // width of the Y labels of the plot group
  int circleX = 0, circleY = 0;    // polar and Smith charts
  double circleRadius = 0.0;
  double outerValue = 1.0;         // the value on the outer circle
  int bandBottom = 0, bandTop = 0; // a digital curve's band in device y
  int indexInGroup = 0;            // 0 the group's first curve; outside groups 10 + index
  int groupKind = kGroupAnalog;
  int yScaleShown = 0;             // this curve draws a Y scale of its own
  bool laidOut = false;            // the mapping is set
};

// One cursor of a panel: its values and the stored point it stands on.
struct PanelCursor {
  double x = 0.0, y = 0.0;
  double y2 = 0.0;  // the second value of a digital or polar curve
  int point = 0;    // offset within its branch
  int branch = 0;
};

// Labels of data points (a list of X values marked in every branch).
struct PointLabels {
  std::vector<std::string> texts;
  // [branch][label]: x and y of the curve at the label's X in that branch.
  std::vector<std::vector<std::pair<double, double>>> values;
  void Free() {
    texts.clear();
    values.clear();
  }
};

}  // namespace qv
