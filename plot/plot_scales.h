#pragma once
// Scales of plot windows: the common range of a plot group, which curves show a Y scale,
// ranges from the data seen, round ranges for automatic axes, Auto Scale and Restore
// Limit Scales, and the view's scale commands (zoom, shift, zoom box, drag, synchronised
// X scales, normalization) with the scale undo record. Every operation works on the
// document's panels; the window code redraws afterwards.
#include <vector>

#include "core/key_writers.h"
#include "plot/analysis_doc.h"
#include "plot/plot_object_history.h"

namespace qv {

// The curves of a plot group get a common range on the axes first..last (in displayed
// units: a curve's scale factor counts unless its scale-factor text is "None"); on the Y
// axis only the curves of one unit share a range.
void ShareGroupScales(CAPDoc& doc, int firstAxis, int lastAxis);
// The Y-scale-shown flag of every panel in use.
void DecideShownYScales(CAPDoc& doc);
// Automatic axes (-2, -3) take their ranges from the data extent; while a run is active
// and not paused only the Y axes (derivedWindow: every axis).
void RangesFromDataExtent(CAPDoc& doc, bool runActive, bool derivedWindow = false);
// A drawn panel without a stored point makes auto scaling wait.
bool AllPanelsHavePoints(const CAPDoc& doc);
// Round ranges for the automatic axes; true when a range moved away from its limit
// scales. Outside an active run the automatic axes become fixed afterwards.
bool MakeNiceScales(CAPDoc& doc, bool updateFormats, bool runActive);
// The work of Auto Scale (F6) for the plot group of the selected panel.
void AutoScaleGroup(CAPDoc& doc, bool runActive);
// The automatic scaling after a run (or during one): true when any range changed.
bool AutoScaleAfterRun(CAPDoc& doc, bool runActive);
// The current ranges become the limit scales (of every plotted or printed panel).
void SaveLimitScales(CAPDoc& doc);
// Every range back to its limit scales; true when anything changed.
bool RestoreLimitScales(CAPDoc& doc);
// Stores a range; refused (false) on a log axis unless both bounds are above 0, and for a
// bound that is not 0 (linear only) or of a magnitude between 1e-50 and 1e50.
bool SetAxisRange(PlotPanel& panel, int axis, double low, double high);
// Swaps low and high when their order differs from the one noted.
void RestoreOrientation(PlotPanel& panel, int axis, bool ascending);

// The scale commands of a plot view, on the plot group of the selected panel. Each
// frees the changed panels' point caches through the caller's redraw.
inline constexpr int kCommandZoomIn = 17504;
inline constexpr int kCommandZoomOut = 17505;
inline constexpr int kCommandShiftLeft = 17634;
inline constexpr int kCommandShiftRight = 17635;
inline constexpr int kCommandShiftUp = 17636;
inline constexpr int kCommandShiftDown = 17637;
// Zoom in (a quarter of the span off each end) or out (half a span added to each end),
// linear arithmetic on log axes too; a refused range leaves that panel's axes.
void ZoomGroup(CAPDoc& doc, bool zoomIn);
// Ctrl+arrows: 10 % of the span (log axes a decade); false when the axis's scaling is off.
bool ShiftScales(CAPDoc& doc, int command);
// The zoom box from two device points of a panel.
void ZoomToBox(CAPDoc& doc, int panelIndex, PointValue corner, PointValue other);
// Dragging the scales from one device point to another; false when nothing moved.
bool DragScales(CAPDoc& doc, int panelIndex, PointValue from, PointValue to);
// Panels of other groups with the same X expression take this panel's X range; returns
// the panels changed.
std::vector<int> SyncXScales(CAPDoc& doc, int panelIndex);

ScaleUndoRecord SaveScaleRanges(const CAPDoc& doc);
// Exchanges the record with the panels' current ranges (so one record serves undo and
// redo) and updates the axis formats.
void SwapScaleRanges(CAPDoc& doc, ScaleUndoRecord& record);

// Normalization commands.
inline constexpr int kCommandNormalizeCursor = 17268;
inline constexpr int kCommandNormalizeMinimum = 17269;
inline constexpr int kCommandNormalizeMaximum = 17270;
// Toggles a normalization of the panel's stored Y values: dividing by the value, or
// subtracting it when the Y expression is in dB; the same command again undoes it.
void Normalize(CAPDoc& doc, int panelIndex, int command, double value);
// The smallest (or largest) stored Y of a panel over all its points.
double StoredYExtreme(const CAPDoc& doc, const PlotPanel& panel, bool largest);

}  // namespace qv
