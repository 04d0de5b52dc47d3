#pragma once
// The file arguments of .INCLUDE, .LIB and .PATH statements, and the .INCLUDE handler.
#include <string>

#include "core/message_id.h"
#include "core/paths.h"

namespace qv {


// Splits a statement into its file argument and, for ".PATH", its kind word (DATA 0,
// LIB/LIBRARY 1, PIC/PICTURE 2, anything else -1; stored only when kind is given). The
// rest of the statement, trimmed, is the path; a quoted path loses its quotes. A quote at
// only one end makes the statement the subject of the next message and gives 15047.
MessageId ParsePathStatement(std::string& path, int* kind, const char* statement);

// .PATH: the kind word and folder list are added to the circuit's DATA, LIBRARY or
// PICTURE path list; another kind word gives 10945 (reported by the caller).
MessageId HandlePathStatement(const char* statement);

// .INCLUDE and .INC: the file argument, cut to 260 characters, opened as the next row of
// the include stack.
MessageId HandleIncludeStatement(const char* statement);

}  // namespace qv
