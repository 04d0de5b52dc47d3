#pragma once
// The temperature list of a run: every transient, AC and DC run repeats its branches for
// each temperature of the list that its Temperature field gives (the outermost loop of a
// run). A list ("27,50,100") is taken as written; a range "first,second,step" runs from
// the second number to the first (one number: that temperature alone; two: both ends).
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

// method: the Temperature field's 0 linear range, 1 list, 2 log range.
MessageId BuildTemperatureList(const std::string& text, int method, std::vector<double>& temperatures);

}  // namespace qv
