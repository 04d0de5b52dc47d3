/*
 * Turns the sticky floating-point status flags into one pending error, which a caller collects
 * after a piece of arithmetic. Code and kind share one static state, and an operator may also
 * store a code there directly. ReportMathError reads the flags only when no code is pending,
 * stores the text for a floating-point fault and then clears the state.
 */
#include "expr/math_errors.h"

#include <cfenv>
#include <cstdio>
#include <cstring>

#include "core/guarded_math.h"
#include "core/last_error.h"
#include "core/report_message.h"
#include "core/state_registry.h"

namespace qv {

MathErrorState& MathErrors() {
  static MathErrorState state;
  return state;
}

namespace {
const bool g_registered = RegisterStateReset([] { ResetMathErrors(); });

void ResetFloatingPointUnit() { ResetFloatingPoint(); }
}  // namespace

void ResetMathErrors() {
  ResetFloatingPointUnit();
  MathErrors().g_mathErrorKind = 0;
  MathErrors().g_mathErrorCode = 0;
}

int GetMathErrorCode() {
  MathErrorState& s = MathErrors();
  if (s.g_mathErrorCode) return 0;
  int kind = 0;
  int raised = std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INVALID);
  // Several flags can be raised at once, and this order picks the one reported.
  if (raised & FE_DIVBYZERO) kind = 131;
  else if (raised & FE_OVERFLOW) kind = 132;
  else if (raised & FE_UNDERFLOW) kind = 133;
  else if (raised & FE_INVALID) kind = 129;
  s.g_mathErrorKind = kind;
  if (kind) s.g_mathErrorCode = kMsgFloatingPointFault;
  return kind;
}

MessageId ReportMathError() {
  MathErrorState& s = MathErrors();
  MessageId code = s.g_mathErrorCode;
  if (code == 0) {
    GetMathErrorCode();
    code = s.g_mathErrorCode;
  }
  if (code == kMsgFloatingPointFault) {
    ResetFloatingPointUnit();
    char text[80] = "";
    // Kind 131 loads message 131 + 14971 = 15102; an empty result falls back to the fixed text
    // below.
    if (s.g_mathErrorKind >= 129 && s.g_mathErrorKind <= 139)
      LoadStringRaw(text, s.g_mathErrorKind + 14971, sizeof text);
    if (!text[0]) std::snprintf(text, sizeof text, "math error");
    SetLastErrorMessage(kMsgFloatingPointText, text);
    ResetFloatingPointUnit();
    s.g_mathErrorKind = 0;
    code = kMsgLastMathError;
  }
  s.g_mathErrorCode = 0;
  return code;
}

}  // namespace qv
