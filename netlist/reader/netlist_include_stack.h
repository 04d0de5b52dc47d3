#pragma once
// The include stack of the netlist reader (rows in CompileState::g_includeStack): row 0
// is the outer text, rows 1 to 15 nested .INCLUDE files; g_includeDepth is the current
// row, -1 while the reader is idle.
#include <string_view>

#include "core/message_id.h"
#include "netlist/reader/netlist_source.h"

namespace qv {

inline constexpr MessageId kMsgTooManyIncludes = 10907;  // "%EToo many .includes."

// True while input remains. A source without more lines is popped (and closed) while it
// is an include row, and reading goes on in the row below.
bool HasMoreInput(NetlistSource& source);

// Opens a file as the next row. At the sixteenth level 10907 is reported, nothing is
// opened and the result is 15055. A file that cannot be opened is pushed all the same
// and keeps its error, which the next read of the row returns.
MessageId PushIncludeFile(std::string_view fileName);

// Opens row 0 on a source prepared by the caller and sets the depth to 0.
NetlistSource& OpenOuterSource();

// Before every compile: runs the reader reset hooks of the statement modules, makes the
// reader idle, empties the statement token list and closes every row.
MessageId ResetNetlistReader();

// When a compile's derived data are released: trims the token list, pops and closes
// every row and runs the reader reset hooks.
void CloseNetlistReader();

// Statement modules that keep caches or counters across one read (generated component
// names, print and plot counters ...) register a function that empties them.
using ReaderResetHook = void (*)();
void AddNetlistReaderResetHook(ReaderResetHook hook);

}  // namespace qv
