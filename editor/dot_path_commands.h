#pragma once
// The Paths dialog's ".Path...": the user path lists written into a circuit as ".PATH"
// commands, one per chosen kind. A kind's first ".PATH" grid text takes the new command
// and its later ones go; in text pages every ".PATH" statement of a chosen kind goes, and
// a kind that no grid text took is appended to the circuit's text page. One undo step
// ".Path" takes it all back.
#include <array>
#include <string>

namespace qv {

class CCTDoc;

// kinds: DATA, LIBRARY, PICTURE chosen; lists: the three path lists (blanks at both ends
// are dropped). True when the circuit changed.
bool WriteDotPathCommands(CCTDoc& document, const std::array<bool, 3>& kinds, const std::array<std::string, 3>& lists);

}  // namespace qv
