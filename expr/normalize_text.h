#pragma once
// Tidies an expression text before it is compiled: blanks at both ends removed, runs of
// signs folded into one sign, runs of blanks collapsed to one.
#include <string>

namespace qv {

void NormalizeExpressionText(std::string& text);

}  // namespace qv
