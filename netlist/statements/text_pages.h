#pragma once
// How statements that are not parts enter a compile of a schematic: the statements of its
// text pages (and those placed as grid texts on its pages) become the circuit's statement
// list, and passes over that list apply search paths, definitions, arrays, warnings,
// .TR limits and the .LOADOP / .SKIP_L_LOOP flags, and read model statements and
// libraries. The options, .IC / .NODESET and later passes read the same list.
#include "core/message_id.h"
#include "netlist/expansion/expand_records.h"

namespace qv {

struct CompileDocument;

// Services of parts of the compiler and the editors that are not built here. Unset: the
// statement has no further effect.
struct TextPageHooks {
  // A .WARNING statement becomes a run warning of the circuit document.
  MessageId (*parseWarning)(CompileDocument& document, const char* statement,
                            const SourceRef& source) = nullptr;
};
TextPageHooks& TextPageHookTable();

// The source a statement of the list gives to messages: a grid text placed on a page
// (kind 1) or a line of a text page or file (kind 2), in the statement's scope.
SourceRef StatementSourceOf(const TextStatementRecord& record);

// A definition parser's result as a compile result: its failures were reported, except
// that exhausted memory is reported here; both give 15055.
MessageId DefinitionParseResult(MessageId result);

// The statement text without leading white space.
const char* StatementText(const TextStatementRecord& record);

// Rebuilds the statement list from the schematic's statement grid texts and text pages
// and runs the passes over it. Mode 0 (a compile for a run or a look-up) also runs the
// passes marked run only (.WARNING, part names, .SKIP_L_LOOP, .LOADOP, .TR, models and
// libraries); other modes (computing a value) leave them out. 0, or the first failure
// (15055 after a report).
MessageId ReadTextPageStatements(CompileDocument& document, int mode);

// Every .NODESET and .IC statement of the list, expanded in its scope, is kept for the
// initial-condition table that is built after the devices. 0 or 15055 after a report.
MessageId ApplyIcNodesetStatements(CompileDocument& document);

// Compile steps: the text pages in PrepareCircuit's mode, and the .IC / .NODESET
// statements with the SPICE text's number format (NUMDGT) applied to the limits rows.
MessageId ReadTextPagesStep(CompileDocument& document);
MessageId ApplyIcNodesetStep(CompileDocument& document);

}  // namespace qv
