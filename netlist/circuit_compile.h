#pragma once
// The compiler's records of a circuit document. A circuit document (schematic or SPICE
// text) owns its element list; what the compiler keeps per document besides it (the
// attribute expander and scope table, the model table and instances, the pipeline's
// marks) lives here, made on the first compile and released when the document closes.
#include "core/history_list.h"
#include "core/message_id.h"
#include "netlist/compile_pipeline.h"
#include "netlist/expansion/expand_records.h"
#include "netlist/models/model_document.h"
#include "netlist/statements/statement_analysis.h"

namespace qv {

class CCTDoc;

struct CircuitCompileData {
  ExpansionCircuit expansion;
  ModelDocument models;
  CompileDocument compile;
  // Where the text's analysis statements go: the analysis document's limits and
  // stepping entries, set by the run entry (unset: the statements change nothing).
  AnalysisStatementTarget analysisTarget;
};

// The document's records, made on first use and bound to the document.
CircuitCompileData& CompileDataOf(CCTDoc& document);

// The run's model hooks every circuit's models take (stepped, Monte Carlo and swept values
// reaching instances built in the middle of a run, run-time dependent model values):
// the fields markRunTimeDependent, applyStepping, applyMonteCarlo and applySweep.
ModelHooks& RunModelHooks();
// The records of a document that has them; null otherwise.
CircuitCompileData* FindCompileData(const CCTDoc& document);
// Forgets a document's records (when the document goes away).
void ReleaseCompileData(const CCTDoc& document);

// The full compile of a document for a run: its records made current, then the pipeline.
MessageId CompileCircuitDocument(CCTDoc& document, bool expandMacros);

// The line (from 0) of the text statement or part the last compile error was recorded
// for; -1 when none was recorded.
int RecordedErrorLine();
// The file that line is in when it is not the circuit's own (an included file); empty
// otherwise.
std::string RecordedErrorFile();

// Pipeline steps that need the document: the SPICE text pass over the document's text
// page, and the flattening step (node numbering of a SPICE text; macros and subcircuits
// are not expanded yet).
void InstallDocumentCompileSteps();

}  // namespace qv
