#pragma once
// The one dispatcher every executed SPICE statement goes through: element statements by
// their first letter (ElementHandlerTable), dot commands by their command word
// (DotCommandTable).
#include "core/message_id.h"

namespace qv {

// Runs one statement (upper case, lines joined). An unknown first letter or command
// reports 10905 with the offending word, records the error location and gives 15055.
MessageId DispatchStatement(const char* statement);

// Runs one dot command. Only rows accepted in SPICE text are considered; outside scope 1
// (subcircuit and macro bodies, the global include file) only the rows marked for bodies
// run, the others are ignored. A handler's 15055 records the error location.
MessageId DispatchDotCommand(const char* statement);

// The help topic of the dot command a text line begins with (case-insensitive): the
// first row allowed for the window kind (1 schematic: text-page rows; 2 SPICE text:
// SPICE rows; other kinds: any row) whose name is followed by white space, the end or
// "(". 0 when there is none.
int DotCommandHelpTopic(const char* line, int windowKind);

// The help topic of a text line: a dot command's topic, or, in a circuit view, for a line
// beginning with a letter 6000 plus the first electrical type row whose part-name prefix
// is that one letter (upper-cased). 0 when there is none; the view opens the topic.
int StatementHelpTopic(const char* line, int windowKind, bool circuitView);

}  // namespace qv
