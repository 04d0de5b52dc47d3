#pragma once
// Every hook of the engine (a function pointer through which a lower layer reaches a
// higher one), with a test whether it is set, and the named table of the hooks that wait
// for a feature not built yet. InstallEngine() must leave no other hook unset: the
// start-up test checks it, and a source scan checks that no hook is missing from here.
// Registries of per-kind routines (device kinds, statements, builders, sections) are not
// hooks in this sense: a kind without its routine refuses its parts with a message.
#include <span>
#include <string_view>

namespace qv {

struct HookRow {
  const char* name;      // as the code names it: "Hooks().partName", "SetNodeNameTest"
  bool (*installed)();   // whether it is set now
};
// Test seam: the hooks in layer order.
std::span<const HookRow> EngineHooks();

struct WaitingHooks {
  const char* feature;                  // what is not built yet
  std::span<const char* const> hooks;   // the rows of EngineHooks() waiting for it
};
// Test seam: the hooks that wait, by the feature they wait for.
std::span<const WaitingHooks> HooksWaitingForFeatures();

// Test seam: the feature a hook waits for; null when it must be installed.
const char* FeatureAwaitedBy(std::string_view hook);

// ---- Compile settings ----
// Every setting the compiler reads from the program (the fields of CompileSettings,
// netlist/reader/compile_settings.h), with what feeds it and a test whether the program
// feeds it now. A preference is fed when the compile reads the very value that the
// settings file's key stores; a fact of the program's state when the compile's answer
// follows that fact. The start-up test checks every row after InstallEngine() and a run.
struct CompileSettingRow {
  const char* name;       // as the code names it: "ProgramCompileSettings().checkDcPathToGround"
  const char* source;     // the preference's key, or the fact of the program that feeds it
  bool (*connected)();    // null for a row that waits for a feature not built yet
};
// Test seams: the rows, the settings that wait (by the feature they wait for), and the
// feature one setting waits for.
std::span<const CompileSettingRow> CompileSettingRows();
std::span<const WaitingHooks> SettingsWaitingForFeatures();
const char* FeatureAwaitedBySetting(std::string_view setting);

// Hooks only windows can answer (message owners, a view's frame and file path): the
// window layer installs them when the program has a display (platform/window_layer.h);
// a headless program leaves them unset. Test seams.
std::span<const char* const> HooksInstalledByWindowLayer();
bool InstalledByWindowLayer(std::string_view hook);

}  // namespace qv
