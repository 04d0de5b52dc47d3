/*
 * Walks, interpolates, mirrors and adds the point tables of a buffer model, and picks the value a
 * range gives for one corner. A row takes part for a corner when its voltage and that corner's
 * value are both given; other rows are stepped over, not treated as zero. The addition rests on
 * the rest: it finds which way each table runs, turns falling ones round, merges their voltages
 * and interpolates both tables at each merged voltage. Interpolation keeps its place in a cursor
 * that moves forward, so a series of requests must follow the table's direction.
 */
#include "translate/ibis/ibis_table_math.h"

#include <cmath>

#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_model.h"

namespace qv::ibis {
namespace {

bool Usable(const RNGP* p, int corner) { return p->xState == kValueGiven && CornerState(*p, corner) == kValueGiven; }

RNGP* NextUsable(RNGP* p, int corner) {
  while (p && !Usable(p, corner)) p = p->next;
  return p;
}

// R's value for the corner when given, else its typ when given; the value is left as it
// is otherwise.
void TakeCornerValue(const RNG* r, int corner, double& value) {
  if (!r) return;
  double v = 0.0;
  if (GetRangeCornerValue(r, corner, v) || GetRangeCornerValue(r, kCornerTyp, v)) value = v;
}

// Hangs the row on the end of the table and overwrites both of its links, so a row copied together
// with its old neighbours' pointers may be passed in.
void Append(IbisTable& table, RNGP* row) {
  row->next = nullptr;
  row->prev = table.last;
  if (table.last) table.last->next = row;
  else table.first = row;
  table.last = row;
  ++table.count;
}

}  // namespace

double CornerY(const RNGP& p, int corner) {
  return corner == kCornerMin ? p.min : corner == kCornerMax ? p.max : p.typ;
}

int CornerState(const RNGP& p, int corner) {
  return corner == kCornerMin ? p.minState : corner == kCornerMax ? p.maxState : p.typState;
}

const char* IbisCornerName(int corner) {
  switch (corner) {
    case kCornerTyp: return "TYP";
    case kCornerMin: return "MIN";
    case kCornerMax: return "MAX";
    default: return "UNK";
  }
}

// On a 0 return out is left untouched, so a caller can preset a default and ignore the result.
int GetRangeCornerValue(const RNG* range, int corner, double& out) {
  if (!range) return 0;
  const int state = corner == kCornerMin ? range->minState : corner == kCornerMax ? range->maxState : range->typState;
  if (state != kValueGiven) return 0;
  out = corner == kCornerMin ? range->min : corner == kCornerMax ? range->max : range->typ;
  return 1;
}

// Later calls overwrite earlier ones, so a reference beats the voltage range. A reference that
// gives just typ does so too: for the min corner, a range min of 3.0 and a pullup reference typ of
// 3.3 yield vcc 3.3.
void GetCornerSupplyVoltages(const MDL& m, int corner, double& pcc, double& vcc, double& gcc, double& vee) {
  pcc = vcc = gcc = vee = 0.0;
  TakeCornerValue(m.voltageRange.get(), corner, pcc);
  TakeCornerValue(m.powerClampReference.get(), corner, pcc);
  TakeCornerValue(m.voltageRange.get(), corner, vcc);
  TakeCornerValue(m.pullupReference.get(), corner, vcc);
  TakeCornerValue(m.gndClampReference.get(), corner, gcc);
  // For ECL types vee starts from the voltage range, not from 0, until a pulldown reference
  // replaces it.
  if (IsEclType(m.modelType)) TakeCornerValue(m.voltageRange.get(), corner, vee);
  TakeCornerValue(m.pulldownReference.get(), corner, vee);
}

RNGP* FirstGivenPoint(RNGP* point, double& x) {
  while (point && point->xState != kValueGiven) point = point->next;
  if (point) x = point->x;
  return point;
}

RNGP* FirstCornerPoint(RNGP* point, int corner, double& x, double& y) {
  point = NextUsable(point, corner);
  if (point) {
    x = point->x;
    y = CornerY(*point, corner);
  }
  return point;
}

RNGP* NextCornerPoint(RNGP* point, int corner, double& x, double& y) {
  return point ? FirstCornerPoint(point->next, corner, x, y) : nullptr;
}

// Runs to the physical end through next and then back through prev, so both link directions must
// be intact.
RNGP* LastCornerPoint(RNGP* point, int corner, double& x, double& y) {
  if (!point) return nullptr;
  while (point->next) point = point->next;
  while (point && !Usable(point, corner)) point = point->prev;
  if (point) {
    x = point->x;
    y = CornerY(*point, corner);
  }
  return point;
}

int HasFewerThanTwoPoints(RNGP* first, int corner) {
  RNGP* p = NextUsable(first, corner);
  if (!p) return 1;
  return NextUsable(p->next, corner) ? 0 : 1;
}

// The first two given voltages that differ decide: 1 for rising, -1 for falling. Corner values are
// not looked at. Voltages 0, 0, 1 give 1; a single row or equal voltages give 0, which callers
// take as unusable for interpolation.
int IbisTableDirection(RNGP* first) {
  double x0 = 0.0;
  RNGP* p = FirstGivenPoint(first, x0);
  while (p) {
    double x1 = 0.0;
    RNGP* q = FirstGivenPoint(p->next, x1);
    if (!q) return 0;
    if (x1 != x0) return x1 > x0 ? 1 : -1;
    p = q;
  }
  return 0;
}

// Swaps the two links of each row. It must start at the true first row, whose null prev becomes
// the new end of the chain.
RNGP* ReverseIbisPoints(RNGP* first) {
  RNGP* newFirst = first;
  for (RNGP* p = first; p;) {
    RNGP* next = p->next;
    p->next = p->prev;
    p->prev = next;
    newFirst = p;
    p = next;
  }
  return newFirst;
}

void ReverseIbisTable(IbisTable& table) {
  RNGP* oldFirst = table.first;
  table.first = ReverseIbisPoints(table.first);
  table.last = oldFirst;
}

void OffsetIbisTable(RNGP* first, double dx) {
  for (RNGP* p = first; p; p = p->next)
    if (p->xState != kValueAbsent) p->x += dx;
}

// The rows keep their order, so the table's direction flips: -1, 0, 2 becomes 1, 0, -2.
void NegateIbisTable(RNGP* first) {
  for (RNGP* p = first; p; p = p->next)
    if (p->xState != kValueAbsent) p->x = -p->x;
}

// Finds the two usable rows around x and draws a line through them. With rows (0,0), (1,10),
// (2,30), x = 1.5 gives 10 + 0.5 * 20 = 20. Outside the table the end segment is extended, so x =
// 3 gives 50. The cursor is moved on for the next call, whose x must not lie behind this one in
// the given direction.
int InterpolateIbisPoints(RNGP*& cursor, int direction, double x, int corner, double& y) {
  if (!cursor || direction == 0) return 0;
  RNGP* p = NextUsable(cursor, corner);
  if (!p) {
    cursor = nullptr;
    return 0;
  }
  RNGP* previous = nullptr;
  RNGP* next = NextUsable(p->next, corner);
  while (next && !(direction == 1 ? next->x >= x : next->x <= x)) {
    previous = p;
    p = next;
    next = NextUsable(p->next, corner);
  }
  double x1, y1, x2, y2;
  if (next && next->x != p->x) {
    x1 = p->x, y1 = CornerY(*p, corner), x2 = next->x, y2 = CornerY(*next, corner);
  } else {
    const RNGP* from = previous ? previous : p;
    x1 = from->x, y1 = CornerY(*from, corner), x2 = p->x, y2 = CornerY(*p, corner);
    // Avoids dividing by zero. With one usable row both ends are that row, so y1 equals y2 and the
    // result is its value at whatever x.
    if (x1 == x2) x1 += direction == 1 ? 1e-5 : -1e-5;
  }
  y = y1 + (x - x1) * (y2 - y1) / (x2 - x1);
  // Stays one row back, so that a later request past the end still has two rows from which to take
  // a slope.
  cursor = previous ? previous : p;
  return 1;
}

int InterpolateIbisTable(IbisTable* table, int corner, double x, double& y) {
  if (!table) return 0;
  const int direction = IbisTableDirection(table->first);
  if (!direction) return 0;
  RNGP* cursor = table->first;
  return InterpolateIbisPoints(cursor, direction, x, corner, y);
}

// A table that yields no value counts as 0 in the sum; when neither does, the corner's state stays
// as it was. One direction serves both cursors, so both tables must run the same way.
void AddInterpolatedPoint(RNGP*& cursorA, RNGP*& cursorB, int direction, double x, int corner, RNGP& point) {
  double ya = 0.0, yb = 0.0;
  const int haveA = InterpolateIbisPoints(cursorA, direction, x, corner, ya);
  const int haveB = InterpolateIbisPoints(cursorB, direction, x, corner, yb);
  if (!haveA && !haveB) return;
  const double sum = (haveA ? ya : 0.0) + (haveB ? yb : 0.0);
  if (corner == kCornerMin) point.min = sum, point.minState = kValueGiven;
  else if (corner == kCornerMax) point.max = sum, point.maxState = kValueGiven;
  else point.typ = sum, point.typState = kValueGiven;
}

// Falling inputs are reversed in place while the sum is built and turned back before returning, so
// the inputs must not be in use elsewhere meanwhile. A table with no direction adds no voltages of
// its own, but a single row still adds its constant value at the other table's voltages.
std::unique_ptr<IbisTable> AddIbisTables(IbisTable* a, IbisTable* b, int corners) {
  auto result = std::make_unique<IbisTable>();
  IbisTable* inputs[2] = {a, b};
  int directions[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    if (!inputs[i]) continue;
    directions[i] = IbisTableDirection(inputs[i]->first);
    if (directions[i] == -1) ReverseIbisTable(*inputs[i]);
  }
  double xa = 0.0, xb = 0.0;
  RNGP* pa = a && directions[0] ? FirstGivenPoint(a->first, xa) : nullptr;
  RNGP* pb = b && directions[1] ? FirstGivenPoint(b->first, xb) : nullptr;
  static const int kOrder[3] = {kCornerMin, kCornerTyp, kCornerMax};
  RNGP* cursors[2][3];
  auto restart = [&] {
    for (int c = 0; c < 3; ++c) {
      cursors[0][c] = a ? a->first : nullptr;
      cursors[1][c] = b ? b->first : nullptr;
    }
  };
  restart();
  bool havePrevious = false;
  double previous = 0.0;
  while (pa || pb) {
    double x = 0.0;
    // Voltages closer than 1e-5 become one row at a's voltage: 1.0 and 1.000005 give a single row
    // at 1.0.
    if (pa && pb && std::fabs(xa - xb) < 1e-5) {
      x = xa;
      pa = FirstGivenPoint(pa->next, xa);
      pb = FirstGivenPoint(pb->next, xb);
    } else if (pa && (!pb || xa < xb)) {
      x = xa;
      pa = FirstGivenPoint(pa->next, xa);
    } else {
      x = xb;
      pb = FirstGivenPoint(pb->next, xb);
    }
    // A table that doubles back would ask for a voltage the cursors have already passed, so they
    // start again from the first rows.
    if (havePrevious && x < previous) restart();
    RNGP* point = new RNGP();
    point->x = x;
    point->xState = kValueGiven;
    for (int c = 0; c < 3; ++c)
      if (corners & kOrder[c]) AddInterpolatedPoint(cursors[0][c], cursors[1][c], 1, x, kOrder[c], *point);
    Append(*result, point);
    previous = x;
    havePrevious = true;
  }
  for (int i = 0; i < 2; ++i)
    if (inputs[i] && directions[i] == -1) ReverseIbisTable(*inputs[i]);
  return result;
}

// Built on first use and shared by later calls, so callers must neither free nor change it. Two
// rows at different voltages are needed because a single row has no direction and could not be
// interpolated.
IbisTable* ZeroIbisTable() {
  static IbisTable* zero = [] {
    auto* table = new IbisTable();
    for (double x : {0.0, 1.0}) {
      RNGP* p = new RNGP();
      p->x = x;
      p->xState = kValueGiven;
      p->typState = p->minState = p->maxState = kValueGiven;
      Append(*table, p);
    }
    return table;
  }();
  return zero;
}

// A null table gives an empty table, not null. Append relinks and counts the copied rows, so the
// copy does not point into the source.
std::unique_ptr<IbisTable> CopyIbisTable(const IbisTable* table) {
  auto copy = std::make_unique<IbisTable>();
  if (!table) return copy;
  for (const RNGP* p = table->first; p; p = p->next) {
    RNGP* row = new RNGP(*p);
    Append(*copy, row);
  }
  return copy;
}

}  // namespace qv::ibis
