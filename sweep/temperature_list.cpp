/*
 * Turns the text of a Temperature field into the values a run repeats over. The numbers are parsed
 * first; a list is passed on as written, while a range is checked by the shared stepping rules and
 * its cases counted before values are generated from the second number to the first. The output is
 * cleared at the start and filled only once the checks pass, so an error leaves it empty.
 */
#include "sweep/temperature_list.h"

#include <algorithm>
#include <cmath>

#include "core/value_list.h"
#include "sweep/stepping_cases.h"
#include "sweep/stepping_range.h"

namespace qv {

MessageId BuildTemperatureList(const std::string& text, int method, std::vector<double>& temperatures) {
  temperatures.clear();
  int count = 0;
  MessageId error = kMsgOk;
  std::vector<double> values = ParseNumberList(text.c_str(), count, error);
  if (error) return error;
  values.resize(std::min<std::size_t>(values.size(), static_cast<std::size_t>(std::max(count, 0))));
  if (method == 1 || values.empty()) {
    // A list has the case limit of a range.
    if (values.size() > static_cast<std::size_t>(kMaxSteppingCases)) return kMsgSteppingCaseLimit;
    temperatures = std::move(values);
    return kMsgOk;
  }
  const bool log = method == 2;
  const double to = values[0];
  const double from = values.size() > 1 ? values[1] : values[0];
  double step = values.size() > 2 ? values[2] : to - from;
  step = NormalizeStep(log, from, to, step);
  int cases = 0;
  if (log) {
    if (MessageId r = CheckLogStep(from, to, step)) return r;
    cases = CountLogSteps(from, to, step);
  } else {
    if (step == 0.0 && from != to) return kMsgIllegalStepValue;
    cases = step == 0.0 ? 1 : CountLinearSteps(from, to, step);
  }
  if (cases > kMaxSteppingCases) return kMsgSteppingCaseLimit;
  double value = from;
  for (int i = 0; i < cases; ++i) {
    temperatures.push_back(value);
    if (log) {
      value *= step;
      if (step > 1.0 ? std::fabs(value) > std::fabs(to) : std::fabs(value) < std::fabs(to)) value = to;
    } else {
      value += step;
      // A value that passes the far end is put on it: with to = 100 and step 30, 90 is followed by
      // 100.
      if (step > 0.0 ? value > to : value < to) value = to;
    }
  }
  return kMsgOk;
}

}  // namespace qv
