#pragma once
// The two cursors of a plot: where a cursor stands (a stored data point of one branch,
// and its X and Y values), the cursor functions that move it (next data point, peak,
// valley, high, low, inflection, global high and low, top and bottom branch, next
// interpolated point), moving to a value, restoring the cursors after a run, and the
// readouts (left, right, delta, slope) the window shows.
#include <string>

#include "core/key_writers.h"
#include "plot/analysis_doc.h"

namespace qv {

// Cursor functions.
inline constexpr int kCursorNextPoint = 18670;
inline constexpr int kCursorNextInterpolated = 18671;
inline constexpr int kCursorPeak = 18672;
inline constexpr int kCursorValley = 18673;
inline constexpr int kCursorHigh = 18674;
inline constexpr int kCursorLow = 18675;
inline constexpr int kCursorInflection = 18676;
inline constexpr int kCursorGlobalHigh = 18677;
inline constexpr int kCursorGlobalLow = 18678;
inline constexpr int kCursorBottom = 18685;
inline constexpr int kCursorTop = 18686;
// Step directions of the cursor keys.
inline constexpr int kStepLeft = 760;
inline constexpr int kStepRight = 761;
inline constexpr int kStepUp = 762;
inline constexpr int kStepDown = 763;

// The options of the main frame that cursor moves follow.
struct CursorOptions {
  bool allPlotGroups = false;   // cursors move on every plot group together
  bool keepSameBranch = false;  // the other cursor follows a branch change
  bool minorLogGrids = false;   // next interpolated point stops at every minor log line
};

// The run-store columns a cursor reads: the X value (a chart's frequency) and the Y value.
int CursorXColumn(const PlotPanel& panel);
int CursorYColumn(const PlotPanel& panel);

// The global point index of a cursor (its branch's start plus its offset).
int CursorPointIndex(const CAPDoc& doc, int panel, int cursor);
// Puts the cursor on a point (and its X on the value when given); every panel of the same
// plot group (or of all groups) follows at the same X. Returns the final point.
int MoveCursor(CAPDoc& doc, int panel, int cursor, int point, const double* value, const CursorOptions& options = {});
// The point of a cursor function from point a with a step direction (760..763, 0 none);
// -1 when the point lies in no branch.
int FindCursorPoint(const CAPDoc& doc, int a, int step, int panel, int function);
// The interval a, a+1 of the branch whose values on the axis enclose the value, searched
// from branch start + offset (both directions); -1 when none. out: the other coordinate.
int FindPointForValue(const CAPDoc& doc, int panel, double value, int axis, int startOffset, int branch, double* out);
// Moves a cursor to a value of the axis in a branch; false when no point encloses it.
bool MoveCursorToValue(CAPDoc& doc, int panel, double value, int cursor, int axis, int startOffset, int branch,
                       const CursorOptions& options = {});
// Applies a cursor function to a cursor of the selected panel (keys, menu, run end).
void ApplyCursorFunction(CAPDoc& doc, int cursor, int step, int function, const CursorOptions& options = {});
// After a run: the first panel of each group puts its left cursor on its first plotted
// point and its right cursor on the end of the first branch.
void RestoreCursors(CAPDoc& doc, const CursorOptions& options = {});
// The X of the next interpolated point from x (linear: a hundredth of the span's decade;
// log: the grid values of the decades).
double NextInterpolatedX(const PlotPanel& panel, double x, int step, bool minorLogGrids);

// The device point of a cursor.
PointValue CursorPixel(const PlotPanel& panel, int cursor);

// Readout texts of a panel's cursors on an axis (X 0, Y 1): left, right, delta, slope.
struct CursorReadout {
  std::string left, right, delta, slope;
};
CursorReadout CursorReadoutOf(const CAPDoc& doc, const PlotPanel& panel, int axis);
// The slope between the cursors of axis B over axis A with a slope unit (0 plain, 1 dB
// per octave, 2 dB per decade): "INF" when it cannot be formed.
std::string SlopeText(const PlotPanel& panel, int axisA, int axisB, int slopeUnit);
// A complex value as text: unchanged, or with transform the polar magnitude and phase
// ("5 53.13°") or the Smith impedance Z0 (1 + G) / (1 - G) ("50+0j").
std::string FormatComplexValue(const PlotPanel& panel, double re, double im, bool transform);

}  // namespace qv
