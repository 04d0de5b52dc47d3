#pragma once
// The plot layout: curves are grouped into plot groups 1 to 9 (each one plot area with
// its own axes), and the drawing rectangle is divided among the title lines, the plot
// groups, their legends and their scale margins. Every panel gets its rectangles, its
// value-to-pixel mapping and, on polar and Smith charts, its circle.
#include <string>
#include <vector>

#include "core/key_writers.h"
#include "plot/analysis_doc.h"
#include "plot/plot_grid.h"

namespace qv {

// Before every run (after the panels are built): group numbers without gaps, group
// kinds, the bounds of automatic axes from a fixed curve of the same group, digital
// curves on 0..20, the groups' common scales, the shown Y scales and the limit scales.
void PreparePanelGroups(CAPDoc& doc);
// Used group numbers become 1, 2, 3 ... in their old order; positions within groups.
void RenumberPlotGroups(CAPDoc& doc);
// Every panel's group kind (all analog, all digital, mixed).
void ClassifyPlotGroups(CAPDoc& doc);

struct LayoutRequest {
  RectValue drawRect;
  bool cursorMode = false;   // the view is in Cursor mode (readout lines, legend per line)
  bool tokensShown = false;  // view option 0x4
  bool thumbnail = false;    // one group filling the window: no title, legend, margins
  bool probeWindow = false;
  bool onScreen = true;      // screen or metafile output (margins at most a quarter)
  std::string title;         // the plot title (one more line when wider than the window)
  LabelContext labels;       // grid options of the label measures
  std::vector<int> titledPanels;  // panels with a title of their own above the plot: a line each
};

// Lays the panels out for the drawing rectangle; may make the font smaller until the Y
// divisions are at least one line apart (or the font height reaches 2).
void LayoutPanels(CAPDoc& doc, PlotTextMeasure& text, const LayoutRequest& request);
// The left margin the Y scale labels need (also sets every panel's label width).
int MeasureScaleMargins(CAPDoc& doc, PlotTextMeasure& text, const LayoutRequest& request);
// The rows a digital curve's group is divided into (10 for an analog curve).
int DigitalRowCount(const CAPDoc& doc, const PlotPanel& panel);
// "%s (%s)" of the axis expression and its unit text, or the expression alone.
std::string BuildAxisTitle(const PlotPanel& panel, int axis);
// The curves of each plot group against its first: the same plot type (13804), the same
// log or linear axes (13802) and the same X expression (13807), reported for the curve's
// limits row; false when one was reported (the run is aborted).
bool CheckPlotGroups(CAPDoc& doc);
// The highest group number in use.
int PlotGroupCount(const CAPDoc& doc);

}  // namespace qv
