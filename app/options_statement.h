#pragma once
// The Global Settings dialog's ".Options": the settings written into a circuit as its one
// top-level .OPTIONS statement. The circuit's top-level .OPTIONS statements (with their
// "+" continuation lines) go from every text page; statements inside .SUBCKT ... .ENDS
// stay. In a schematic, a grid text holding a .OPTIONS statement is kept and rewritten
// when no text page had one; the other such grid texts go. Otherwise the statement is
// added at the end of the page where the first one was removed, else of the circuit's
// text page (in a SPICE text before its .END line, where the reader still sees it).
// The caller makes it one undo step.
#include <string>

namespace qv {

class CCTDoc;

void WriteOptionsStatement(CCTDoc& circuit);

// Adds ".OPTIONS " and the assignments ("ITL1=250 GMIN=1E-9") as a statement of its own
// to the circuit's text page (in a SPICE text before its .END line): read after the
// circuit's other .OPTIONS, its values are the ones that hold. False without a text page.
bool AddOptionsStatement(CCTDoc& circuit, const std::string& assignments);

}  // namespace qv
