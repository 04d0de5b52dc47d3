#pragma once
// The range of a stepped value: high, low and step read from a text, the log stepping
// rules and the step turned and limited to its range. The DC sweep's variables and the
// distortion analysis's input amplitude use them.
#include <string>

#include "core/message_id.h"

namespace qv {

inline constexpr MessageId kMsgIllegalStepValue = 13281;  // "%EIllegal Step value."
inline constexpr MessageId kMsgLogSameSign = 13585;
inline constexpr MessageId kMsgLogStep = 13586;
inline constexpr MessageId kMsgLogZeroEnd = 13587;

// 0, 13586 (a step of 0, 1 or below 0), 13587 (an end at 0) or 13585 (ends of different
// signs).
MessageId CheckLogStepping(double low, double high, double step);

// Linear: the step's size limited to |high - low|, with the sign of high - low (a zero
// step between different ends becomes the whole range). Log: the ratio turned towards
// the far end and limited to it.
double AdjustStepToRange(bool log, double low, double high, double step);

struct SteppingRange {
  double high = 0.0, low = 0.0, step = 0.0;
  int count = 0;  // values the text gave
};

// "high[,low[,step]]": with one value low = high; with fewer than three the step is
// high - low. Then the log rules (log stepping) or a zero step between different ends
// (13281, linear) are errors; the step is adjusted to the range. Texts that are not
// numbers give the number reader's error.
MessageId ReadSteppingRange(const std::string& text, bool log, SteppingRange& range);

}  // namespace qv
