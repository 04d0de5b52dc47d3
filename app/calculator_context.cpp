/*
 * Expands a circuit's own names in calculator text through the tables its compile left behind.
 * With no circuit, no analysis, no compile data or no tables, the text stays unchanged and the
 * result is kMsgOk.
 */
#include "app/calculator_context.h"

#include "circuit/cct_doc.h"
#include "core/analysis_kind.h"
#include "core/string_table.h"
#include "netlist/circuit_compile.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/statements/options_table.h"

namespace qv {

MessageId ExpandCalculatorText(std::string& text) {
  CCTDoc* circuit = CurrentCircuit().g_currentCircuitDoc;
  if (!circuit || CurrentAnalysis().g_analysisKind == kNoAnalysis) return kMsgOk;
  CircuitCompileData* data = FindCompileData(*circuit);
  if (!data || !data->expansion.expander.HasTables()) return kMsgOk;
  std::string expanded;
  const MessageId r = ExpandAttribute(data->expansion.expander, expanded, 0, text, true, 1);
  // On failure the caller's expression is overwritten with the error's message, or emptied when
  // none is found.
  if (r != kMsgOk) {
    const char* message = FindStringText(r);
    text = message ? message : "";
    return r;
  }
  text = expanded;
  return kMsgOk;
}

int CalculatorSeedOption() { return OptionsGlobals().values.SEED; }

}  // namespace qv
