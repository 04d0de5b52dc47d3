/*
 * Reads a voltage table of an IBIS model row by row and judges its shape. CRV_Begin creates the
 * table and clears the shared g_curve, CRV_AddRow appends rows and updates the trackers and
 * extreme points there, and CRV_Check examines the finished table together with those extremes.
 * Because g_curve holds one curve at a time, CRV_Check has to run before the next CRV_Begin, or it
 * would judge one table by the extremes and start line of another.
 */
#include "translate/ibis/ibis_curve.h"

#include <cmath>

#include "core/state_registry.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_model.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_range.h"

namespace qv::ibis {
namespace {

// One column's monotonic tracker: its last value and direction.
struct Tracker {
  double last = 0.0;
  int state = 0;      // 0 new, 1 tracking, 2 reported
  int direction = 0;  // 0 unknown, 1 rising, 2 falling
};

// The row at one end of the voltage range. It is gathered by voltage because rows may run upward
// or downward, so the first row need not be the lowest.
struct Extreme {
  bool set = false;
  double voltage = 0.0;
  double typ = 0.0;
  int typState = kValueAbsent;
};

struct CurveState {
  unsigned long startLine = 0;
  Tracker trackers[4];  // voltage, typ, min, max
  Extreme lowest, highest;
};
CurveState g_curve;
void ResetCurve() { g_curve = CurveState{}; }
const bool g_registered = RegisterStateReset(&ResetCurve);

// In the order of the trackers and of the arrays in CRV_AddRow.
const char* const kColumnNames[4] = {"Voltage", "Typical", "Minimum", "Maximum"};

void Track(Tracker& t, double value, const char* table, const char* column) {
  if (t.state == 2) return;
  if (t.state == 0) {
    t.state = 1;
    t.last = value;
    return;
  }
  if ((t.direction == 2 && value > t.last) || (t.direction == 1 && value < t.last)) {
    IBIS_WarningAtLine("%s %s data is non-monotonic", table, column);
    t.state = 2;
    return;
  }
  if (t.direction == 0 && value != t.last) t.direction = value > t.last ? 1 : 2;
  t.last = value;
}

// The expected direction of the current with rising voltage: 1 rising, -1 falling, 0 no
// check.
int ExpectedDirection(int ownerType, int kind) {
  // Must come first: an ECL pulldown is expected to fall, whereas the last return expects a
  // pulldown to rise.
  if (IsEclType(ownerType)) return kind == kCurveGndClamp ? 1 : -1;
  if (ownerType == kModelSeries || ownerType == kModelSeriesSwitch) {
    if (kind == kCurveSeriesCurrent) return 0;
    if (kind == kCurveSeriesMosfet) return 1;
    return -1;
  }
  return kind == kCurvePulldown || kind == kCurveGndClamp ? 1 : -1;
}

}  // namespace

void CRV_Begin(std::string_view line, const char* name, std::unique_ptr<IbisTable>& holder) {
  (void)g_registered;
  // A repeated table is reported and still replaces the earlier one.
  if (holder) IBIS_ErrorAtLine("%s Already Defined", name);
  holder = std::make_unique<IbisTable>();
  std::string_view rest = line;
  if (!CMN_SkipKeyword(rest)) {
    IBIS_BugAtLine("Should Not Be Here: %s, %d", "ibis/CRV", 1);
  } else {
    CMN_TokenList words;
    // The keyword counts as an item in the message: two stray words after it are reported as 3
    // where 1 is expected.
    CMN_TokenizeLine(rest, 1, words);
    if (words.found)
      IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found + 1, name, 1);
  }
  // The start line is set after this assignment, which would otherwise wipe it.
  g_curve = CurveState{};
  g_curve.startLine = PARSE_GetLineNumber();
}

void CRV_AddRow(std::string_view line, IbisTable& table, const char* name) {
  RNGP* row = nullptr;
  RNGP_Parse(line, name, "Voltage", row);
  int count = 0;
  RNGP_Append(table, row, count);
  const double values[4] = {row->x, row->typ, row->min, row->max};
  const int states[4] = {row->xState, row->typState, row->minState, row->maxState};
  // Cells without a number are skipped, so 1, NA, 3 compares 3 with 1.
  for (int i = 0; i < 4; ++i)
    if (states[i] == kValueGiven) Track(g_curve.trackers[i], values[i], name, kColumnNames[i]);
  if (row->xState == kValueNA) IBIS_ErrorAtLine("Voltage Value Cannot Be 'NA'");
  if (row->xState == kValueGiven) {
    const Extreme here{true, row->x, row->typ, row->typState};
    Extreme& low = g_curve.lowest;
    Extreme& high = g_curve.highest;
    // The first row with a voltage serves as both ends. Later a row at the same end voltage
    // replaces the stored one only if that has no typical value, so NA at -5 gives way to a number
    // at -5.
    if (!low.set) {
      low = here;
      high = here;
    } else if (row->x < low.voltage || (row->x == low.voltage && low.typState != kValueGiven)) {
      low = here;
    } else if (row->x > high.voltage || (row->x == high.voltage && high.typState != kValueGiven)) {
      high = here;
    }
  }
  // Equality makes the message appear once, not again at 102 and beyond.
  if (count == 101) IBIS_ErrorAtLine("More Than 100 Voltage Points Provided For %s", name);
}

