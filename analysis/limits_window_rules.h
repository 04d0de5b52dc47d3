#pragma once
// The rules of the limits window's top area, apart from its widgets: storing a typed
// field, the choices each combo box offers, which fields are enabled for the present
// selections, the order Enter walks the fields in, and the grid's column arithmetic
// (default widths, a resize, a dragged divider). Pure functions of the limits record and
// of pixel sizes.
#include <array>
#include <string>
#include <vector>

#include "analysis/limits_data.h"

namespace qv {

// Stores a typed field (blanks at both ends trimmed) when it differs from the stored text.
bool StoreLimitsField(AnalysisLimitsData& data, int kind, int field, const std::string& text);

// The names of each combo's entries, index = stored value.
const std::vector<std::string>& RunOptionChoices();            // Normal, Save, Retrieve
std::vector<std::string> StateVariableChoices(int kind, bool lossyLines);  // Zero, Read[, Leave[, Retrace]]
const std::vector<std::string>& TemperatureMethodChoices();    // Linear, List, Log
const std::vector<std::string>& SweepMethodChoices(bool secondVariable);  // Auto|None, Linear, Log, List
const std::vector<std::string>& AmplitudeMethodChoices();      // Linear, List, Log

struct LimitsWindowEnables {
  bool pointCount = true;        // "Number of Points"
  bool maxChange = true;         // "Maximum Change %" (AC, DC)
  bool retraceRuns = false;      // transient "Retrace Runs"
  bool dcTemperature = true;     // the DC temperature range
  bool dcVariable2 = true;       // the DC variable 2 name (and its parameter)
  bool dcParameter1 = false;     // the DC parameter combos: the name names a model
  bool dcParameter2 = false;
  bool operatingPointForced = false;  // AC: "Operating Point" on and disabled (state Zero)
};
// isModelName tells whether a DC name's first word names a model type.
LimitsWindowEnables ComputeLimitsEnables(const AnalysisLimitsData& data, int kind, bool probe, bool lossyLines,
                                         bool (*isModelName)(const std::string& name) = nullptr);

// The field after `field` for Enter: the next one of the kind, wrapping round, skipping
// fields the window does not have (exists(field) false), at most ten tries; -1 if none.
int NextLimitsField(int kind, int field, bool (*exists)(int kind, int field));

// ---- Grid columns (pixels) ----
struct GridColumnUnits {
  int dluX(int units) const { return units * charWidth / 4; }
  int charWidth = 6;  // the dialog font's average character width
};
// The default widths of P, X Expression, Y Expression, X Range and Y Range, with the
// extra width (0..200) shared a third and two thirds by the expression columns.
std::array<int, 5> DefaultColumnWidths(const GridColumnUnits& units, int extraWidth);
// Whether stored widths are unusable (any below 1, none visible, or all of them with the
// scroll bar narrower than 245 dialog units + 5).
bool ColumnWidthsNeedDefaults(const std::array<int, 5>& widths, int visibleRows, const GridColumnUnits& units,
                              int scrollBarWidth);
// After the grid's width changed: a deficit comes from the widest column (none below 50,
// the rest from the next widest), a surplus goes to Y Expression.
void FitColumnsToWidth(std::array<int, 5>& widths, int available);
// A divider of one of the first four columns dragged to a new width (at least 12): the
// next column takes the difference and also stays at least 12.
void DragColumnDivider(std::array<int, 5>& widths, int column, int newWidth);

}  // namespace qv
