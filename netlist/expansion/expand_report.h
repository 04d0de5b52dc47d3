#pragma once
// How the expander reports: the first error of a compile records its source, then the
// message is shown (unless the circuit is prepared quietly for evaluating a text).
#include "core/message_id.h"
#include "netlist/expansion/expand_records.h"

namespace qv {

struct CircuitElement;
struct CompileDocument;

// Records where the first error of a compile came from: a part or grid text (kind 1) is
// shown directly; a text line (kind 2) is recorded as a line of the scope's file or
// defining document. Nothing when a source is recorded already or no circuit is current.
void SetErrorSource(const SourceRef& source);

// Error sources: the first one of a compile wins. A part in a macro or subcircuit scope
// stands for the calling part of its scope; a part without a page (page -2) records
// nothing.
void SetErrorSourcePart(CompileDocument& document, const CircuitElement* part);
void ClearErrorSource();

// Records the source and reports id with the statement in a "Text:" row and argument as
// the message's "%s" (may be null). Returns 15055.
MessageId ReportStatementMessage(MessageId id, const SourceRef& source, const char* statement,
                                 const char* argument);

// Reports an error of a definition being substituted into text: "Define:" with its
// signature, "File:" (or "Taken From:" and "Used in File:" when the entry comes from
// another scope) and "Expanding:" with the text. Returns 15055.
MessageId ReportDefinitionError(const ExpansionCircuit* circuit, const DefinitionEntry& entry,
                                int scope, const char* text, MessageId id, const char* argument);

// True while messages of definitions are to be given as codes only.
bool DefinitionMessagesQuiet();

}  // namespace qv