void CRV_Check(const char* ownerName, int ownerType, int kind, IbisTable* table, const char* name,
               const char* ownerKind) {
  if (!table) return;
  RNGP* first = table->first;
  RNGP* last = table->last;
  int rows = 0;
  for (RNGP* r = first; r && rows < 2; r = r->next) ++rows;
  const unsigned long start = g_curve.startLine;
  if (rows < 2) {
    IBIS_Error("Require at least 2 Voltage Points for %s Beginning at Line %d", name, static_cast<int>(start));
  } else {
    // Minimum and maximum may be NA throughout. Once a column holds one number, its first and last
    // rows may not be NA; the typical column has no such exception.
    bool anyMin = false, anyMax = false;
    for (RNGP* r = first; r; r = r->next) {
      anyMin |= r->minState == kValueGiven;
      anyMax |= r->maxState == kValueGiven;
    }
    const char* format = "%s %s Value Cannot Be 'NA' for %s Beginning at Line %d";
    const int line = static_cast<int>(start);
    if (first->typState == kValueNA) IBIS_Error(format, "First", "Typical", name, line);
    if (first->minState == kValueNA && anyMin) IBIS_Error(format, "First", "Minimum", name, line);
    if (first->maxState == kValueNA && anyMax) IBIS_Error(format, "First", "Maximum", name, line);
    if (last->typState == kValueNA) IBIS_Error(format, "Last", "Typical", name, line);
    if (last->minState == kValueNA && anyMin) IBIS_Error(format, "Last", "Minimum", name, line);
    if (last->maxState == kValueNA && anyMax) IBIS_Error(format, "Last", "Maximum", name, line);
  }
  const Extreme& low = g_curve.lowest;
  const Extreme& high = g_curve.highest;
  // Compares just the two end points: with a rising curve expected, 0.1 at the lowest voltage and
  // 0.05 at the highest is decreasing. Equal currents draw nothing.
  if (ownerType >= kModelInput && low.set && low.typState == kValueGiven && high.typState == kValueGiven) {
    const int expected = ExpectedDirection(ownerType, kind);
    const bool error = kind == kCurveSeriesMosfet;
    if (expected == 1 && low.typ > high.typ) {
      if (error) IBIS_Error("%s %s: %s has Decreasing Current", ownerKind, ownerName, name);
      else IBIS_Warning("%s %s: %s has Decreasing Current", ownerKind, ownerName, name);
    } else if (expected == -1 && low.typ < high.typ) {
      if (error) IBIS_Error("%s %s: %s has Increasing Current", ownerKind, ownerName, name);
      else IBIS_Warning("%s %s: %s has Increasing Current", ownerKind, ownerName, name);
    }
  }
  if ((kind == kCurveGndClamp || kind == kCurvePowerClamp) && first) {
    for (int column = 0; column < 3; ++column) {
      auto cell = [column](const RNGP& r, double& v) {
        const int state = column == 0 ? r.typState : column == 1 ? r.minState : r.maxState;
        v = column == 0 ? r.typ : column == 1 ? r.min : r.max;
        return state == kValueGiven;
      };
      double v = 0.0;
      // A column whose first or last cell has no number is left out of the zero test.
      if (!cell(*first, v) || !cell(*last, v)) continue;
      bool nearZero = false, any = false;
      double smallest = 0.0, largest = 0.0;
      for (RNGP* r = first; r; r = r->next) {
        if (!cell(*r, v)) continue;
        if (std::fabs(v) <= 1e-6) nearZero = true;
        if (!any || v < smallest) smallest = v;
        if (!any || v > largest) largest = v;
        any = true;
      }
      if (nearZero) continue;
      // A change of sign counts as passing zero, so -0.02 to 0.01 is accepted, while -0.02 to
      // -0.001 draws the warning.
      if ((smallest < 0 && largest < 0) || (smallest > 0 && largest > 0))
        IBIS_Warning("%s %s: %s : %s value never becomes zero", ownerKind, ownerName, name, kColumnNames[column + 1]);
    }
  }
}

}  // namespace qv::ibis
