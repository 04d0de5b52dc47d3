/*
 * Walks lists of expressions to renew the random values held in their tokens and to hand the
 * solver the times at which time functions change. The interval list is built first and then
 * passed to each update, which writes through the token pointers it holds. Those pointers aim into
 * the expressions' token vectors, so the vectors must not be resized while the list is in use.
 */
#include "expr/random_breakpoints.h"

#include <cmath>

#include "expr/expr_math.h"

namespace qv {

namespace {

// The constant value of the operand token before a one-argument function, if any.
bool ConstantArgument(const CompiledExpression& e, std::size_t functionIndex, double* value) {
  if (functionIndex == 0) return false;
  // Only the token directly before the function is examined, so an argument that ends in an
  // operator does not count as constant. A pointer operand gives the value it holds at this
  // moment.
  const ExpressionToken& t = e.tokens[functionIndex - 1];
  switch (t.opcode) {
    case kOpNumber: *value = t.cell[0]; return true;
    case kOpDoublePtr: *value = *static_cast<const double*>(t.pointer); return true;
    case kOpIntPtr: *value = *static_cast<const std::int32_t*>(t.pointer); return true;
    default: return false;
  }
}

}  // namespace

void RefreshRandomValues(const std::vector<CompiledExpression*>& expressions, int opcode) {
  std::uint32_t bit = opcode == 89 ? 0x8 : 0x4;
  for (CompiledExpression* e : expressions) {
    if (!e || !(e->usage2 & bit)) continue;
    for (ExpressionToken& t : e->tokens) {
      if (t.opcode == opcode) t.cell[0] = ExprNextRandom();
    }
  }
}

std::vector<RandomIntervalEntry> BuildRandomIntervalList(
    const std::vector<CompiledExpression*>& expressions, bool transient, double tmin, double tmax,
    ScheduleEventFunction schedule) {
  std::vector<RandomIntervalEntry> list;
  for (CompiledExpression* e : expressions) {
    if (!e) continue;
    for (std::size_t i = 0; i < e->tokens.size(); ++i) {
      if (e->tokens[i].opcode != 171) continue;
      double x = 0;
      // A non-constant argument is listed with interval 0, which both the scheduling below and the
      // later updates skip.
      if (!ConstantArgument(*e, i, &x)) x = 0;
      list.push_back({&e->tokens[i], x});
    }
  }
  if (transient && schedule) {
    for (const RandomIntervalEntry& entry : list) {
      if (entry.interval <= 0) continue;
      for (long k = 0;; ++k) {
        double time = tmin + k * entry.interval;
        // The time is offered before it is compared with tmax. With tmin 0, tmax 1 and interval
        // 0.4 the calls are 0, 0.4, 0.8 and 1.2.
        if (!schedule(time)) return list;
        if (time > tmax) break;
      }
    }
  }
  return list;
}

void UpdateRandomIntervals(std::vector<RandomIntervalEntry>& list, double time, double tolerance) {
  for (RandomIntervalEntry& entry : list) {
    if (entry.interval <= 0) continue;
    double rest = std::fmod(time, entry.interval);
    // Rounding can leave the remainder just below the interval instead of near 0, so both ends are
    // tested: fmod(0.3, 0.1) gives almost 0.1.
    if (rest < tolerance || entry.interval - rest < tolerance) entry.token->cell[0] = ExprNextRandom();
  }
}

void ScheduleTimeFunctionBreakpoints(const std::vector<CompiledExpression*>& expressions,
                                     ScheduleEventFunction schedule) {
  if (!schedule) return;
  for (CompiledExpression* e : expressions) {
    if (!e) continue;
    for (std::size_t i = 0; i < e->tokens.size(); ++i) {
      int op = e->tokens[i].opcode;
      if (op != 150 && op != 151) continue;
      double x = 0;
      if (!ConstantArgument(*e, i, &x)) continue;
      if (op == 150) {
        if (!schedule(x)) return;
      } else {
        // For x = 1000, w is 1e-3 and r is 1e-7, giving breakpoints at 1e-7, 0.0010001 and
        // 0.0010002. Zero takes a fixed width to avoid the division.
        double w = x == 0 ? 1e-9 : 1 / x;
        double r = w * 1e-4;
        for (double t : {r, r + w, 2 * r + w}) {
          if (!schedule(t)) return;
        }
      }
    }
  }
}

}  // namespace qv
