/*
 * Gives the compiler the addresses of the preference fields and two functions for the run state,
 * so values changed later are seen without installing again.
 */
#include "app/compile_settings_binding.h"

#include "app/app_state.h"
#include "app/preferences.h"
#include "netlist/reader/compile_settings.h"

namespace qv {
namespace {

bool BatchModeOn() { return App().g_batchMode != kBatchNone; }
bool DemoPlayerOn() { return App().g_demoPlaying != 0; }

}  // namespace

void InstallCompileSettings() {
  PreferenceState& p = Preferences();
  CompileSettings& s = ProgramCompileSettings();
  // Addresses, not copies: the object behind Preferences() must stay in place while compiles can
  // run.
  s.checkDcPathToGround = &p.checkDcPathToGround;
  s.addDcPathToGround = &p.addDcPathToGround;
  s.addDcPathWarning = &p.dcPathWarning;
  s.floatingNodesCheck = &p.floatingNodesCheck;
  s.addParenthesesToDefine = &p.addParenthesesToDefine;
  s.acSignalWarning = &p.acSignalWarning;
  s.partNodeSameWarning = &p.partNodeSameWarning;
  s.batchRunActive = BatchModeOn;
  s.demoPlaying = DemoPlayerOn;
}

}  // namespace qv
