#pragma once
// Value texts of model parameters: computing them, and writing numbers back in the
// engineering form with a SPICE scale suffix.
#include <string>
#include <string_view>

#include "core/message_id.h"

namespace qv {

struct ModelDocument;

// Computes a value text (a number or an expression) through the document's evaluator hook,
// without one through the core's number-text evaluator. Returns 0 or the failure.
MessageId EvaluateModelValueText(ModelDocument& doc, std::string_view text, double* value,
                                 bool* runTime);

// The number in the engineering form with a scale suffix at the given precision, trimmed.
std::string FormatModelNumber(double value, int precision);

}  // namespace qv
