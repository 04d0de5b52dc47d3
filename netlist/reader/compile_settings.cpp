/*
 * Holds the one settings record that compiles read and answers questions about the program's state
 * from it. Start-up and a state reset both point the preferences at local defaults, and callers
 * rebind them through the returned reference.
 */
#include "netlist/reader/compile_settings.h"

#include "core/analysis_kind.h"
#include "core/state_registry.h"

namespace qv {
namespace {

// The values the settings point at until the program binds them to its preferences.
struct OwnDefaults {
  int checkDcPathToGround = 0;
  int addDcPathToGround = 0;
  int addDcPathWarning = 1;
  int floatingNodesCheck = 0;
  int addParenthesesToDefine = 1;
  int acSignalWarning = 1;
  int partNodeSameWarning = 1;
};

OwnDefaults g_defaults;
CompileSettings g_settings;

void ResetCompileSettings() {
  g_defaults = OwnDefaults{};
  OwnDefaults& d = g_defaults;
  // Drops the program's bindings and hooks too, so they must be bound again after a reset.
  g_settings = CompileSettings{&d.checkDcPathToGround, &d.addDcPathToGround, &d.addDcPathWarning,
                               &d.floatingNodesCheck,  &d.addParenthesesToDefine, &d.acSignalWarning,
                               &d.partNodeSameWarning, nullptr, nullptr, false};
}

bool Reset() {
  ResetCompileSettings();
  return RegisterStateReset(&ResetCompileSettings);
}
// Must stay below g_defaults and g_settings: initialisation runs in order of definition, and until
// this runs the preference pointers are null.
const bool g_registered = Reset();

constexpr int kAcAnalysis = 1;

}  // namespace

CompileSettings& ProgramCompileSettings() {
  (void)g_registered;
  return g_settings;
}

// The null test comes first, so an unset hook answers false instead of being called.
bool BatchListRunning() { return g_settings.batchRunActive && g_settings.batchRunActive(); }
bool DemoPlayerRunning() { return g_settings.demoPlaying && g_settings.demoPlaying(); }

bool CompilingForAcAnalysis() { return CurrentAnalysis().g_analysisKind == kAcAnalysis; }

}  // namespace qv
