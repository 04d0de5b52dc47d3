#pragma once
// Compact item arrays that the digital simulator runs instead of token lists, and the
// conversion of delays in seconds (single values and min/typ/max triples) into ticks.
#include <cstdint>
#include <vector>

#include "core/message_id.h"
#include "expr/compiled_expression.h"

namespace qv {

struct LogicItem {
  std::int32_t op = 0;
  std::int32_t intOperand = 0;   // a level, an index or a tick count
  double realOperand = 0;        // a number or a delay in seconds
};

inline constexpr int kLogicItemNumber = 130;
inline constexpr int kLogicModeKeepReal = 128;

// One item per token of the expression; numbers become op 130 (truncated into
// intOperand unless the mode is 128). 15002 when memory runs out.
MessageId BuildLogicItems(std::vector<LogicItem>& items, const CompiledExpression& expression,
                          int mode);

// The longest time in ticks: a run spans 1e9 ticks, so a longer delay or limit ends
// beyond any run the same, and a tick plus two such times stays within 32 bits.
inline constexpr int kLongestTicks = 1000000001;
// Whole ticks in a positive quotient of seconds over the tick: its integer part, or the
// next whole number when the quotient falls short of it by no more than rounding in the
// division and in the decimal times (a relative kTickRoundingTolerance).
inline constexpr double kTickRoundingTolerance = 1e-12;
double WholeTicks(double ticks);
// Seconds over the tick in whole ticks: 0 for a negative or undefined time, at most
// kLongestTicks.
int TicksOf(double seconds, double tick);

struct TickTriple {
  int min = 0, typ = 0, max = 0;
};

// Timing-model triples: a value below 0 is missing and is completed from the others
// with the scale factors DIGMNTYSCALE and DIGTYMXSCALE; then divided by the tick.
TickTriple CompleteMinTypMax(double min, double typ, double max, double tick);

// Op 8 items start triples resolved by CompleteMinTypMax; op 130 items become ticks.
void ResolveDelayItems(std::vector<LogicItem>& items, double tick);

}  // namespace qv
