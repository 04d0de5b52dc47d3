/*
 * Converts compiled expression tokens into the compact items the logic and timing evaluators run
 * on, and turns delay times into whole simulator ticks. BuildLogicItems comes first and keeps
 * delays as real numbers; ResolveDelayItems then completes each min, typ, max group and stores
 * tick counts in intOperand, where the evaluators read them.
 */
#include "expr/logic_items.h"

#include <cmath>
#include <new>

#include "expr/run_data.h"

namespace qv {

MessageId BuildLogicItems(std::vector<LogicItem>& items, const CompiledExpression& expression,
                          int mode) {
  try {
    // One item per token at the same index, so positions in the two lists correspond.
    items.assign(expression.tokens.size(), LogicItem{});
  } catch (const std::bad_alloc&) {
    items.clear();
    return kMsgOutOfMemory;
  }
  for (std::size_t i = 0; i < expression.tokens.size(); ++i) {
    const ExpressionToken& t = expression.tokens[i];
    LogicItem& item = items[i];
    switch (t.opcode) {
      case kOpDigitalLevel:
        item.op = 1;
        item.intOperand = t.index;
        break;
      case kOpNumber:
        item.op = kLogicItemNumber;
        if (mode == kLogicModeKeepReal) item.realOperand = t.cell[0];
        else item.intOperand = static_cast<std::int32_t>(t.cell[0]);
        break;
      case kOpDelayValue:
        item.op = 8;
        item.realOperand = t.cell[0];
        break;
      case kOpLocalIndex:
      case kOpLocalIndex2:
        item.op = t.opcode;
        item.intOperand = t.index;
        break;
      default:
        item.op = t.opcode;
        break;
    }
  }
  return kMsgOk;
}

double WholeTicks(double ticks) {
  const double below = std::floor(ticks);
  // A quotient a rounding short of the next whole number is that number: 1 ns over a tick
  // of 20 us x 1e-9 divides to 49999.99999999999, which is 50000 ticks, not 49999.
  return below + 1.0 - ticks <= std::fabs(ticks) * kTickRoundingTolerance ? below + 1.0 : below;
}

int TicksOf(double seconds, double tick) {
  // Written as negated comparisons so that NaN also gives 0, along with zero and negative input.
  if (!(seconds > 0.0) || !(tick > 0.0)) return 0;
  if (seconds >= tick * kLongestTicks) return kLongestTicks;  // compared before dividing: no overflow
  return static_cast<int>(WholeTicks(seconds / tick));
}

TickTriple CompleteMinTypMax(double min, double typ, double max, double tick) {
  const ExprOptionValues& o = RunData().options;
  // A negative time means not given. Min 2 and max 6 give typ 4; min 3 alone, with scales of 0.5
  // and 2, gives typ 3 / 0.5 = 6 and max 12.
  if (typ < 0) {
    if (min >= 0 && max >= 0) {
      typ = (min + max) / 2;
    } else if (min >= 0) {
      typ = min / o.digmntyscale;
      max = o.digtymxscale * typ;
    } else {
      typ = max / o.digtymxscale;
      min = o.digmntyscale * typ;
    }
  } else {
    if (min < 0) min = o.digmntyscale * typ;
    if (max < 0) max = o.digtymxscale * typ;
  }
  return {TicksOf(min, tick), TicksOf(typ, tick), TicksOf(max, tick)};
}

void ResolveDelayItems(std::vector<LogicItem>& items, double tick) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    LogicItem& item = items[i];
    // The group is recognised by its first item, and the index then skips the other two so that
    // they are not converted again as separate entries.
    if (item.op == 8 && i + 2 < items.size()) {
      TickTriple t = CompleteMinTypMax(item.realOperand, items[i + 1].realOperand,
                                       items[i + 2].realOperand, tick);
      item.intOperand = t.min;
      items[i + 1].intOperand = t.typ;
      items[i + 2].intOperand = t.max;
      i += 2;
    } else if (item.op == kLogicItemNumber) {
      const double v = item.realOperand;
      // TicksOf returns 0 for negative input, so the sign is taken off and put back: -2.5 with a
      // tick of 1 becomes -2.
      item.intOperand = v < 0 ? -TicksOf(-v, tick) : TicksOf(v, tick);
    }
  }
}

}  // namespace qv
