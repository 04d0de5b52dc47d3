#pragma once
// The expression evaluator: one walk of a compiled postfix list over a global stack of
// complex values. Allocates nothing per walk; single-token expressions take a fast path.
#include <array>
#include <cstdint>
#include <vector>

#include "core/message_id.h"
#include "expr/compiled_expression.h"

namespace qv {

struct ExpressionValue {
  std::int32_t kind = 0;  // 0 analog, 1 digital state (level bits 0-2, strength 0x1F8)
  double re = 0;
  double im = 0;
  void* ref = nullptr;    // operands that carry a reference: a pointer ...
  std::int32_t index = 0; // ... or an index
};

inline constexpr int kValueStackSize = 1050;

struct EvaluatorState {
  ExpressionValue g_valueStack[kValueStackSize];
  std::int32_t g_valueStackTop = 0;
  std::int32_t g_evaluatorDepth = 0;
};
EvaluatorState& Evaluator();

// Per-point values of a whole-waveform expression's operands (one per plot panel).
struct WaveformColumns {
  using Block = std::array<std::array<double, 2>, 64>;
  std::int32_t resultCount = 0;
  std::int32_t stopOpcode = 0;
  std::int32_t tokenCount = 0;
  std::int32_t replay = 0;
  std::int32_t replayPointIndex = 0;
  std::vector<std::vector<Block*>> columns;
  std::int32_t columnCount = 0;
  std::int32_t recordPointIndex = 0;
  std::int32_t blocksAllocated = 0;

  WaveformColumns() = default;
  WaveformColumns(const WaveformColumns&) = delete;
  WaveformColumns& operator=(const WaveformColumns&) = delete;
  ~WaveformColumns() { FreeBlocks(); }
  void FreeBlocks();
  std::array<double, 2>& At(int column, int point) {
    return (*columns[column][point / 64])[point % 64];
  }
};

MessageId EnsureWaveformBlocks(WaveformColumns& waveform);

// Evaluates an expression into result (real, imaginary; may be null). Returns 0 or the
// walk's error (15060/15061 with a stored text, 1 for an opcode without a case, ...).
MessageId EvaluateExpression(CompiledExpression& expression, double* result,
                             WaveformColumns* waveform = nullptr);

// The value of an expression that is one operand read through a pointer (a variable such
// as T, a node's voltage, a digital node's state), read in place, as EvaluateExpression
// gives it on its single-token path (which also clears the pending math error: the
// caller does that); false for any other expression. Plots read their X and Y at every
// accepted point, and most are such operands.
inline bool ReadPointerOperand(const CompiledExpression& expression, bool wholeWaveform, double& re, double& im) {
  if (expression.tokens.size() != 1 || !expression.commonParts.empty() || wholeWaveform) return false;
  const ExpressionToken& t = expression.tokens[0];
  switch (t.opcode) {
    case kOpDoublePtr: re = *static_cast<const double*>(t.pointer); break;
    case kOpIntPtr: re = *static_cast<const std::int32_t*>(t.pointer); break;
    case kOpDigitalStatePtr: re = *static_cast<const std::int16_t*>(t.pointer); break;
    default: return false;
  }
  im = 0;
  return true;
}

// Operator and function semantics of one non-leaf token (operators.cpp). `base` is the
// walk's base slot. Returns false when no case handles the opcode.
bool ApplyOperator(CompiledExpression& expression, ExpressionToken& token, int base,
                   bool logicVoltage, bool topComplex, bool operandsComplex);

// Running functions (running_functions.cpp); false when the opcode is not one of them.
bool ApplyRunningFunction(CompiledExpression& expression, ExpressionToken& token, int base);

void InitLegendreTable();

}  // namespace qv
