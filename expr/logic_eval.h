#pragma once
// The digital simulator's two small stack machines over logic items: logic equations
// (levels) and pin-delay timing expressions (a delay triple chosen by CASE conditions
// over transitions and recent changes). Fixed stacks on the call stack, no allocation;
// both check their stack bounds and report a malformed item list instead of overrunning.
#include <cstdint>

#include "core/message_id.h"
#include "expr/logic_items.h"

namespace qv {

// Levels: 0 "0", 1 "R", 2 "F", 3 "1", 4 "X", 5 "Z", 6 "?".
inline constexpr int kLevelUnknown = 4;
inline constexpr int kLogicStackSize = 1040;
inline constexpr int kTimingStackSize = 1050;

// The level left on top; "X" (4) for a list that pushes nothing or would leave its stack.
int EvaluateLogicExpression(const std::int16_t* nodeStates, int nodeCount,
                            const LogicItem* items, int count);

// Per node: the last change and the present one (kinds: 1 rising, 2 falling, 4 to "X").
struct NodeChange {
  double lastChangeTime = 0;
  int lastChangeKind = 0;
  double now = 0;
  int presentKind = 0;
};

struct TimingExpression {
  int primitiveKind = 0;  // 7: strength-less states count as "Z"
  int count = 0;
  const LogicItem* items = nullptr;
  const std::int16_t* nodeStates = nullptr;  // states of the current instance's nodes
  int nodeCount = 0;
  const NodeChange* changes = nullptr;
};

// Returns 0, or 15055 for an unknown opcode or a malformed list (stack bounds).
MessageId EvaluateTimingExpression(const TimingExpression& expression, int newState,
                                   int oldState, int* delay, char* level);

}  // namespace qv
