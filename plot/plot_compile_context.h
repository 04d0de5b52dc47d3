#pragma once
// Compile context of a plot expression (a panel's X or Y text, or a curve a function
// looks up): plot context bit and the operand classes plots accept.
#include <cstdint>
#include <string_view>

#include "expr/compiled_expression.h"

namespace qv {

inline constexpr std::uint32_t kPlotContext = 0x10;
// Where performance functions may stand (they measure a plotted curve over a whole run).
inline constexpr std::uint32_t kPerformanceContext = 0x20;
inline constexpr std::uint32_t kPlotAcceptedClasses = 0x7C840;

// For an analysis of `kind` (its context bit), or of none when kind is negative.
inline void InitPlotCompileContext(CompileContext& context, std::string_view text, CompiledExpression* target,
                                   int kind) {
  InitCompileContext(context, text, target, (kind >= 0 ? 1u << kind : 0u) | kPlotContext, kPlotAcceptedClasses);
}

}  // namespace qv
