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

struct CircuitElement;

inline constexpr MessageId kMsgToleranceExtraText = 11903;    // "%EExtra text '%s' found."
inline constexpr MessageId kMsgToleranceIllegalUse = 11852;   // "%EIllegal use of '%s'."
inline constexpr MessageId kMsgToleranceNoAmount = 11901;     // "%EExpecting '%s' to follow '%s'."

// Where the amount after a tolerance keyword comes from: the next token of the text the
// caller splits.
class ToleranceAmountSource {
 public:
  virtual ~ToleranceAmountSource() = default;
  // The next token; false when there is none.
  virtual bool NextAmount(std::string& amount) = 0;
};

// What a LOT or DEV tolerance written after a value belongs to.
struct ToleranceContext {
  int parameterIndex = -1;              // the parameter the value went to; -1: none
  const CircuitElement* part = nullptr;  // messages name it
  bool report = true;                   // false: the results stay, nothing is shown
  ToleranceSpec* tolerance = nullptr;   // the parameter's record (null: read, store nothing)
  double nominal = 0.0;                 // a percentage is of this value
  // A text parameter: its value text, in which the keyword stands; the value ends before
  // the keyword and the blanks in front of it.
  std::string* stringValue = nullptr;
  ToleranceAmountSource* amounts = nullptr;  // the amount after the keyword
  bool lot = false;                     // out: the keyword found was LOT (else DEV)
};

// Offers a token to the tolerance reader: found tells whether it was a LOT or DEV keyword
// (with its group and distribution), whose amount is then read and attached to the
// parameter's tolerance record with the nominal value. 0, or 15055 after the message
// (extra text after the keyword 11903, a value that is no parameter 11852, a missing
// amount 11901, a failed amount or group with a "Lot #:" or "Dev #:" row).
MessageId ParseToleranceSuffix(ToleranceContext& context, bool& found, std::string_view text);

}  // namespace qv
