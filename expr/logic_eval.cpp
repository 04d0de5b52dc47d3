/*
 * Runs two small stack machines over LogicItem lists. The logic one combines levels through lookup
 * tables and returns the level left on top. The timing one first reduces the old and new states to
 * a transition, then evaluates conditions on it and on recent node changes until an item selects a
 * delay triple. Both test the stack before each push or pop, but the first answers a bad list with
 * level X and the second with an error code.
 */
#include "expr/logic_eval.h"

#include <cstdint>

#include "expr/logic_tables.h"

namespace qv {

namespace {

// Indexed by level; the eighth character is there because masking with 7 can also yield index 7.
constexpr char kLevelChars[] = "0RF1XZ??";

// A level in transition counts as the one it is heading for: R (1) becomes 1 (3) and F (2) becomes
// 0.
int FinalLevel(int level) { return level == 1 ? 3 : level == 2 ? 0 : level; }

}  // namespace

int EvaluateLogicExpression(const std::int16_t* nodeStates, int nodeCount,
                            const LogicItem* items, int count) {
  std::uint8_t stack[kLogicStackSize];
  int top = 0;
  for (int i = 0; i < count; ++i) {
    const LogicItem& item = items[i];
    switch (item.op) {
      case 1:
      case 130:
        if (top >= kLogicStackSize) return kLevelUnknown;
        stack[top++] = static_cast<std::uint8_t>(item.intOperand & 7);
        break;
      case 132:
      case 133: {
        if (top >= kLogicStackSize) return kLevelUnknown;
        int n = item.intOperand;
        // A missing state array or an index out of range reads as X rather than failing the whole
        // expression.
        int level = (nodeStates && n >= 0 && n < nodeCount) ? (nodeStates[n] & 7) : kLevelUnknown;
        stack[top++] = static_cast<std::uint8_t>(level);
        break;
      }
      case 104:
        if (top < 1) return kLevelUnknown;
        stack[top - 1] = kLogicNot[stack[top - 1] & 7];
        break;
      case 105:
      case 106:
      case 107: {
        if (top < 2) return kLevelUnknown;
        int l = stack[top - 2] & 7, r = stack[top - 1] & 7;
        // The left operand lies below the right one; the result overwrites the left slot before
        // the stack shrinks by one.
        stack[top - 2] = item.op == 105 ? kLogicAnd[l][r] : item.op == 106 ? kLogicXor[l][r] : kLogicOr[l][r];
        --top;
        break;
      }
      // Other ops are passed over with the stack untouched, whereas the timing evaluator rejects
      // them.
      default:
        break;
    }
  }
  return top > 0 ? stack[top - 1] : kLevelUnknown;
}

MessageId EvaluateTimingExpression(const TimingExpression& e, int newState, int oldState,
                                   int* delay, char* level) {
  // An empty list succeeds with level 1 and leaves delay unwritten, so the caller's values stay in
  // place.
  if (e.count == 0) {
    if (level) *level = '1';
    return kMsgOk;
  }
  auto reduce = [&](int state) {
    int l = (e.primitiveKind == 7 && !(state & 0x1F8)) ? 5 : (state & 7);
    return FinalLevel(l);
  };
  int now = reduce(newState), old = reduce(oldState);
  // An X on one side is taken as the opposite of a known 0 or 1 on the other, so X to 1 is handled
  // as 0 to 1 and satisfies op 274. The change from X to Z stays as it is.
  if (old == 4 && (now == 0 || now == 3)) old = 3 - now;
  else if (now == 4 && (old == 0 || old == 3)) now = 3 - old;

  std::int32_t values[kTimingStackSize];
  // Runs parallel to values and remembers which node a value was read from, or -1 for none; ops
  // 513 to 515 need the node itself, not its state.
  std::int32_t nodes[kTimingStackSize];
  int top = 0;
  auto push = [&](std::int32_t v, std::int32_t node) {
    if (top >= kTimingStackSize) return false;
    values[top] = v;
    nodes[top++] = node;
    return true;
  };
  // A positive t asks whether the last change is less than t old: for a change at 100 and t = 50,
  // a present time of 149 counts and 150 does not. Otherwise the present change is tested. Kind 0
  // accepts either direction, and changes to X never count.
  auto changed = [&](int node, int t, int kind) {
    if (!e.changes || node < 0 || node >= e.nodeCount) return 0;
    const NodeChange& c = e.changes[node];
    if (t > 0) {
      bool recent = c.now - c.lastChangeTime < t;
      return (recent && c.lastChangeKind != 4 && (kind == 0 || c.lastChangeKind == kind)) ? 1 : 0;
    }
    return (c.presentKind != 4 && (kind == 0 || c.presentKind == kind)) ? 1 : 0;
  };
  for (int i = 0; i < e.count; ++i) {
    const LogicItem& item = e.items[i];
    int op = item.op;
    bool ok = true;
    switch (op) {
      case 1:
      // Op 8 pushes intOperand, which BuildLogicItems leaves at its default; ResolveDelayItems
      // must have filled in the ticks beforehand.
      case 8:
      case 130:
        ok = push(item.intOperand, -1);
        break;
      case 132:
      case 133: {
        int n = item.intOperand;
        int state = (e.nodeStates && n >= 0 && n < e.nodeCount) ? e.nodeStates[n] : 4;
        ok = push(state, n);
        break;
      }
      case 97:
      case 98:
        if (top < 2) return kMsgAlreadyReported;
        // Op 98 yields 1 when the two values are equal, op 97 when they differ.
        values[top - 2] = ((values[top - 2] == values[top - 1]) == (op == 98)) ? 1 : 0;
        nodes[top - 2] = -1;
        --top;
        break;
      case 104:
        if (top < 1) return kMsgAlreadyReported;
        values[top - 1] = ~values[top - 1];
        break;
      case 105:
      case 106:
      case 107:
        if (top < 2) return kMsgAlreadyReported;
        values[top - 2] = op == 105 ? (values[top - 2] & values[top - 1])
                        : op == 106 ? (values[top - 2] ^ values[top - 1])
                                    : (values[top - 2] | values[top - 1]);
        --top;
        break;
      case 108:
        if (top < 1) return kMsgAlreadyReported;
        values[top - 1] = kLogicNot[LogicLevelOfState(values[top - 1]) & 7];
        break;
      case 274: ok = push(old == 0 && now == 3, -1); break;
      case 276: ok = push(old == 0 && now == 5, -1); break;
      case 280: ok = push(old == 0, -1); break;
      case 289: ok = push(old == 3 && now == 0, -1); break;
      case 292: ok = push(old == 3 && now == 5, -1); break;
      case 296: ok = push(old == 3, -1); break;
      case 321: ok = push(old == 5 && now == 0, -1); break;
      case 322: ok = push(old == 5 && now == 3, -1); break;
      case 328: ok = push(old == 5, -1); break;
      case 385: ok = push(now == 0, -1); break;
      case 386: ok = push(now == 3, -1); break;
      case 388: ok = push(now == 5, -1); break;
      case 513:
      case 514:
      case 515: {
        if (top < 2) return kMsgAlreadyReported;
        int node = nodes[top - 2];
        int t = values[top - 1];
        values[top - 2] = changed(node, t, op == 513 ? 0 : op == 514 ? 1 : 2);
        nodes[top - 2] = -1;
        --top;
        break;
      }
      // The triple is copied out but not popped, so a following op 141 still finds it above its
      // condition.
      case 512:
        if (top < 3) return kMsgAlreadyReported;
        if (delay) {
          delay[0] = values[top - 3];
          delay[1] = values[top - 2];
          delay[2] = values[top - 1];
        }
        break;
      case 141:
        // IFTHEN(condition, triple): the condition lies below its three delay values.
        if (top < 4) return kMsgAlreadyReported;
        // The first condition that holds ends the walk: 1, 5, 7, 9 on the stack returns the delays
        // 5, 7, 9. With 0 in place of the 1, all four are dropped and the next case is tried. An
        // early return leaves level unwritten.
        if (values[top - 4] != 0) {
          if (delay) {
            delay[0] = values[top - 3];
            delay[1] = values[top - 2];
            delay[2] = values[top - 1];
          }
          return kMsgOk;
        }
        top -= 4;
        break;
      case 124:
        if (top < 3) return kMsgAlreadyReported;
        if (delay) {
          delay[0] = values[top - 3];
          delay[1] = values[top - 2];
          delay[2] = values[top - 1];
        }
        return kMsgOk;
      default:
        return kMsgAlreadyReported;
    }
    if (!ok) return kMsgAlreadyReported;
  }
  if (level) *level = top > 0 ? kLevelChars[LogicLevelOfState(values[top - 1] | 0x1F8) & 7] : 'X';
  return kMsgOk;
}

}  // namespace qv
