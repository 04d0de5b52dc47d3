// What the application installs at start-up so that compiles read analysis statements,
// options, the global include file and schematic text pages.
#include "netlist/reader/compile_document.h"
#include "netlist/statements/definition_statements.h"
#include "netlist/statements/global_include.h"
#include "netlist/statements/options_statement.h"
#include "netlist/statements/statement_analysis.h"
#include "netlist/statements/text_pages.h"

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
  hooks.applyOptionsFirst = &ApplyOptionsFirstPass;
  hooks.applyOptionsSecond = &ApplyOptionsSecondPass;
  hooks.applyIcNodesetStatements = &ApplyIcNodesetStep;
  hooks.processInitialConditions = &BuildInitialConditions;
}

}  // namespace qv
