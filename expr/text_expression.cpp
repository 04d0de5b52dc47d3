/*
 * Turns a formula text into display text. A text without quotes that does not start with str( is
 * compiled, evaluated and printed as one value. Other texts go through a scanner that appends
 * piece after piece to the output; it calls itself for the chosen branch of an if and goes back to
 * the public entry for the inside of a str. The argument splitters move a shared cursor and leave
 * it on the delimiter, so the caller steps over it. After a failure the output holds a message in
 * place of the value, or nothing when the compiler has already reported the error.
 */
#include "expr/text_expression.h"

#include <cstring>

#include "core/digital_text.h"
#include "core/floating_point_scope.h"
#include "core/number_text.h"
#include "core/report_message.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/normalize_text.h"
#include "expr/run_data.h"
#include "core/analysis_kind.h"

namespace qv {

namespace {

// The word must be given in upper case, since only the text is folded. A text that ends early
// fails at its terminating zero, so the loop never reads past it. Spaces may stand before the
// parenthesis: "if (" matches IF, "iffy(" does not.
bool StartsWithWord(const char* p, const char* word) {
  std::size_t n = std::strlen(word);
  for (std::size_t i = 0; i < n; ++i) {
    char c = p[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != word[i]) return false;
  }
  const char* q = p + n;
  while (*q == ' ') ++q;
  return *q == '(';
}

std::string FormatPart(const NumberFormat& format, double value) {
  char buffer[64];
  FormatNumber(buffer, sizeof buffer, value, format.digits, format.kind, 2);
  std::string s = buffer;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string MessageText(MessageId id) {
  char buffer[1400];
  GetMessageText(buffer, sizeof buffer, id);
  return buffer;
}

// Numeric mode: compile, evaluate and print one expression.
MessageId EvaluateNumeric(const void* owner, const NumberFormat& format, std::string& out,
                          const std::string& text, int flag, int resultKind, double* value) {
  CompiledExpression e;
  MessageId r = CompileTextExpression(resultKind, text, e, owner, flag);
  // The error has been reported already, so no message text is fetched and the output stays empty.
  if (r == kMsgAlreadyReported) {
    out.clear();
    return r;
  }
  if (r) {
    out = MessageText(r);
    return r;
  }
  double v[2] = {0, 0};
  if ((r = EvaluateExpression(e, v))) {
    out = MessageText(r);
    return r;
  }
  if (value) *value = v[0];
  // With this usage bit the value is printed as a node state, not as a number, and the number
  // format is not used. Opcode 121 anywhere in the tokens asks for width 32.
  if (e.usage & 0x400000) {
    int width = 0;
    for (const ExpressionToken& t : e.tokens) {
      if (t.opcode == 121) width = 32;
    }
    out = GetNodeStateText(e.usage, static_cast<std::uint32_t>(v[0]), width);
    return kMsgOk;
  }
  out = FormatPart(format, v[0]);
  // Element 1 is the imaginary part, printed only when it is not zero. A negative one brings its
  // own sign, so only the other case needs a "+": 3 and -2 join as 3-2*j.
  if (v[1] != 0) {
    if (v[1] >= 0) out += "+";
    out += FormatPart(format, v[1]) + "*j";
  }
  return kMsgOk;
}

MessageId Syntax(std::string& out, const std::string& message) {
  out = message;
  return kMsgAlreadyReported;
}

// The loop condition keeps out shorter than size at the start of each pass, so size - out.size()
// cannot wrap when it is handed on as the room left for a nested call.
MessageId ExpandStrings(const void* owner, const NumberFormat& format, std::string& out,
                        std::size_t size, const char* p, int flag, int resultKind) {
  while (*p && out.size() < size) {
    while (*p == ' ') ++p;
    if (*p == '(' || *p == ')') ++p;
    while (*p == ' ') ++p;
    if (!*p) break;
    if (*p == '"') {
      const char* end = std::strchr(p + 1, '"');
      if (!end || out.size() + static_cast<std::size_t>(end - p - 1) > size)
        return Syntax(out, "Missing '\"'");
      out.append(p + 1, end);
      p = end + 1;
    } else if (*p == '+') {
      // The plus only separates: pieces are appended in the order of the text with or without it.
      ++p;
    } else if (StartsWithWord(p, "IF")) {
      // StartsWithWord has already seen the parenthesis, so strchr cannot return null here.
      p = std::strchr(p, '(') + 1;
      std::string condition, first, second;
      if (!NextTopLevelArgument(p, condition)) return Syntax(out, "Missing ',' for if");
      ++p;
      if (!NextTopLevelArgument(p, first)) return Syntax(out, "Missing ',' for if");
      ++p;
      if (!NextClosingArgument(p, second)) return Syntax(out, "Missing ')' for if");
      ++p;
      std::string ignored;
      double value = 0;
      CompiledExpression e;
      // A condition that fails to compile or evaluate leaves value at 0 and so selects the second
      // branch without a message. Only the real part is tested.
      if (CompileTextExpression(resultKind, condition, e, owner, flag) == kMsgOk) {
        double v[2] = {0, 0};
        if (EvaluateExpression(e, v) == kMsgOk) value = v[0];
      }
      std::string chosen;
      // Only the chosen branch is expanded, so a syntax error in the other one goes unnoticed. If
      // the chosen one fails, its message replaces what has been built so far.
      MessageId r = ExpandStrings(owner, format, chosen, size - out.size(),
                                  (value != 0 ? first : second).c_str(), flag, resultKind);
      if (r) {
        out = chosen;
        return r;
      }
      out += chosen;
    } else if (StartsWithWord(p, "STR")) {
      p = std::strchr(p, '(') + 1;
      std::string inner;
      if (!NextClosingArgument(p, inner)) return Syntax(out, "Missing ')' for str");
      ++p;
      std::string piece;
      // The inside may be a string text again, as it takes the same route as a whole text; without
      // quotes it becomes a printed number.
      MessageId r = EvaluateTextExpressions(owner, format, piece, size - out.size(), inner.c_str(),
                                            flag, resultKind);
      if (r) {
        out = piece;
        return r;
      }
      out += piece;
    } else if ((*p == 'i' || *p == 'I') && (p[1] == 'f' || p[1] == 'F')) {
      return Syntax(out, "Missing '(' after if");
    } else if ((*p == 's' || *p == 'S') && (p[1] == 't' || p[1] == 'T') && (p[2] == 'r' || p[2] == 'R')) {
      return Syntax(out, "Missing '(' after str");
    } else {
      return Syntax(out, std::string("Unknown '") + *p + "'");
    }
  }
  // A number printed for str() is not held to the room left, so the total can exceed size and is
  // cut here.
  if (out.size() > size) out.resize(size);
  return kMsgOk;
}

}  // namespace

// On failure the cursor stands at the end of the text and argument keeps its old content. From
// "f(a,b),c" it takes "f(a,b)", because the first comma is at depth 1.
bool NextTopLevelArgument(const char*& cursor, std::string& argument) {
  int depth = 0;
  for (const char* p = cursor; *p; ++p) {
    if (*p == '(') ++depth;
    else if (*p == ')') --depth;
    else if (*p == ',' && depth == 0) {
      argument.assign(cursor, p);
      cursor = p;
      return true;
    }
  }
  cursor += std::strlen(cursor);
  return false;
}

bool NextClosingArgument(const char*& cursor, std::string& argument) {
  // The cursor already stands behind the opening parenthesis, hence the start at 1. In "f(a)+1)"
  // the depth runs 2, 1, 0 and the argument is "f(a)+1".
  int depth = 1;
  for (const char* p = cursor; *p; ++p) {
    if (*p == '(') ++depth;
    else if (*p == ')' && --depth == 0) {
      argument.assign(cursor, p);
      cursor = p;
      return true;
    }
  }
  cursor += std::strlen(cursor);
  return false;
}

MessageId CompileTextExpression(int resultKind, const std::string& text,
                                CompiledExpression& target, const void* owner, int) {
  target.resultKind = resultKind;
  std::string copy = text;
  NormalizeExpressionText(copy);
  const ExprRunData& rd = RunData();
  // The mode is one bit for the analysis kind, so kind 1 gives 2; without a solution, or with a
  // negative kind, it is 0x80.
  std::uint32_t mode = rd.solution.exists && CurrentAnalysis().g_analysisKind >= 0 ? (1u << CurrentAnalysis().g_analysisKind) : 0x80;
  CompileContext context;
  InitCompileContext(context, copy, &target, mode, 0x800);
  context.owner = owner;
  context.acMode = CurrentAnalysis().g_analysisKind == 1;
  MessageId r = CompileExpression(context);
  // Set again so that the caller's kind stands whatever the compilation left in the field.
  target.resultKind = resultKind;
  return r;
}

MessageId EvaluateTextExpressions(const void* owner, const NumberFormat& format,
                                  std::string& output, std::size_t outputSize, const char* text,
                                  int compileFlag, int resultKind) {
  // Cleared before text is read, so text must not point into output.
  output.clear();
  if (!text) return kMsgAlreadyReported;
  // A plot's text objects are evaluated while the window paints: flags the toolkit's
  // drawing left raised are not the expressions' faults.
  const FloatingPointScope ownFaults;
  const char* p = text;
  while (*p == ' ') ++p;
  bool strings = std::strchr(text, '"') != nullptr || StartsWithWord(p, "STR");
  if (!strings) return EvaluateNumeric(owner, format, output, text, compileFlag, resultKind, nullptr);
  return ExpandStrings(owner, format, output, outputSize, p, compileFlag, resultKind);
}

}  // namespace qv
