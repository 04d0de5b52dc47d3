#pragma once
// Symbolic derivatives: a compiled postfix list becomes a tree, the tree is
// differentiated by the chain rule with light simplification and either emitted again
// as a compiled expression or printed as infix text.
#include <cstddef>
#include <string>

#include "core/message_id.h"
#include "expr/compiled_expression.h"

namespace qv {

// Builds the derivative of `source` with respect to the variable whose value lives at
// `variable` into `target`. When some function of the source has no derivative rule the
// target stays empty, *differentiable becomes false and the function's text is stored in
// *culprit. An expression nested deeper than kMaxDerivativeDepth (a sum of many thousand
// terms is nested once per term) is not differentiated: the result is
// kMsgDerivativeTooDeep, and a caller that can differentiate numerically does so.
// Otherwise returns 0 or 15002.
inline constexpr int kMaxDerivativeDepth = 5000;
// The stack the derivative builder leaves free: it refuses to nest deeper when less is left.
inline constexpr std::size_t kDerivativeStackReserve = 256 * 1024;
inline constexpr MessageId kMsgDerivativeTooDeep = 10431;
MessageId DifferentiateToExpression(const CompiledExpression& source, CompiledExpression& target,
                                    const void* variable, bool* differentiable,
                                    std::string* culprit);

// The calculator's derivative: compiles `expression`, differentiates it with respect to
// `variable` (filled in with the first variable when empty) and prints the result, or
// the reason it cannot, into `result`. Returns 0 or the compile error.
MessageId Differentiate(const std::string& expression, std::string& variable, std::string& result);

}  // namespace qv
