#pragma once
// Where a statement of a text page is defined in the same text: a subcircuit call (an X
// line, read from the first line of its statement, so a double-click on a "+" line of the
// call counts) leads to the ".SUBCKT" line of the subcircuit it names.
#include <string>
#include <vector>

namespace qv {

// The line of the .SUBCKT the call at `line` uses; -1 when the statement is no call or
// the text does not define the subcircuit.
int SubcktDefinitionLine(const std::vector<std::string>& lines, int line);

}  // namespace qv
