#pragma once
// Value texts of model parameters: delimiting one value token, computing it, and writing
// numbers back in the engineering form with a SPICE scale suffix.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/message_id.h"

namespace qv {

struct ModelDocument;

// Length of the value token at the start of the text: a number with exponent and suffix, a
// name, a group in parentheses, braces or brackets, or parts joined by operators without
// blanks. Ends at a blank, a '%' or an unmatched closing bracket outside every group.
std::size_t ScanModelValueToken(std::string_view text);

// Computes a value text (a number or an expression) through the document's evaluator hook,
// without one through the core's number-text evaluator. Returns 0 or the failure.
MessageId EvaluateModelValueText(ModelDocument& doc, std::string_view text, double* value,
                                 bool* runTime);

// The number in the engineering form with a scale suffix at the given precision, trimmed.
std::string FormatModelNumber(double value, int precision);

}  // namespace qv
