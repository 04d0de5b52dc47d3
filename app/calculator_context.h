#pragma once
// The calculator's context in the circuits: while an analysis is current, the names its
// circuit defines (.DEFINE, .PARAM, .FUNC) are expanded in the calculator's expression,
// and RND takes the SEED option. Installed into the expression engine's calculator hooks.
#include <string>

#include "core/message_id.h"

namespace qv {

MessageId ExpandCalculatorText(std::string& text);
int CalculatorSeedOption();

}  // namespace qv
