#pragma once
// The application's run-wide facts that other parts of the program read: how it was
// started (batch mode, start-up analysis, start-up log), whether the settings file may be
// written, and the screen the settings were saved on.
#include <string>

namespace qv {

// g_batchMode values.
inline constexpr int kBatchNone = 0;
inline constexpr int kBatchCompare = 1;  // "/R": runs compare with their saved data
inline constexpr int kBatchSave = 2;     // "/S": runs save their data
inline constexpr int kBatchList = 8;     // a batch list without either

struct AppState {
  int g_batchMode = kBatchNone;
  int g_startupAnalysis = -1;      // -1, or 0 /T, 1 /A, 2 /D
  bool g_startupOptimize = false;  // /OPT
  int g_settingsFrozen = 0;        // a fatal start-up error: never overwrite the settings
  int g_screenChanged = 0;         // the settings were saved on a screen of another size
  int g_statusBarAtStartup = 1;
  int g_demoPlaying = 0;
  int g_runStopRequested = 0;
  // The screen the program runs on; unknown without a window layer, in which case the
  // settings file's own "Screen" value is kept as it was read.
  bool screenKnown = false;
  int screenWidth = 0, screenHeight = 0;
  std::string settingsPath;        // "qvlt.dat" in the user folder, named at start-up
};
AppState& App();

}  // namespace qv
