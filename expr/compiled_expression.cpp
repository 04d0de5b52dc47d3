/*
 * Resets, empties and grows the records that a compilation fills, and finds where an operand
 * starts in a postfix list. The compiler frees the target record before parsing and then adds
 * nested expressions and history slots to it as calls are read. The functions that grow a list
 * catch a failed allocation and return -1, null or a message id, so their callers can report it in
 * their own context.
 */
#include "expr/compiled_expression.h"

#include <new>

namespace qv {

void InitExpression(CompiledExpression& expression) { expression = CompiledExpression{}; }

void FreeExpression(CompiledExpression& expression) {
  expression.argumentExpressions.clear();
  expression.commonParts.clear();
  expression.historySlots.clear();
  expression.resultCell.reset();
  expression.tokens.clear();
  expression.usage = expression.usage2 = 0;
  expression.outerUsage = expression.outerUsage2 = 0;
  expression.valueClasses = 0;
  expression.historyDepth = 0;
  expression.run.pointIndex = 0;
  expression.run.resetFlag = 0;
  expression.run.initialiseFlag = 0;
  expression.indexNames.clear();
  expression.indexValues.clear();
  expression.useCount = 0;
}

void InitCompileContext(CompileContext& context, std::string_view text,
                        CompiledExpression* expression, std::uint32_t contexts,
                        std::uint32_t acceptedClasses) {
  context = CompileContext{};
  context.text = std::string(text);
  context.expression = expression;
  // By default the names go into the expression's own list; a nested compilation replaces this
  // with the list of the enclosing one, so that its body sees them.
  if (expression) context.indexNameList = &expression->indexNames;
  context.contexts = contexts;
  context.acceptedClasses = acceptedClasses;
  context.scope = 1;
}

int AddArgumentExpression(CompiledExpression& expression) {
  try {
    expression.argumentExpressions.push_back(std::make_unique<CompiledExpression>());
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return expression.argumentCount() - 1;
}

int AddHistorySlot(CompiledExpression& expression) {
  try {
    expression.historySlots.push_back(std::make_unique<HistorySlot>());
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return expression.historyCount() - 1;
}

CompiledExpression* AddCommonPart(CompiledExpression& expression) {
  try {
    auto part = std::make_unique<CompiledExpression>();
    part->resultCell = std::make_unique<double[]>(2);
    part->resultKind = expression.resultKind;
    expression.commonParts.push_back(std::move(part));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // The list holds owning pointers, so the returned address stays valid when more parts are added.
  return expression.commonParts.back().get();
}

MessageId AddIndexName(std::vector<IndexName>& list, std::string_view name, double* cell) {
  try {
    list.push_back(IndexName{std::string(name), cell});
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  return kMsgOk;
}

int FindOperandBefore(const std::vector<ExpressionToken>& tokens, int index) {
  if (index < 0 || index >= static_cast<int>(tokens.size())) return -1;
  int op = tokens[index].opcode;
  switch (op) {
    case 4: case 6: case 7: case 9: case 11: case 134:
      return index;
    case 78: case 90: case 91: case 92: case 93: case 94: case 95: case 96: case 97: case 98:
    case 100: case 101: case 102: case 103: case 154: {
      // The right operand ends just before the operator and the left one just before the right.
      // For A B / at index 2, the right starts at 1 and the left at 0, so the answer is 0. An
      // opcode not listed here, such as a function's, makes the whole search return -1.
      int second = FindOperandBefore(tokens, index - 1);
      if (second < 0) return -1;
      return FindOperandBefore(tokens, second - 1);
    }
    case 81: case 82: case 85: case 87: case 104: case 110: case 592: case 593: case 594:
    case 596:
      return FindOperandBefore(tokens, index - 1);
    default:
      return -1;
  }
}

}  // namespace qv
