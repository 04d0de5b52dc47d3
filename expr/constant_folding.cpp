/*
 * Shortens a finished postfix list in place, in two passes. The first replaces an operator whose
 * operands are plain numbers by its result and rescans from the start until no place folds. The
 * second moves repeated operand spans into separate parts and leaves tokens that read each part's
 * result cell. When either runs to its end, it returns the outcome of the math fault check.
 */
#include "expr/constant_folding.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "expr/expr_math.h"
#include "expr/math_errors.h"

namespace qv {

namespace {

bool IsNumber(const ExpressionToken& t) { return t.opcode == 7; }

// One fold at the first foldable place; false when nothing folds.
bool FoldOnce(std::vector<ExpressionToken>& tokens) {
  // In 2 3 4 * + the first hit is 3 4 *, which becomes 12, and the next call turns 2 12 + into 14.
  // Erasing invalidates cur and prev, so the function returns straight after a fold.
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    ExpressionToken& cur = tokens[i];
    ExpressionToken& prev = tokens[i - 1];
    if (!IsNumber(prev)) continue;
    int op = cur.opcode;
    double x = prev.cell[0];
    bool unary = true;
    switch (op) {
      case 87: x = std::sqrt(std::fabs(x)); break;
      case 110: x = -x; break;
      case 82: x = std::exp(x > 350 ? 350 : x < -350 ? -350 : x); break;
      case 85: x = ExprSafeLog(false, std::fabs(x)); break;
      case 81:
        // The logarithm of zero or a negative number is not folded; its operator token stays in
        // the list.
        if (x > 0) x = std::log(x);
        else unary = false;
        break;
      default: unary = false; break;
    }
    if (unary) {
      prev.cell[0] = x;
      prev.text = op == 110 ? cur.text + prev.text : cur.text + "(" + prev.text + ")";
      tokens.erase(tokens.begin() + static_cast<long>(i));
      return true;
    }
    // In postfix order, two numbers directly before a binary operator are its complete operands.
    if (i < 2 || !IsNumber(tokens[i - 2])) continue;
    if (op != 101 && op != 100 && op != 102 && op != 103 && op != 78) continue;
    ExpressionToken& first = tokens[i - 2];
    double a = first.cell[0], b = prev.cell[0];
    double r;
    switch (op) {
      case 101: r = a / b; break;  // a zero divisor raises the fault reported at the end
      case 100: r = a * b; break;
      case 102: r = a + b; break;
      case 103: r = a - b; break;
      default: r = (a < 0 && b != std::trunc(b)) ? 0 : ExprSafePow(a, b); break;
    }
    first.cell[0] = r;
    first.text = "(" + first.text + cur.text + prev.text + ")";
    tokens.erase(tokens.begin() + static_cast<long>(i - 1), tokens.begin() + static_cast<long>(i + 1));
    return true;
  }
  return false;
}

}  // namespace

MessageId FoldConstants(CompiledExpression& expression) {
  if (expression.tokens.size() > 1) {
    // Terminates because a fold removes one or two tokens.
    while (FoldOnce(expression.tokens)) {
    }
  }
  return ReportMathError();
}

namespace {

// The text is not compared, so differently spelled tokens with the same value and address still
// match.
bool SameToken(const ExpressionToken& a, const ExpressionToken& b) {
  return a.opcode == b.opcode && a.isLeaf == b.isLeaf && a.cell[0] == b.cell[0] &&
         a.pointer == b.pointer && a.index == b.index;
}

ExpressionToken ReferenceToken(CompiledExpression& part) {
  ExpressionToken ref;
  ref.opcode = 6;
  ref.isLeaf = 1;
  // The token reads the part's result by address, so the part must outlive it.
  ref.pointer = part.resultCell.get();
  char text[40];
  std::snprintf(text, sizeof text, "OptPtr%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(ref.pointer)));
  ref.text = text;
  ++part.useCount;
  return ref;
}

}  // namespace

MessageId ExtractCommonParts(CompiledExpression& expression, int depth) {
  std::vector<ExpressionToken>& tokens = expression.tokens;
  if (tokens.size() < 50) return ReportMathError();
  try {
    for (int end = static_cast<int>(tokens.size()) - 1; end >= 0; --end) {
      if (end >= static_cast<int>(tokens.size())) continue;
      int op = tokens[end].opcode;
      bool product = op == 100 || op == 101;
      // Products qualify while the list is longer than 30 tokens, and then with spans of at least
      // 11.
      if (!(op == 78 || op == 82 || op == 87 || op == 594 || (product && tokens.size() > 30)))
        continue;
      int start = FindOperandBefore(tokens, end);
      if (start < 0) continue;
      int length = end - start + 1;
      if (product && length <= 10) continue;
      CompiledExpression* part = nullptr;
      // Matching stretches ending before the span, tried from the nearest backwards.
      for (int last = start - 1; last - length + 1 >= 0; --last) {
        int from = last - length + 1;
        bool same = true;
        for (int k = 0; k < length && same; ++k) same = SameToken(tokens[from + k], tokens[start + k]);
        if (!same) continue;
        if (!part) {
          part = AddCommonPart(expression);
          if (!part) return kMsgOutOfMemory;
          part->tokens.assign(tokens.begin() + from, tokens.begin() + last + 1);
        }
        // With length 4, a copy at 10..13 and the span at 20..23, the reference lands at 10 and
        // the span moves to 17..20.
        tokens[last] = ReferenceToken(*part);
        tokens.erase(tokens.begin() + from, tokens.begin() + last);
        int removed = length - 1;
        start -= removed;
        end -= removed;
        last = from;  // continue before the removed stretch
      }
      if (part) {
        tokens[end] = ReferenceToken(*part);
        tokens.erase(tokens.begin() + start, tokens.begin() + end);
        end = start;
      }
    }
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  // A part holds at most half of its parent's tokens, since the matching spans do not overlap, so
  // the recursion ends.
  for (auto& part : expression.commonParts) {
    if (MessageId r = ExtractCommonParts(*part, depth + 1)) return r;
  }
  return ReportMathError();
}

}  // namespace qv
