#pragma once
// The definition statements of a SPICE text: .MODEL, .PARAM, .FUNC, .DEFINE, .OPTIONS
// (.OPT) and .LIB (.LIBRARY). Their handlers pass the statement, with where it came from,
// to the model statement parser, the attribute expander, the options pass or the library
// list. .PARAM, .FUNC and .OPTIONS statements leave a statement record in the circuit so
// that later passes and error messages find them.
#include <string>

#include "core/message_id.h"
#include "netlist/expansion/expand_records.h"

namespace qv {

// What the handlers need of subsystems that are not part of the expander. Unset hooks:
// the statement is recorded and nothing more is done.
struct DefinitionStatementHooks {
  // The options pass of a SPICE_FORMAT option, parsed at once (text after the word).
  MessageId (*parseOptions)(const char* text, int flag, TextStatementRecord* record) = nullptr;
  // Adds a file to the circuit's searched library list 0 (empty name: "NOM.LIB").
  MessageId (*addLibraryFile)(ExpansionCircuit& circuit, const std::string& name) = nullptr;
};
DefinitionStatementHooks& DefinitionHooks();

// A new record holding the statement, with the source fields of the current netlist
// source and scope; null when there is no current circuit.
TextStatementRecord* NewTextStatementRecord(const char* statement);

// The source a record gives to the expander: a statement (kind 2) in the record's scope.
SourceRef RecordSource(const TextStatementRecord& record);

// .PARAM A=1, B={A*2} C 3: every name and value becomes a parameter (kind 13) of the
// record's scope. "=" and "," are optional. 0, or 15055 after a report (11903, 11900).
MessageId ParseParamAssignments(ExpansionCircuit& circuit, const TextStatementRecord& record,
                                const char* statement);

// A .PARAM or .FUNC record read again by the text-page and flattening passes.
MessageId ParseParamOrFuncRecord(ExpansionCircuit& circuit, const TextStatementRecord& record);

// The handlers, entered through the dot-command table.
MessageId HandleModelStatement(const char* statement);
MessageId HandleParamStatement(const char* statement);
MessageId HandleFuncStatement(const char* statement);
MessageId HandleDefineStatement(const char* statement);
MessageId HandleOptionsStatement(const char* statement);
MessageId HandleLibStatement(const char* statement);

// Installs the handlers above in the dot-command table (program start).
void InstallDefinitionStatementHandlers();

}  // namespace qv
