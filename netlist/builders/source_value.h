#pragma once
// The VALUE text of an independent SPICE source (V and I lines, batteries, analog state
// parts): a DC value, an AC magnitude and phase, and at most one transient function
// (PULSE, SIN, EXP, PWL with its repeat blocks and scale factors, SFFM, NOISE, GAUSSIAN),
// each value optionally followed by a LOT or DEV tolerance. The part attribute dialog and
// the SPICE export use the same reading in a field-text mode that only splits the text.
#include <string>
#include <string_view>

#include "core/message_id.h"

namespace qv {

struct CircuitElement;
struct SpiceSource;

inline constexpr MessageId kMsgPwlMissingValue = 10621;      // "%EMissing vn value in PWL."
inline constexpr MessageId kMsgNeedTwoValues = 10622;        // "%ENeed at least two values for '%s'."
inline constexpr MessageId kMsgStimulusInPwl = 10623;        // "...Stimulus not supported in PWL."
inline constexpr MessageId kMsgPwlMissingFor = 10624;        // "%EMissing FOR value in PWL."
inline constexpr MessageId kMsgPwlExpectingFor = 10625;      // "%EExpecting FOR or FOREVER in PWL."
inline constexpr MessageId kMsgPwlEndBeforeRepeat = 10626;   // "%EENDREPEAT before REPEAT in PWL"
inline constexpr MessageId kMsgPwlMissingEnd = 10627;        // "%EMissing ENDREPEAT in PWL."
inline constexpr MessageId kMsgPwlFile = 10628;              // "...FILE not supported in PWL."
inline constexpr MessageId kMsgPwlMissingTimeScale = 10629;  // "...Missing Value after TIME_SCALE_FACTOR."
inline constexpr MessageId kMsgPwlMissingValueScale = 10630; // "%EMissing Value after VALUE_SCALE_FACTOR."
inline constexpr MessageId kMsgPwlEmptyRepeat = 10632;       // "%EEmpty REPEAT ENDREPEAT block in PWL."
inline constexpr MessageId kMsgPwlZeroTimeScale = 10633;     // "%ETIME_SCALE_FACTOR can not be zero."
inline constexpr MessageId kMsgGaussianWidth = 10634;        // "%EWIDTH must be positive."
inline constexpr MessageId kMsgIllegalValue = 10635;         // "%EIllegal value '%s'."
inline constexpr MessageId kMsgSecondDcValue = 10839;        // "%EAlready have a DC value."

// The transient functions: keyword, name shown in the part attribute dialog, function
// kind (the source record's form) and number of parameters (-1 variable).
struct SourceFunctionRow {
  const char* keyword;
  const char* displayName;
  int kind;
  int parameterCount;
};
inline constexpr int kSourceFunctionCount = 9;
extern const SourceFunctionRow SourceFunctionTable[kSourceFunctionCount];

// The row of a keyword (any case; "SINE" is SIN), or null. The empty keywords of None and
// Define match nothing.
const SourceFunctionRow* FindSourceFunction(std::string_view keyword);

// The texts of a value in field-text mode: slot 0 the DC value, 1 the AC magnitude, 2 the
// AC phase, 3 on the function's parameters (for PWL slot 3 holds the whole text after
// the keyword). Empty for what the text does not give.
inline constexpr int kSourceFieldCount = 10;
struct SourceFieldTexts {
  int functionKind = 0;
  std::string fields[kSourceFieldCount];
};

// Reads the value text into the source (or, with fields, only splits it into fields and
// touches no source). With report false no message is shown; the result codes stay the
// same: 0, or 15055.
MessageId ParseSourceValue(SpiceSource* source, bool report, SourceFieldTexts* fields,
                           const CircuitElement* part, std::string_view valueText);

}  // namespace qv
