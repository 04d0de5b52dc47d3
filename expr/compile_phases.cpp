// Compile phases after parsing: conditionals, hidden state arguments, the operand check
// with unary minus, the postfix ordering and the whole-waveform finish.
#include <algorithm>
#include <new>

#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/symbol_table.h"

namespace qv {

namespace {

InfixItem MakeItem(int code, int precedence, const char* text, int generated = 1) {
  InfixItem item;
  item.code = code;
  item.precedence = precedence;
  item.text = text;
  item.generated = static_cast<std::int16_t>(generated);
  return item;
}

// Number of items before the terminating code-0 item.
int ItemCount(const std::vector<InfixItem>& items) {
  int n = 0;
  while (n < static_cast<int>(items.size()) && items[n].code != 0) ++n;
  return n;
}

bool IsRunningOpcode(int op) {
  return op == 38 || op == 39 || op == 43 || op == 44 || op == 45 || op == 46 || op == 175;
}

}  // namespace

// Turns A?B:C into IF(A,B,C), taking the leftmost "?" on each pass until none is left;
// conditionals nested in a branch wait for a later pass. A?B?C:D:E first becomes IF(A,B?C:D,E) and
// then IF(A,IF(B,C,D),E).
MessageId RewriteConditionals(CompileWork& work) {
  std::vector<InfixItem>& items = *work.items;
  const CompileContext& ctx = *work.context;
  while (true) {
    int n = ItemCount(items);
    int q = -1;
    for (int i = 0; i < n && q < 0; ++i) {
      if (items[i].code == 166) q = i;
    }
    // A ":" that is still present had no "?" of its own: A?B:C:D becomes IF(A,B,C):D and is
    // refused with 10441.
    if (q < 0) {
      for (int i = 0; i < n; ++i) {
        if (items[i].code == 167) return ReportCompileError(ctx, 10441, ctx.text);
      }
      return kMsgOk;
    }
    items[q] = MakeItem(kOpSeparator, -1, ",");
    // Start of the condition.
    int start = 0, depth = 0;
    // Walks back to the nearest unmatched "(" or, outside inner parentheses, the nearest separator
    // or ":". Everything after that point is the condition, so A+B>C?D:E tests A+B>C as a whole;
    // with no such boundary it starts at item 0.
    for (int i = q - 1; i >= 0; --i) {
      int code = items[i].code;
      if (code == kOpCloseParen) ++depth;
      else if (code == kOpOpenParen) {
        if (depth == 0) { start = i + 1; break; }
        --depth;
      } else if (depth == 0 && (code == 167 || code == kOpSeparator)) {
        start = i + 1;
        break;
      }
    }
    items.insert(items.begin() + start, {MakeItem(155, 14, "IF"), MakeItem(kOpOpenParen, -2, "(")});
    q += 2;
    n += 2;
    // The matching ":".
    int colon = -1, nested = 0;
    depth = 0;
    for (int i = q + 1; i < n; ++i) {
      int code = items[i].code;
      if (code == kOpOpenParen) ++depth;
      else if (code == kOpCloseParen) --depth;
      else if (code == 166) ++nested;
      else if (code == 167) {
        if (depth == 0 && nested == 0) { colon = i; break; }
        --nested;
      }
    }
    if (colon < 0) return ReportCompileError(ctx, 10440, ctx.text);
    items[colon] = MakeItem(kOpSeparator, -1, ",");
    // End of the false branch.
    int end = n;
    depth = 0;
    nested = 0;
    // The false branch takes in nested conditionals whole and stops at a ")" closing an enclosing
    // pair, a separator or an unpaired ":". In IF(A,B?C:D,E) the inner branch is D, ended by the
    // comma before E.
    for (int i = colon + 1; i < n; ++i) {
      int code = items[i].code;
      if (code == kOpOpenParen) ++depth;
      else if (code == kOpCloseParen) {
        if (depth == 0) { end = i; break; }
        --depth;
      } else if (code == 166 && depth == 0) {
        ++nested;
      } else if (depth == 0 && nested == 0 && (code == kOpSeparator || code == 167)) {
        end = i;
        break;
      } else if (code == 167 && depth == 0) {
        --nested;
      }
    }
    // When the branch runs to the end, end equals n and the ")" goes in just before the code-0
    // item, so it still counts as part of the expression.
    items.insert(items.begin() + end, MakeItem(kOpCloseParen, -2, ")"));
  }
}

// The steps share each item's index field, so their order matters: the depth step writes depths
// there and reads the inner ones back, the argument step then overwrites them with counts, and
// hidden cells are inserted last so that they stay out of the counts.
void ExpandHiddenArguments(CompileWork& work) {
  std::vector<InfixItem>& items = *work.items;
  CompiledExpression& target = *work.context->expression;
  int n = ItemCount(items);
  // Whole-waveform forms of RE, IM, MAG, PH and RMS.
  if (work.context->waveform && (target.usage & 0x80000)) {
    // A function takes its whole-waveform opcode when an opcode from 47 to 76 occurs inside its
    // own parentheses; the scan ends at the matching ")" so that later calls have no influence.
    for (int i = 0; i < n; ++i) {
      int op = items[i].code;
      int form = op == 35 ? 61 : op == 36 ? 62 : op == 37 ? 63 : op == 38 ? 64 : op == 45 ? 67 : 0;
      if (!form) continue;
      int depth = 0;
      for (int j = i + 1; j < n; ++j) {
        if (items[j].code == kOpOpenParen) ++depth;
        else if (items[j].code == kOpCloseParen && --depth == 0) break;
        else if (items[j].code >= 47 && items[j].code <= 76) {
          items[i].code = form;
          break;
        }
      }
    }
  }
  // Running depth: per running function one plus the deepest depth inside it.
  std::vector<int> depthAt;
  int best = 0;
  // Calls nested inside a call stand to its right, so going backwards finds their depths ready. In
  // DEL(DEL(X)) the inner call gets 1, the outer 1 + 1 = 2, and historyDepth becomes 2.
  for (int i = n - 1; i >= 0; --i) {
    if (!IsRunningOpcode(items[i].code)) continue;
    int inner = 0, depth = 0;
    int last = i;
    for (int j = i + 1; j < n; ++j) {
      if (items[j].code == kOpOpenParen) ++depth;
      else if (items[j].code == kOpCloseParen && --depth == 0) { last = j; break; }
    }
    for (int j = i + 1; j < last; ++j) {
      if (!IsRunningOpcode(items[j].code)) continue;
      inner = std::max(inner, items[j].index);  // nested depths computed first (walk backwards)
    }
    int add = 1;
    if (items[i].code == 175) {
      // LAST with a constant count adds that count: the number after the first separator.
      int d = 0;
      for (int j = i + 1; j < last; ++j) {
        if (items[j].code == kOpOpenParen) ++d;
        else if (items[j].code == kOpCloseParen) --d;
        else if (items[j].code == kOpSeparator && d == 1) {
          // LAST(DEL(X),3) ends up with 1 + 3 = 4. ApplyCompletionRules has already required a
          // non-negative constant here and cut it to a whole number.
          if (items[j + 1].code == kOpNumber) add = static_cast<int>(items[j + 1].cell[0]);
          break;
        }
      }
    }
    items[i].index = inner + add;
    best = std::max(best, items[i].index);
  }
  target.historyDepth = best;
  // Each stateful call keeps its count of visible arguments in its item, so that the
  // evaluator knows where its state cells begin.
  for (int i = 0; i < n; ++i) {
    if (items[i].precedence != 14 || items[i].code <= 0 || items[i].code >= kOpcodeCount) continue;
    if (!IsRunningOpcode(items[i].code) &&
        (g_opcodeToSymbol[items[i].code] < 0 || g_symbolTable[g_opcodeToSymbol[items[i].code]].stateSlots == 0))
      continue;
    // Counts the separators directly inside the call, including those of defaults the parser
    // filled in: SUM(Y,T) was completed to four arguments, so its index becomes 4.
    int args = 1, depth = 0;
    for (int j = i + 1; j < n; ++j) {
      if (items[j].code == kOpOpenParen) ++depth;
      else if (items[j].code == kOpCloseParen && --depth == 0) break;
      else if (items[j].code == kOpSeparator && depth == 1) ++args;
    }
    items[i].index = args;
  }
  // Hidden state cells before each stateful call's closing parenthesis, all inserted in
  // one pass so a long expression compiles in linear time.
  std::vector<int> closeOf(static_cast<std::size_t>(n), -1);  // matching ")" of each "("
  {
    std::vector<int> open;
    for (int i = 0; i < n; ++i) {
      if (items[i].code == kOpOpenParen) {
        open.push_back(i);
      } else if (items[i].code == kOpCloseParen && !open.empty()) {
        closeOf[static_cast<std::size_t>(open.back())] = i;
        open.pop_back();
      }
    }
  }
  std::vector<int> cellsBefore(static_cast<std::size_t>(n), 0);  // hidden cells to insert before item
  bool any = false;
  for (int i = 0; i < n; ++i) {
    int op = items[i].code;
    if (op <= 0 || op >= kOpcodeCount || g_opcodeToSymbol[op] < 0 || items[i].precedence != 14) continue;
    int slots = g_symbolTable[g_opcodeToSymbol[op]].stateSlots;
    if (slots <= 0) continue;
    int close = -1;
    if (i + 1 < n && items[i + 1].code == kOpOpenParen) {
      close = closeOf[static_cast<std::size_t>(i + 1)];
    } else {
      int depth = 0;
      for (int j = i + 1; j < n; ++j) {
        if (items[j].code == kOpOpenParen) ++depth;
        else if (items[j].code == kOpCloseParen && --depth == 0) { close = j; break; }
      }
    }
    if (close < 0) continue;
    cellsBefore[static_cast<std::size_t>(close)] += slots;
    any = true;
  }
  if (!any) return;
  std::vector<InfixItem> expanded;
  expanded.reserve(items.size() + static_cast<std::size_t>(n));
  for (std::size_t p = 0; p < items.size(); ++p) {
    // Each cell brings its own separator because CheckOperandSequence counts a separator as an
    // operator; two cells add two operators and two operands, and the balance holds. The
    // terminator lies beyond cellsBefore and gets none.
    for (int k = p < cellsBefore.size() ? cellsBefore[p] : 0; k > 0; --k) {
      expanded.push_back(MakeItem(kOpSeparator, -1, ","));
      expanded.push_back(MakeItem(kOpStateCell, 15, "0.0"));
    }
    expanded.push_back(std::move(items[p]));
  }
  items = std::move(expanded);
}

// Checks the infix list by counting: from left to right, operands may lead operators by at most
// one, and operators may not lead at all. Separators count as operators, so F(A,B) has two
// operands and one operator; function names and parentheses count as neither.
MessageId CheckOperandSequence(CompileWork& work) {
  std::vector<InfixItem>& items = *work.items;
  const CompileContext& ctx = *work.context;
  int n = ItemCount(items);
  if (n == 0) return ReportCompileError(ctx, 10403, ctx.text);
  int operands = 0, operators = 0, opens = 0, closes = 0;
  for (int i = 0; i < n; ++i) {
    InfixItem& item = items[i];
    int prec = item.precedence;
    if (item.code == kOpOpenParen) {
      ++opens;
      continue;
    }
    if (item.code == kOpCloseParen) {
      ++closes;
      if (closes > opens) return ReportCompileError(ctx, 10405, ctx.text);
      const InfixItem& prev = items[i - 1 >= 0 ? i - 1 : 0];
      if (i == 0 || !(prev.precedence == 15 || prev.code == kOpCloseParen))
        return ReportCompileError(ctx, 10403, ctx.text);
      continue;
    }
    if (prec == 15) {
      ++operands;
      if (operands > operators + 1) return ReportCompileError(ctx, 10407, ctx.text);
      continue;
    }
    if (prec == 14 || prec == -2) continue;
    // A prefix operator changes neither count. At the end of the list it has nothing to act on, so
    // it falls through, is counted as an operator and leads to 10403.
    if (prec == 12 && i != n - 1) {
      if (item.code == kOpUnaryMinus && i > 0 && items[i - 1].code == kOpUnaryMinus)
        return ReportCompileError(ctx, 10403, ctx.text);
      continue;
    }
    ++operators;
    // More operators than operands means a left operand is missing. Only 103 may stand there: it
    // becomes a unary minus and its count is taken back. Directly after another unary minus it is
    // refused, so --A fails.
    if (operators > operands) {
      if (item.code != 103 || (i > 0 && items[i - 1].code == kOpUnaryMinus))
        return ReportCompileError(ctx, 10403, ctx.text);
      item.code = kOpUnaryMinus;
      item.precedence = 12;
      item.text = "-";
      --operators;
    }
  }
  // Within the limits kept above, the counts end either with one operand over or equal, the latter
  // when a trailing operator lacks its right operand, as in A/.
  if (operands == operators) return ReportCompileError(ctx, 10403, ctx.text);
  if (opens != closes) return ReportCompileError(ctx, 10406, ctx.text);
  return kMsgOk;
}

// Orders the items with an operator stack. A/B/C comes out as A B / C /, since a waiting operator
// of equal precedence is emitted first. A function waits below its "(" until its arguments are
// out. The stack points into the item list, so the list must not change meanwhile.
MessageId BuildPostfix(CompileWork& work) {
  std::vector<InfixItem>& items = *work.items;
  const CompileContext& ctx = *work.context;
  CompiledExpression& target = *ctx.expression;
  int n = ItemCount(items);

  // Caret resolution: "^" is a power unless it follows a comparison on its level.
  if (!(target.usage & 0x400000) && !(ctx.acceptedClasses & (0x80 | 0x20 | 0x8))) {
    enum { kUnmarked = 0, kLogical = 1, kArithmetic = 2 };
    int marks[200] = {kUnmarked};
    int level = 0;
    for (int i = 0; i < n; ++i) {
      InfixItem& item = items[i];
      if (item.code == kOpOpenParen) {
        if (level + 1 >= 200) return ReportCompileError(ctx, 10431);
        marks[++level] = kUnmarked;
      } else if (item.code == kOpCloseParen) {
        int closed = marks[level];
        if (level > 0) --level;
        if (marks[level] == kUnmarked) marks[level] = closed;
      } else if (item.code == 1 || item.code == 3 || item.precedence == 8 || item.precedence == 9) {
        marks[level] = kLogical;
      } else if (item.code == kOpNumber) {
        // numbers leave the mark
      } else if (item.code == 106) {
        // The first caret after a comparison stays 106 and turns the mark back to arithmetic.
        // A>1^B>2 keeps 106 because the number leaves the logical mark alone; in A>B^2 the name B
        // has already set arithmetic, so the caret becomes the power 78.
        if (marks[level] == kLogical) {
          marks[level] = kArithmetic;
        } else {
          item.code = 78;
          item.precedence = 13;
        }
      } else {
        marks[level] = kArithmetic;
      }
    }
  }

  // Priority ordering.
  constexpr int kStackMax = 150;  // 149 items plus the operand that completes them
  const InfixItem* stack[kStackMax];
  int top = 0;
  std::vector<ExpressionToken>& tokens = target.tokens;
  auto emit = [&](const InfixItem& item) {
    if (item.code == kOpSeparator || item.code == kOpOpenParen) return;
    tokens.emplace_back();
    ExpressionToken& t = tokens.back();
    t.opcode = static_cast<std::int16_t>(item.code);
    t.cell[0] = item.cell[0];
    t.cell[1] = item.cell[1];
    t.pointer = item.pointer;
    t.index = item.index;
    t.text = item.text;
    t.generated = item.generated;
  };
  try {
    for (int i = 0; i < n; ++i) {
      const InfixItem& item = items[i];
      if (item.code == kOpCloseParen) {
        while (top > 0 && stack[top - 1]->code != kOpOpenParen) emit(*stack[--top]);
        if (top > 0) --top;
        continue;
      }
      if (item.code != kOpOpenParen) {
        while (top > 0) {
          const InfixItem& t = *stack[top - 1];
          if (t.code == kOpOpenParen) break;
          bool higher = t.precedence > item.precedence;
          // Two prefix operators in a row are not emitted on equality, because the left one still
          // waits for the result of the right one.
          bool equal = t.precedence == item.precedence && !(t.precedence == 12 && item.precedence == 12);
          // A unary minus after a power belongs to the exponent. Without this stop, 13 against 12
          // would emit the power before its right operand; with it A^-B gives A B - ^.
          if (t.code == 78 && item.code == kOpUnaryMinus) break;
          if (!higher && !equal) break;
          emit(t);
          --top;
        }
      }
      if (top >= kStackMax) return ReportCompileError(ctx, 10431);
      stack[top++] = &item;
    }
    while (top > 0) emit(*stack[--top]);
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }

  // Digital checks: 2-state operands only as pairs compared by "==" or "!=".
  int count = 0;
  // Once a 2-state operand is waiting, only leaves, a 104 (turned into 108) and the comparison
  // that uses up a pair may follow; a third such operand or another operator gives 10424.
  for (ExpressionToken& t : tokens) {
    if (t.opcode == kOpLocalIndex2 || t.opcode == kOpTwoStateLevel) {
      if (t.opcode == kOpTwoStateLevel) t.opcode = kOpDigitalLevel;
      if (++count > 2) return ReportCompileError(ctx, 10424);
      continue;
    }
    if (count == 0) continue;
    if (t.opcode == 104) {
      t.opcode = 108;
    } else if ((t.opcode == 97 || t.opcode == 98) && count == 2) {
      count = 0;
    } else if (!t.isLeaf && !g_leafOpcode[t.opcode]) {
      return ReportCompileError(ctx, 10424);
    }
  }
  for (ExpressionToken& t : tokens) {
    if (t.opcode > 0 && t.opcode < kOpcodeCount && g_leafOpcode[t.opcode]) {
      t.isLeaf = 1;
      t.valueKind = (t.opcode == 1 || t.opcode == 3) ? 1 : 0;
    }
  }
  return kMsgOk;
}

MessageId FinishWaveformExpression(CompileWork& work) {
  CompileContext& ctx = *work.context;
  CompiledExpression& target = *ctx.expression;
  if (!ctx.waveform || !target.IsWholeWaveform()) return kMsgOk;
  bool hasFunction = false;
  for (const ExpressionToken& t : target.tokens) hasFunction |= t.opcode >= 47 && t.opcode <= 76;
  if (!hasFunction) target.usage ^= 0x80000;
  if (!target.IsWholeWaveform()) return kMsgOk;
  // Each leaf gets a column, and the table has one entry more. CompileExpression calls this after
  // FoldConstants, so the count is that of the folded token list. With context bit 0x2000 only the
  // count is stored.
  int leaves = 0;
  for (const ExpressionToken& t : target.tokens) leaves += t.isLeaf ? 1 : 0;
  ctx.waveform->columnCount = leaves;
  if (!(ctx.contexts & 0x2000)) {
    try {
      ctx.waveform->columns.assign(leaves + 1, {});
    } catch (const std::bad_alloc&) {
      return ReportCompileError(ctx, kMsgOutOfMemory);
    }
  }
  return kMsgOk;
}

}  // namespace qv
