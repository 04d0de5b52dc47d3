#include "app/program_startup.h"

#include <filesystem>

#include "analysis/numeric_output_banner.h"
#include "app/app_state.h"
#include "app/component_buttons.h"
#include "app/settings_file.h"
#include "app/startup_log.h"
#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "libedit/package_library.h"
#include "qv_version.h"

namespace qv {
namespace {

constexpr MessageId kMsgCommandLineError = 10150;

// The component libraries after the settings: those the settings name, else the default
// library the program ships. A library that cannot be read is reported and left out; false
// when libraries were to be loaded and none could be. A program folder without the default
// library (an engine test's) loads nothing: SPICE text needs no components.
bool LoadComponentLibrariesAtStart() {
  WriteVerboseLog("Start Loading Component Files.");
  std::error_code ec;
  bool loaded = true;
  if (!ComponentLibraries().g_componentLibraries.empty() ||
      std::filesystem::exists(GetDefaultComponentLibraryName(), ec))
    loaded = LoadAllComponentLibraries() == kMsgOk;
  WriteVerboseLog("Finished Load Component Files.");
  return loaded;
}

// The shape libraries before the components, which find their shapes by name: those
// registered, else the library the program ships. A failure is reported and start-up goes
// on (components then draw without their shapes). A program folder without the shipped
// library (an engine test's) loads none.
void LoadShapeLibrariesAtStart() {
  WriteVerboseLog("Start Loading Shape Files.");
  std::error_code ec;
  if (!ShapeLibraries().g_shapeLibraries.empty() || std::filesystem::exists(GetDefaultShapeLibraryName(), ec))
    LoadShapeLibraries();
  WriteVerboseLog("Finished Load Shape Files.");
}

// The package library after the components its packages name: the program's Demo.pkg
// first. A program folder without it (an engine test's) loads no packages.
void LoadPackageLibrariesAtStart() {
  std::error_code ec;
  if (PackageLibraries().g_packageLibraries.empty() && !std::filesystem::exists(DefaultPackageLibraryName(), ec))
    return;
  AddDefaultPackageLibrary();
  LoadPackageLibraries([](const std::string& line) { WriteVerboseLog("%s", line.c_str()); });
}

// Everything the program writes goes into the user folder: it, its data folder (the
// default place of circuits and numeric output) and its library folder (the first of the
// library path: macros and libraries the user makes) exist from the start, so a save, a
// path added in the Paths dialog or a first run finds them. A folder that cannot be made
// is left to the operation that needs it, which names it.
void CreateUserFolders() {
  if (EnsureUserDirectory() != kMsgOk) return;
  std::error_code ec;
  std::filesystem::create_directories(DefaultDataPath(), ec);
  std::filesystem::create_directories(UserFilePath("library"), ec);
}

}  // namespace

std::string CommandLinePath(const std::string& name, int pathKind) {
  std::error_code ec;
  if (std::filesystem::exists(name, ec)) return std::filesystem::absolute(name, ec).lexically_normal().string();
  std::string path = name;
  MakeFullPath(path, pathKind);
  return path;
}

StartupResult LoadStartupLibraries(const std::string& commandLine) {
  StartupResult result;
  InitProgramDirectories();
  AppState& app = App();
  app.g_batchMode = kBatchNone;
  result.commandLine = ParseStartupCommandLine(commandLine);
  const StartupCommandLine& line = result.commandLine;
  app.g_batchMode = line.batchMode;
  app.g_startupAnalysis = line.batchListPath.empty() ? line.startupAnalysis : -1;
  app.g_startupOptimize = line.batchListPath.empty() && line.optimize;
  OpenVerboseLog(line.verboseLog);
  if (HasUnknownSwitch(line.rest)) {
    // A failed start never overwrites the settings file.
    app.g_settingsFrozen = 1;
    ReportMessage("E", kMsgCommandLineError, line.rest.c_str());
    result.fatal = true;
    return result;
  }
  app.settingsPath = SettingsFilePath();
  WriteVerboseLog("Load %s.", app.settingsPath.c_str());
  LoadSettings();
  WriteVerboseLog("Finished Loading %s.", app.settingsPath.c_str());
  CreateUserFolders();
  TitleMacros().programVersion = QV_VERSION_TEXT;
  LoadShapeLibrariesAtStart();
  if (!LoadComponentLibrariesAtStart()) {
    // Without components start-up cannot go on; the failed library was reported.
    app.g_settingsFrozen = 1;
    result.fatal = true;
    return result;
  }
  LoadPackageLibrariesAtStart();
  MapComponentButtons();
  InitPlacementComponent();
  return result;
}

}  // namespace qv
