#include "app/program_startup.h"

#include <filesystem>

#include "analysis/numeric_output_banner.h"
#include "app/app_state.h"
#include "app/settings_file.h"
#include "app/startup_log.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "qv_version.h"

namespace qv {
namespace {

constexpr MessageId kMsgCommandLineError = 10150;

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
  TitleMacros().programVersion = QV_VERSION_TEXT;
  return result;
}

}  // namespace qv
