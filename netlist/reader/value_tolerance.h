#pragma once
// Value texts shared by .MODEL parameters and .PARAM definitions: computing a value (a
// number or an expression) and the LOT/DEV tolerance keywords that may follow it.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/message_id.h"
#include "devices/model_records.h"

namespace qv {

// Computes a value text (a number or an expression, through the core's number-text
// evaluator, which reaches the expression engine); sets runTime when the expression reads
// values that change during a run. Returns 0 or the failure.
MessageId EvaluateModelValueText(std::string_view text, double* value, bool* runTime);

// A LOT or DEV tolerance keyword with optional group and distribution (DEV/3/GAUSS).
// Returns the position after what was read; 0 with both flags clear when the text is no
// tolerance keyword. Characters left after the returned position are the caller's error.
std::size_t ParseToleranceKeyword(std::string_view text, bool* lot, bool* dev, int* distribution,
                                  std::string* group);

// Stores a LOT or DEV tolerance: the value text (a number or an expression, with a trailing
// percent sign a fraction of the nominal value). Returns 0, the evaluator's error, or 11863
// for a group outside 0 to 9 (the value being stored already).
MessageId SetTolerance(ToleranceSpec& spec, double nominal, std::string_view valueText, bool lot,
                       std::string_view group, int distribution);

// Empties a tolerance record: no LOT, no DEV, no groups, the global distribution.
void InitToleranceSpec(ToleranceSpec& spec);

}  // namespace qv
