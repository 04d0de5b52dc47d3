#pragma once
// Floating-point faults are collected, never trapped: arithmetic runs with exceptions
// masked, and after a piece of numeric work the caller asks ReportMathError, which turns
// a pending fault into 15061 with the stored text "Floating point '<kind>'.".
#include <cstdint>

#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgFloatingPointFault = 15071;  // pending fault, kind in g_mathErrorKind
inline constexpr MessageId kMsgFloatingPointText = 15003;

struct MathErrorState {
  MessageId g_mathErrorCode = 0;
  std::int32_t g_mathErrorKind = 0;
};
MathErrorState& MathErrors();

// Clears the floating-point status and the pending error.
void ResetMathErrors();
// Maps the floating-point status to a fault kind (129..133) unless a code is pending.
int GetMathErrorCode();
// 0, 15061 (text stored) or the pending code; clears the pending state.
MessageId ReportMathError();

}  // namespace qv
