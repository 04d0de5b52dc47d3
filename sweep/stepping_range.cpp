/*
 * Reads a range text of high, low and step, in that order, and makes the step usable. Log ranges
 * are checked before the step is adjusted, since the adjustment divides by the low end and may
 * invert the step.
 */
#include "sweep/stepping_range.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/value_list.h"

namespace qv {

MessageId CheckLogStepping(double low, double high, double step) {
  if (step == 0.0 || step == 1.0 || step < 0.0) return kMsgLogStep;
  // Zero must be caught before the sign test, which would take it for positive.
  if (low == 0.0 || high == 0.0) return kMsgLogZeroEnd;
  if ((low < 0.0) != (high < 0.0)) return kMsgLogSameSign;
  return kMsgOk;
}

double AdjustStepToRange(bool log, double low, double high, double step) {
  if (!log) {
    const double size = std::min(std::fabs(step), std::fabs(high - low));
    if (size == 0.0 && high != low) return high - low;
    return high >= low ? size : -size;
  }
  const double full = high / low;
  double ratio = step;
  if ((full > 1.0) != (ratio > 1.0)) ratio = 1.0 / ratio;
  if (full > 1.0 ? ratio > full : ratio < full) ratio = full;
  return ratio;
}

MessageId ReadSteppingRange(const std::string& text, bool log, SteppingRange& range) {
  range = SteppingRange{};
  int count = 0;
  MessageId error = kMsgOk;
  std::vector<double> values = ParseNumberList(text.c_str(), count, error);
  if (error) return error;
  values.resize(std::min<std::size_t>(values.size(), static_cast<std::size_t>(std::max(count, 0))));
  range.count = static_cast<int>(values.size());
  if (values.empty()) return kMsgIllegalStepValue;
  range.high = values[0];
  range.low = values.size() > 1 ? values[1] : values[0];
  // "10,2" yields step 8, one case across the span.
  range.step = values.size() > 2 ? values[2] : range.high - range.low;
  if (log) {
    if (MessageId r = CheckLogStepping(range.low, range.high, range.step)) return r;
  } else if (range.step == 0.0 && range.low != range.high) {
    return kMsgIllegalStepValue;
  }
  range.step = AdjustStepToRange(log, range.low, range.high, range.step);
  return kMsgOk;
}

}  // namespace qv
