/*
 * Runs a compiled postfix token list on one value stack shared by nested evaluations. Common parts
 * go first into their own result cells, then leaves push values and operators reduce them, with
 * errors passed through the global math error code. For expressions over a whole waveform the
 * record pass stores leaf values per point in columns of 64-point blocks. A replay pass then reads
 * stored points, stops at the first whole-waveform function and writes the stack back to the
 * columns.
 */
#include "expr/evaluator.h"

#include <cfenv>
#include <new>

#include "core/last_error.h"
#include "expr/math_errors.h"
#include "expr/plot_curves.h"
#include "expr/run_data.h"

namespace qv {

EvaluatorState& Evaluator() {
  static EvaluatorState state;
  return state;
}

void WaveformColumns::FreeBlocks() {
  for (std::vector<Block*>& column : columns) {
    for (Block*& block : column) {
      delete block;
      block = nullptr;
    }
    column.clear();
  }
  // Zero here makes the next EnsureWaveformBlocks allocate again instead of relying on the old
  // count.
  blocksAllocated = 0;
}

MessageId EnsureWaveformBlocks(WaveformColumns& waveform) {
  // Room is made one point ahead: at index 63 the result is 2 blocks, although point 63 itself is
  // still in block 0.
  int needed = (waveform.recordPointIndex + 1) / 64 + 1;
  if (needed <= waveform.blocksAllocated) return kMsgOk;
  waveform.blocksAllocated = needed;
  try {
    for (std::vector<WaveformColumns::Block*>& column : waveform.columns) {
      if (static_cast<int>(column.size()) < needed) column.resize(needed, nullptr);
      for (WaveformColumns::Block*& block : column) {
        // Only null entries are filled, so blocks that already hold recorded points survive
        // growth.
        if (!block) block = new WaveformColumns::Block{};
      }
    }
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  return kMsgOk;
}

namespace {

constexpr int kStackLimit = kValueStackSize - 1;

bool IsWholeWaveformOpcode(int op) {
  return (op >= 47 && op <= 64) || op == 67 || (op >= 69 && op <= 76);
}

// The value of a single operand token, for the fast path; false when it has none.
bool FastOperandValue(const ExpressionToken& t, double* result) {
  switch (t.opcode) {
    case kOpDoublePtr:
      result[0] = *static_cast<const double*>(t.pointer);
      result[1] = 0;
      return true;
    case kOpIntPtr:
      result[0] = *static_cast<const std::int32_t*>(t.pointer);
      result[1] = 0;
      return true;
    case kOpDigitalStatePtr:
      result[0] = *static_cast<const std::int16_t*>(t.pointer);
      result[1] = 0;
      return true;
    case kOpComplexPtr:
      result[0] = static_cast<const double*>(t.pointer)[0];
      result[1] = static_cast<const double*>(t.pointer)[1];
      return true;
    case kOpNumber:
      result[0] = t.cell[0];
      result[1] = 0;
      return true;
    case kOpSolutionIndex: {
      const ExprSolutionState& s = RunData().solution;
      if (t.index < 0 || t.index >= s.size) {
        result[0] = result[1] = 0;
      } else if (s.SolvingDc() || !s.acSolution) {
        result[0] = s.solution ? s.solution[t.index] : 0;
        result[1] = 0;
      } else {
        // Real and imaginary parts alternate, so index 3 reads cells 6 and 7.
        result[0] = s.acSolution[2 * t.index];
        result[1] = s.acSolution[2 * t.index + 1];
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

MessageId EvaluateExpression(CompiledExpression& expression, double* result,
                             WaveformColumns* waveform) {
  EvaluatorState& ev = Evaluator();
  MathErrorState& math = MathErrors();
  ++ev.g_evaluatorDepth;
  bool logicVoltage = expression.resultKind == kResultKindLogicVoltage1 ||
                      expression.resultKind == kResultKindLogicVoltage2;
  for (auto& part : expression.commonParts) EvaluateExpression(*part, part->resultCell.get(), waveform);

  bool waveMode = expression.IsWholeWaveform() && result && waveform;
  math.g_mathErrorCode = 0;
  // A lone operand needs no stack; a waveform run is excluded because its value must also be
  // stored in a column.
  if (expression.tokens.size() == 1 && !waveMode && result &&
      FastOperandValue(expression.tokens[0], result)) {
    --ev.g_evaluatorDepth;
    return kMsgOk;
  }
  expression.run.divisionByZero = 0;
  int block = 0, position = 0;
  if (waveMode) {
    if (MessageId r = EnsureWaveformBlocks(*waveform)) math.g_mathErrorCode = r;
    int point = waveform->replay ? waveform->replayPointIndex : waveform->recordPointIndex;
    block = point / 64;
    position = point % 64;
    waveform->resultCount = 0;
    waveform->stopOpcode = 0;
    waveform->tokenCount = 0;
  }
  int base = ev.g_valueStackTop;
  // The outermost call empties the stack, while a nested one keeps its caller's values below its
  // own and restores top on leaving.
  if (ev.g_evaluatorDepth == 1) base = ev.g_valueStackTop = 0;
  int& top = ev.g_valueStackTop;
  ExpressionValue* stack = ev.g_valueStack;
  int column = 0;
  bool stopped = false;

  for (ExpressionToken& t : expression.tokens) {
    if (math.g_mathErrorCode) break;
    bool topComplex = false, operandsComplex = false;
    if (t.isLeaf) {
      if (top + 1 > kStackLimit) {
        SetLastErrorMessage(10444);
        math.g_mathErrorCode = kMsgLastError;
        break;
      }
      ExpressionValue& slot = stack[++top];
      slot.kind = t.valueKind;
      // Many leaves write only re; a stale im would make a real value look complex to the next
      // operator.
      slot.im = 0;
    } else {
      // Taken before an operator changes the stack, and only from values above base, so a caller's
      // entries cannot count as operands.
      topComplex = top > base && stack[top].im != 0;
      operandsComplex = top - base >= 2 && (stack[top].im != 0 || stack[top - 1].im != 0);
    }
    if (waveMode) ++waveform->tokenCount;
    ExpressionValue& slot = stack[top];
    switch (t.opcode) {
      case kOpDigitalLevel:
        slot.re = static_cast<double>(static_cast<std::uint32_t>(t.index) | 0x1F8u);
        break;
      case kOpDigitalStatePtr:
        slot.re = *static_cast<const std::int16_t*>(t.pointer);
        break;
      case kOpDoublePtr:
        slot.re = *static_cast<const double*>(t.pointer);
        break;
      case kOpComplexPtr:
        slot.re = static_cast<const double*>(t.pointer)[0];
        slot.im = static_cast<const double*>(t.pointer)[1];
        break;
      case kOpNumber:
        slot.re = t.cell[0];
        break;
      case kOpPartRef:
        slot.ref = t.pointer;
        break;
      case kOpStateCell:
        // The token's cell holds only its present state, so a replay refers to the copy recorded
        // for its point.
        if (waveMode && waveform->replay) slot.ref = waveform->At(t.index, waveform->replayPointIndex).data();
        else slot.ref = t.cell;
        break;
      case kOpIntPtr:
        slot.re = *static_cast<const std::int32_t*>(t.pointer);
        break;
      case kOpSolutionIndex: {
        double v[2];
        FastOperandValue(t, v);
        slot.re = v[0];
        slot.im = v[1];
        break;
      }
      case kOpHistorySlot:
      case kOpArgumentExpr:
        slot.index = t.index;
        break;
      case kOpIndexVariable:
        slot.ref = t.pointer;
        break;
      case kOpColumnRef:
        if (waveMode) {
          const auto& v = (*waveform->columns[t.index][block])[position];
          slot.re = v[0];
          slot.im = v[1];
        }
        break;
      case kOpCurveRef: {
        // A plotted curve's stored value at the expression's point.
        const auto curveValue = PlotCurves().curveValue;
        const double* stored = curveValue ? curveValue(t.index, expression.run.pointIndex) : nullptr;
        slot.re = stored ? *stored : 0;
        slot.im = 0;
        break;
      }
      default:
        // While recording, the function leaves its operand alone; a replay stops here with the
        // opcode stored, and tokenCount already includes this token.
        if (IsWholeWaveformOpcode(t.opcode)) {
          if (waveMode && waveform->replay) {
            waveform->stopOpcode = t.opcode;
            stopped = true;
          }
          break;
        }
        if (t.opcode >= 520 && t.opcode <= 541) {
          math.g_mathErrorCode = ApplyPerformanceFunction(expression, t.opcode, base);
          break;
        }
        // ApplyOperator is tried only when ApplyRunningFunction declines the token; a token
        // neither accepts gives error 1.
        if (!ApplyRunningFunction(expression, t, base) &&
            !ApplyOperator(expression, t, base, logicVoltage, topComplex, operandsComplex))
          math.g_mathErrorCode = 1;
        break;
    }
    // Leaves take columns in token order: for a b + the value of a goes to column 0 and that of b
    // to column 1.
    if (waveMode && !waveform->replay && t.isLeaf && column < static_cast<int>(waveform->columns.size()) &&
        block < static_cast<int>(waveform->columns[column].size())) {
      auto& cellValue = (*waveform->columns[column][block])[position];
      // The slot holds a reference here, so the cell's two numbers are copied instead.
      if (t.opcode == kOpStateCell) {
        cellValue = {t.cell[0], t.cell[1]};
      } else {
        cellValue = {stack[top].re, stack[top].im};
      }
      ++column;
    }
    if (top < base || stopped) break;
    if (math.g_mathErrorCode) {
      // Floating-point flags stay raised until cleared and would otherwise outlast this error.
      // Setting top to base + 1 puts the substitute result in this run's first slot, above the
      // caller's values.
      std::feclearexcept(FE_ALL_EXCEPT);
      top = base + 1;
      break;
    }
  }
  if (result) {
    if (math.g_mathErrorCode) {
      stack[top].re = 1;
      stack[top].im = 0;
      result[0] = 1;
      result[1] = 0;
    } else if (waveMode && !waveform->replay) {
      result[0] = result[1] = 0;
      // Only a record pass without an error moves on; after an error the next call records the
      // same point again. The replay index is left for the caller to move.
      ++waveform->recordPointIndex;
    } else if (waveMode) {
      int point = waveform->replayPointIndex;
      for (int i = base + 1; i <= top; ++i) {
        int c = i - base - 1;
        if (c < static_cast<int>(waveform->columns.size()) &&
            block < static_cast<int>(waveform->columns[c].size()))
          waveform->At(c, point) = {stack[i].re, stack[i].im};
        result[0] = stack[i].re;
        result[1] = stack[i].im;
      }
      // With base 0 and top 3, columns 0 to 2 are written and resultCount is 2, the column of the
      // top value.
      waveform->resultCount = top - base - 1;
    } else {
      result[0] = top > base ? stack[top].re : 0;
      result[1] = top > base ? stack[top].im : 0;
    }
  }
  top = base;
  --ev.g_evaluatorDepth;
  return ReportMathError();
}

}  // namespace qv
