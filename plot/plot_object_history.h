#pragma once
// The undo history of a plot window: each step keeps the whole object list of one
// analysis kind as it was before an edit, or the panels' ranges before a zoom; applying
// a step exchanges what it holds with the window's, so the same step serves undo and,
// afterwards, redo.
#include <string>
#include <vector>

#include "plot/plot_object.h"

namespace qv {

// The ranges of every panel in use (X low, Y low, X high, Y high), for the scale undo.
struct ScaleUndoRecord {
  std::vector<double> xLow, yLow, xHigh, yHigh;
};

struct PlotObjectUndoStep {
  std::string label;  // "Add Line", "Move", "Label Waveform", "Scale" ...
  int kind = 0;       // the analysis kind whose objects the step holds
  std::vector<PlotObject> objects;
  bool scaleStep = false;  // a "Scale" step holds the panels' ranges instead
  ScaleUndoRecord scales;
};

struct PlotObjectHistory {
  std::vector<PlotObjectUndoStep> undo, redo;
};

}  // namespace qv
