// The SPICE text pass with the steps that make the text the only source of the analysis
// settings of its circuit.
#include <string>

#include "analysis/limits_data.h"
#include "circuit/circuit_model.h"
#include "circuit/circuit_settings.h"
#include "circuit/compiler_node_names.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "netlist/statements/options_limits.h"
#include "netlist/statements/spice_text_pass.h"
#include "netlist/statements/statement_analysis.h"
#include "netlist/statements/text_node.h"
#include "solver/solver_state.h"
#include "sweep/stepping_entry.h"
#include "core/analysis_kind.h"

namespace qv {
namespace {

// Before the text is read: the sensitivity outputs are dropped; unless the circuit is
// regenerated, the kind's stepping entries and watch list and all limits rows and texts
// are emptied.
void BeginAnalysisSettings(AnalysisStatementTarget& target) {
  for (std::string& output : target.sensitivityOutputs) output.clear();
  if (target.regenerating) return;
  const int kind = CurrentAnalysis().g_analysisKind;
  if (target.stepping && kind >= 0 && kind < kSteppingKindCount)
    for (int i = 0; i < kSteppingUserEntries; ++i) ClearSteppingEntry(target.stepping->entries[kind][i]);
  // UIC is a setting of the text like the others: a text without it runs without it.
  Solver().g_useInitialConditions = 0;
  AnalysisLimitsData* limits = target.limits;
  if (!limits) return;
  if (AnalysisKindLimits* current = limits->Kind(kind)) current->watchExpressions.clear();
  limits->ClearLimitsRows();
  limits->kinds[kLimitsTransient].optionFlags |= kOptionOperatingPoint;
  limits->kinds[kLimitsAc].optionFlags |= kOptionOperatingPoint;
  limits->dcSweep2Method = kSweepNone;
  limits->ClearLimitsTexts();
}

// After a text read without failure: .OP without .TRAN asks for the operating point only,
// and the current kind gets default rows when it has none.
void FinishAnalysisSettings(AnalysisStatementTarget& target) {
  const int kind = CurrentAnalysis().g_analysisKind;
  if (kind < 0) return;
  const CompileState& c = Compile();
  if (!target.regenerating && target.limits && !c.g_tranStatementSeen && c.g_operatingPointRequested)
    target.limits->kinds[kLimitsTransient].optionFlags |= kOptionOperatingPointOnly;
  SetDefaultSpiceLimitsRows(target);
}

}  // namespace

MessageId ReadSpiceTextWithAnalysis(CompileDocument& document) {
  if (!document.circuit) return kMsgOk;
  AnalysisStatementTarget* target = document.analysis;
  if (target) BeginAnalysisSettings(*target);
  // The text names its nodes again: the previous pass's names were cut.
  RebuildTextNodeIndex();

  static const std::string kNoText;
  const CircuitModel& circuit = *document.circuit;
  const bool hasPage = !circuit.pages.empty() && circuit.pages[0].text;
  SpiceTextInput input;
  input.text = hasPage ? circuit.pages[0].text->Text() : kNoText;
  input.document = document.circuit;
  input.filePath = document.filePath;
  input.dialect = DocumentSpiceDialect(document.circuit);
  AnalysisStatements().g_textDialect = input.dialect != kDialectUndetermined ? input.dialect
                                       : Compile().g_defaultSpiceDialect != kDialectUndetermined
                                           ? Compile().g_defaultSpiceDialect
                                           : kDialectAmbiguous;
  const MessageId result = ReadSpiceText(input);
  if (result) return result;
  if (target) {
    MergeDuplicateLimitsRows(*target);
    FinishAnalysisSettings(*target);
  }
  // The default model library ("" stands for NOM.LIB) is searched after the circuit's
  // own libraries.
  document.libraryFiles.push_back("");
  return kMsgOk;
}

}  // namespace qv
