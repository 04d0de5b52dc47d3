// What the application installs at start-up so that compiles read analysis statements,
// options, the global include file and schematic text pages.
#include "netlist/compile_pipeline.h"
#include "netlist/definition_statements.h"
#include "netlist/global_include.h"
#include "netlist/options_statement.h"
#include "netlist/statement_analysis.h"
#include "netlist/text_pages.h"

namespace qv {
namespace {

// The definition statements' parse of a .OPTIONS statement that names SPICE_FORMAT.
MessageId ParseOptionsAtOnce(const char* text, int flag, TextStatementRecord* record) {
  return ParseOptionsStatement(text, flag != 0, record);
}

}  // namespace

void InstallStatementCompileSteps() {
  InstallAnalysisStatementHandlers();
  DefinitionHooks().parseOptions = &ParseOptionsAtOnce;
  CompilePipelineHooks& hooks = PipelineHooks();
  hooks.readTextPageStatements = &ReadTextPagesStep;
  hooks.readGlobalIncludeFile = &ReadGlobalIncludeStep;
  hooks.applyGlobalSettings = &ApplyGlobalSettingsStep;
  hooks.readSpiceText = &ReadSpiceTextWithAnalysis;
  hooks.applyOptionsFirst = &ApplyOptionsFirstPass;
  hooks.applyOptionsSecond = &ApplyOptionsSecondPass;
  hooks.applyIcNodesetStatements = &ApplyIcNodesetStep;
  hooks.processInitialConditions = &BuildInitialConditions;
}

}  // namespace qv
