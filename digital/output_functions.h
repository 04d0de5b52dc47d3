#pragma once
// The output functions of the combinational primitives: gates, tri-state gates, AND-OR
// and OR-AND gates, pull-ups, the delay line, programmable-array rows, LOGICEXP, PINDLY
// and CONSTRAINT. Flip-flops and latches have their own (flip_flops.h).
#include "core/message_id.h"

namespace qv {

struct OutputResult {
  int value = 0;         // a node state (level and strength)
  int node = 0;          // PINDLY: the node of the output
  bool noChange = false; // nothing changes
  MessageId error = 0;   // reported by the function
};

// The new state of output k (0 on the first call for a primitive in one pass; outputs are
// visited from the last to the first). low and high start as the primitive's nominal
// strengths and may be changed; the result carries the high strength unless its final
// level is '0'.
OutputResult PrimitiveOutput(int p, int type, int modelType, int k, int outputCount, int tick, int changedNode,
                             int& low, int& high);

// The PINDLY output functions, LOGICEXP evaluation and CONSTRAINT checks
// (statement_primitives.cpp).
int LogicExpressionOutput(int p, int k);
OutputResult PinDelayOutput(int p, int k, int tick, int changedNode, int& low, int& high);
void ConstraintOutput(int p, int tick, int changedNode);

}  // namespace qv
