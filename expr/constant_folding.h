#pragma once
// Passes that shorten a postfix list after it is built: constant folding (every
// compilation) and common-part extraction (long generated lists).
#include "core/message_id.h"
#include "expr/compiled_expression.h"

namespace qv {

// Computes every operation whose operands are all numbers; 0 or ReportMathError's code.
MessageId FoldConstants(CompiledExpression& expression);

// Moves repeated operand spans of lists of 50 tokens or more into common parts.
MessageId ExtractCommonParts(CompiledExpression& expression, int depth = 0);

}  // namespace qv
