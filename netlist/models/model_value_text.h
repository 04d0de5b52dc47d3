#pragma once
// Value texts of model parameters: computing them (numbers are written back with
// FormatModelNumber, devices/model_type_table.h).
#include <string>
#include <string_view>

#include "core/message_id.h"
#include "devices/model_type_table.h"

namespace qv {

struct ModelDocument;

// Computes a value text (a number or an expression) through the document's evaluator hook,
// without one through the core's number-text evaluator. Returns 0 or the failure.
MessageId EvaluateModelValueText(ModelDocument& doc, std::string_view text, double* value,
                                 bool* runTime);

}  // namespace qv
