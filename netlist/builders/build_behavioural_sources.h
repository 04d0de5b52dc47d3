#pragma once
// The builders of the expression-driven sources: function sources (NFI, NFV: E and G with
// VALUE, B sources), table sources (NT: E and G with TABLE), Laplace sources (LF: E and G
// with LAPLACE; ZLF, z-domain, turned into Laplace expressions) and the sample-and-hold
// part; and the compile step that compiles their expressions, finds the unknowns a
// function source reads and builds its derivatives.
#include <string>
#include <vector>

#include "core/message_id.h"
#include "devices/behavioural_source_records.h"

namespace qv {

inline constexpr MessageId kMsgTableSyntax = 10833;         // "%ESyntax in table source."
inline constexpr MessageId kMsgTableBracket = 10857;        // "%E%s '%c' in table source."
inline constexpr MessageId kMsgSampleNeedsTiming = 10864;   // "%EEither SAMPLE EXPR or PERIOD must be specified."
inline constexpr MessageId kMsgTableExpression = 10868;     // "%EExpressions within table sources must be enclosed in braces {}."
inline constexpr MessageId kMsgMissingClockFrequency = 10893;  // "%EMissing value for 'CLOCK FREQUENCY'."

// The bracket check of a table text: 0, or the message id with what (Missing / Extra)
// and the character.
MessageId CheckTableText(const std::string& text, std::string* what, char* character);
// The rows of a table text, each of `perRow` numbers (braces hold expressions): 0 or
// 10833. The rows are sorted by their first number, then the first and last doubled.
MessageId ParseTableRows(const std::string& text, int perRow, std::vector<std::vector<double>>& rows);

// Every stand-alone Z of a z-domain expression becomes (EXP(S/(clock))).
std::string ExpandZTransform(const std::string& text, const std::string& clock);

void InstallBehaviouralSourceBuilders();

}  // namespace qv
