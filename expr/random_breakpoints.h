#pragma once
// Random values held in expression tokens (RND, RNDR, RNDC, RNDI), the breakpoints that
// time functions (STP, IMPULSE, RNDI) need from the solver, refreshed and scheduled
// over a list of the run's expressions.
#include <vector>

#include "expr/compiled_expression.h"

namespace qv {

// The solver's event scheduler: false when it refuses the time.
using ScheduleEventFunction = bool (*)(double time);

// Gives every token of the opcode (89 RND; 169 RNDR; 170 RNDC) a new random value in the
// expressions whose usage2 marks it (0x8 for RND, 0x4 for RNDR and RNDC).
void RefreshRandomValues(const std::vector<CompiledExpression*>& expressions, int opcode);

struct RandomIntervalEntry {
  ExpressionToken* token = nullptr;  // the RNDI token, whose cell holds its value
  double interval = 0;
};

// Collects the RNDI tokens; in a transient run schedules TMIN + k*x up to the first time
// beyond TMAX for each positive constant interval, stopping at the first refusal.
std::vector<RandomIntervalEntry> BuildRandomIntervalList(
    const std::vector<CompiledExpression*>& expressions, bool transient, double tmin, double tmax,
    ScheduleEventFunction schedule);

// A new value for every RNDI whose interval divides the time within the tolerance. The
// solver lands on whole ticks of its time resolution, so the transient run passes half a
// tick where that is more than 1e-14: a multiple that is no whole number of ticks is
// reached only to the nearest tick.
void UpdateRandomIntervals(std::vector<RandomIntervalEntry>& list, double time, double tolerance = 1e-14);

// Breakpoints of STP(x) at x and of IMPULSE(x) at r, r + w and 2r + w for constant x.
void ScheduleTimeFunctionBreakpoints(const std::vector<CompiledExpression*>& expressions,
                                     ScheduleEventFunction schedule);

}  // namespace qv
