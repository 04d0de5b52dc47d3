#pragma once
// The .OPTIONS statement (also .OPT): the circuit's statements set rows of the options
// table for its compile, plus three names of their own (MAXTIMESTEP, NUMDGT, METHOD).
// Statements of the circuit and the global include file are read before macros and
// subcircuits are flattened (global pass); statements of macro and subcircuit bodies
// after it, where only MAXTIMESTEP is known. An option value can also be written back
// into the circuit's text.
#include <string>

#include "core/message_id.h"

namespace qv {

struct CompileDocument;
struct TextStatementRecord;

inline constexpr MessageId kMsgBadMethod = 11895;       // "%EMethod must be followed by ether GEAR or TRAP."
inline constexpr MessageId kMsgMissingOptionValue = 11896;  // "%EMissing value for '%s'."
inline constexpr MessageId kMsgBadOptionValue = 11897;  // "%EBad value following %s."
inline constexpr MessageId kMsgExpectingToFollow = 11901;   // "%EExpecting '%s' to follow '%s'."

// Global: g_numericDigits is forgotten, then the .OPTIONS statements of scopes 0 and 1
// are read with the options table; otherwise those of scopes above 1, where only
// MAXTIMESTEP is known. Each text after the command word is expanded in its scope first.
// 0 or the first failure (15055 after a report).
MessageId ApplyOptionsStatements(CompileDocument& document, bool global);

// Reads the option assignments of one statement (the text after the command word).
// Unknown names add a "unknown .options parameter" warning (ACCT, LIST, OPTS, ITL5, CPTIME
// and LIMPTS are passed over silently). record: the statement, for error locations (may
// be null). 0 or 15055 after a report.
MessageId ParseOptionsStatement(const char* text, bool global, const TextStatementRecord* record);


// Compile steps: the first pass (with the temperature of a SPICE text taken from the
// options), the second pass, and the global settings applied before each compile.
MessageId ApplyOptionsFirstPass(CompileDocument& document);
MessageId ApplyOptionsSecondPass(CompileDocument& document);
MessageId ApplyGlobalSettingsStep(CompileDocument& document);

}  // namespace qv
