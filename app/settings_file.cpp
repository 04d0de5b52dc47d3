/*
 * Reads, writes and resets the settings file, a text file of named sections. g_sections maps each
 * name to its handler, and SettingsSections runs the same table for both directions, each handler
 * asking the file whether it is writing. Sections without a handler are kept as raw lines in
 * g_keptSections, so a load followed by a save does not lose them. LoadSettings starts from the
 * defaults and returns to them if the read fails; SaveSettings builds the text in memory and
 * replaces the file only when the content differs.
 */
#include "app/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "app/app_state.h"
#include "app/att_settings_section.h"
#include "app/palettes_section.h"
#include "app/probe_settings_section.h"
#include "core/color_table.h"
#include "app/find_in_files.h"
#include "app/led_color_types.h"
#include "app/preferences.h"
#include "app/print_macros.h"
#include "app/text_styles.h"
#include "app/optimizer_settings.h"
#include "app/tip_file.h"
#include "app/global_settings.h"
#include "app/component_buttons.h"
#include "app/profile_file.h"
#include "app/settings_defaults.h"
#include "core/history_list.h"
#include "core/key_writers.h"
#include "core/path_groups.h"
#include "core/paths.h"
#include "core/section_dispatch.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "editor/schematic_search.h"
#include "editor/text_search.h"
#include "expr/calculator.h"

namespace qv {
namespace {

// These small functions give owners with other names or extra arguments the one-argument shape the
// section table needs.
MessageId RecentFilesSection(SettingsFile& file) { return SerializeRecentFileSection(file, false); }
MessageId CalculatorHistorySection(SettingsFile& file) { return Calculator().history.Serialize(file, true); }
MessageId PathGroupsSectionHandler(SettingsFile& file) { return SerializePathGroupsSection(file); }
MessageId TextSearchHistorySection(SettingsFile& file) { return TextAreaSearchTextSection(file); }
MessageId SchematicSearchHistorySection(SettingsFile& file) { return SchematicSearchTextSection(file); }
MessageId TextReplaceHistorySection(SettingsFile& file) { return TextAreaReplaceTextSection(file); }

// A null handler means the section has no owner yet: CallRow then uses KeptSectionHandler.
// SetSettingsSectionHandler can fill a row in at run time.
SettingsSection g_sections[kSettingsSectionCount] = {
    {"Main", MainSectionHandler, 0},
    {"Global Settings", GlobalSettingsSectionHandler, 0},
    {"Preferences", PreferencesSectionHandler, 0},
    {"Optimizer Settings", OptimizerSettingsSectionHandler, 0},
    {"Palettes", PalettesSectionHandler, 0},
    {"Printer", PrinterSectionHandler, 0},
    {"Tool Windows", nullptr, 0},
    {"Component Palette", nullptr, 0},
    {"Main Toolbar", nullptr, 0},
    {"Cir Default ToolBar", nullptr, 0},
    {"Txt Default ToolBar", nullptr, 0},
    {"LBR Default ToolBar", nullptr, 0},
    {"G2D Default ToolBar", nullptr, 0},
    {"G3D Default ToolBar", nullptr, 0},
    {"PFM Default ToolBar", nullptr, 0},
    {"MCL Default ToolBar", nullptr, 0},
    {"Tool Bitmaps", nullptr, 0},
    {"Last Loaded Files", RecentFilesSection, 0},
    {"Last Used Components", nullptr, 0},
    {"Last Used Calculator Expressions", CalculatorHistorySection, 0},
    {"Last Used Schematic Search Text", SchematicSearchHistorySection, 0},
    {"Last Used Text Area Search Text", TextSearchHistorySection, 0},
    {"Last Used Text Area Replace Text", TextReplaceHistorySection, 0},
    {"Component Files", nullptr, 0},
    {"Shape Files", nullptr, 0},
    {"Package Files", nullptr, 0},
    {"Probe", ProbeSettingsSection, 0},
    {"Tip", TipSectionHandler, 0},
    {"AttSettings", AttSettingsSectionHandler, 0},
    {"FindInFile", FindInFileSectionHandler, 0},
    {"Analog LED Types", AnalogLedTypesSection, 0},
    {"Master Style", MasterStyleSectionHandler, 0},
    {"IBIS", nullptr, 0},
    {"Path Groups", PathGroupsSectionHandler, 0},
};

// Keyed by section name. Filled on reading, written back on saving, and emptied by ResetSettings.
std::map<std::string, std::vector<std::string>> g_keptSections;

void ResetKept() { g_keptSections.clear(); }
// The variable exists for its initializer, which registers the reset during program start.
const bool g_registered = RegisterStateReset(&ResetKept);

// A section without its owner: its lines are kept as read and written back.
MessageId KeptSectionHandler(SettingsFile& file) {
  // A section never read gets an empty entry here, so writing it adds no lines.
  std::vector<std::string>& lines = g_keptSections[file.currentSection];
  if (file.Writing()) {
    for (const std::string& line : lines) file.WriteText(EncodeKeyValueText(line) + "\n");
    return file.error;
  }
  // Reading replaces the lines; without this a second load would append them again.
  lines.clear();
  while (file.ReadSectionLongLine() == 1) lines.push_back(file.currentLine);
  return file.error;
}

// Every row is given to the dispatcher with a handler: the kept-section one stands in
// for an owner that is not built. The current section name travels in the file.
struct DispatchRow {
  const char* name;
  MessageId (*handler)(SettingsFile& file);
  char firstLetter;
};

// The dispatcher passes a handler nothing but the file, so the row index is built into the
// function. The handler is looked up at each call, which is why one installed after the dispatch
// table was built still takes effect.
template <int I>
MessageId CallRow(SettingsFile& file) {
  // Must be set before the call, as KeptSectionHandler uses it as its key.
  file.currentSection = g_sections[I].name;
  SettingsSectionHandler handler = g_sections[I].handler ? g_sections[I].handler : KeptSectionHandler;
  return handler(file);
}

template <int... I>
std::array<DispatchRow, kSettingsSectionCount> MakeRows(std::integer_sequence<int, I...>) {
  return {DispatchRow{g_sections[I].name, &CallRow<I>, 0}...};
}

bool ScreenDiffers(int width, int height) {
  AppState& app = App();
  if (!app.screenKnown) {
    // Without a window layer the stored size stands for the screen.
    app.screenWidth = width;
    app.screenHeight = height;
    // An unknown screen never counts as changed; the adopted size is what the next save writes.
    return false;
  }
  return width != app.screenWidth || height != app.screenHeight;
}

}  // namespace

// Names match without regard to case. A null handler turns the section back into kept lines, and
// false means that no row has the name.
bool SetSettingsSectionHandler(std::string_view name, SettingsSectionHandler handler) {
  for (SettingsSection& row : g_sections)
    if (EqualNoCase(row.name, name)) {
      row.handler = handler;
      return true;
    }
  return false;
}

std::map<std::string, std::vector<std::string>>& KeptSettingsSections() { return g_keptSections; }

std::string SettingsFilePath() { return UserFilePath(kSettingsFileName); }

MessageId MainSectionHandler(SettingsFile& file) {
  PathState& paths = Paths();
  if (file.Writing()) {
    WriteFileHeader(file, "QVLT.DAT", file.fileVersion);
    WriteKeyValue(file, "QVLTDATA", paths.userPaths[kPathData]);
    WriteKeyValue(file, "ModelLibPath", paths.userPaths[kPathLibrary]);
    WriteKeyValue(file, "PicturePath", paths.userPaths[kPathPicture]);
    char screen[40];
    std::snprintf(screen, sizeof screen, "%d,%d", App().screenWidth, App().screenHeight);
    return WriteKeyValue(file, "Screen", screen);
  }
  // The file type line may stand anywhere in the section, but without it the read fails. The paths
  // may already have been changed by then, which is why LoadSettings resets everything after a
  // failure.
  bool typeSeen = false;
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    if (key == "FILETYPE") {
      typeSeen = typeSeen || EqualNoCase(value, "QVLT.DAT") || EqualNoCase(value, "QV5.DAT");
    } else if (key == "SCREEN") {
      // "1920,1080" gives 1920, since atoi stops at the comma, and 1080 from the text after it.
      // Without a comma the height is 0.
      const std::size_t comma = value.find(',');
      const int width = std::atoi(value.c_str());
      const int height = comma == std::string::npos ? 0 : std::atoi(value.c_str() + comma + 1);
      if (ScreenDiffers(width, height)) App().g_screenChanged = 1;
    } else if (key == "VERSION") {
      file.fileVersion = ParseVersionText(value);
    } else if (key == "QVLTDATA" || key == "QV5DATA") {
      paths.userPaths[kPathData] = value;
    } else if (key == "MODELLIBPATH") {
      paths.userPaths[kPathLibrary] = value;
    } else if (key == "PICTUREPATH") {
      paths.userPaths[kPathPicture] = value;
    }
  }
  if (!typeSeen) return kMsgBadFileFormat;
  return file.error;
}

MessageId SettingsSections(SettingsFile& file) {
  // Built once, on the first call; later handler changes still apply, because CallRow reads
  // g_sections itself.
  static std::array<DispatchRow, kSettingsSectionCount> rows =
      MakeRows(std::make_integer_sequence<int, kSettingsSectionCount>{});
  MessageId result;
  if (file.Writing()) {
    file.fileVersion = kSettingsFileVersion;
    result = DispatchFileSections(file, rows.data(), kSettingsSectionCount);
  } else {
    // The first line decides the format: a bare "5.3" or "5.30" marks the legacy layout, which has
    // its own reader. Any other line goes on to the section dispatcher.
    file.ReadSectionLongLine();
    if (file.currentLine == "5.3" || file.currentLine == "5.30") {
      file.fileVersion = kLegacySettingsVersion;
      result = SerializeLegacySettings(file);
    } else {
      result = DispatchFileSections(file, rows.data(), kSettingsSectionCount);
      // Done after all sections are read, because the placements must be in memory before they can
      // be dropped.
      if (result == kMsgOk && App().g_screenChanged) ForgetSavedWindowPlacements();
    }
  }
  // The file is closed on success and failure alike, and an earlier error takes precedence over
  // one from closing.
  const MessageId closed = file.Close();
  return result ? result : closed;
}

namespace {

// True when the file holds exactly the text (one byte more is read to see a longer file).
bool FileHolds(const std::string& path, std::string_view text) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  // For a text of 10 bytes up to 11 are read: a file of 12 gives 11, which differs from 10, so a
  // longer file that merely starts with the text does not match.
  std::string held(text.size() + 1, '\0');
  const std::size_t got = std::fread(held.data(), 1, held.size(), in);
  std::fclose(in);
  return got == text.size() && std::string_view(held.data(), got) == text;
}

}  // namespace

MessageId SaveSettings() {
  const AppState& app = App();
  // Batch runs, frozen settings and a playing demo leave the file untouched, and this counts as
  // success.
  if (app.g_batchMode || app.g_settingsFrozen || app.g_demoPlaying) return kMsgOk;
  const std::string path = app.settingsPath;
  if (path.empty()) return kMsgOk;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(fs::path(path).parent_path(), ec);
  // The settings are written into memory first: a file that already holds them is left
  // alone (a command-line run changes nothing and saves itself the write and the rename).
  char* bytes = nullptr;
  std::size_t size = 0;
  SettingsFile file;
  // The stream's buffer and size are valid only after a flush or close. Both branches below close
  // the file, so the text may be copied after them; the buffer is then released with free.
  MessageId result = file.CreateOnStream(open_memstream(&bytes, &size), path);
  if (result == kMsgOk) result = SettingsSections(file);
  else file.Close();
  const std::string text = result == kMsgOk && bytes ? std::string(bytes, size) : std::string();
  std::free(bytes);
  if (result != kMsgOk) return result;
  if (FileHolds(path, text)) return kMsgOk;
  // The new file is written beside the old one (under a name of this process) and takes
  // its place only when complete.
  const std::string temporary = path + ".new-" + std::to_string(getpid());
  // Cleared so that the code passed on after a failed open does not stem from an earlier call.
  errno = 0;
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) return OpenFailureToMessageId(errno);
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  // Closing flushes the last buffered bytes, so a full disk may show up only here; both results
  // must be good before the old file is replaced.
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) result = kMsgWriteFailed;
  if (result == kMsgOk) {
    // The temporary file lies in the same folder, so the rename stays on one file system and
    // readers see either the old file or the complete new one.
    fs::rename(temporary, path, ec);
    if (ec) result = kMsgErrnoBase + ec.value();
  }
  // The rename's error is already in result, so ec can be used again. After any failure the old
  // settings file is still in place.
  if (result != kMsgOk) fs::remove(temporary, ec);
  return result;
}

// With resetPaths false the user's folders are left as they are, while all other areas return to
// their defaults.
void ResetSettings(bool resetPaths) {
  if (resetPaths) InitDefaultPaths(true);
  ResetGlobalSettingTexts(true);
  ResetComponentButtonSettings();
  RestoreSettingsDefaults();
  App().g_statusBarAtStartup = 1;
  g_keptSections.clear();
}

void LoadSettings() {
  // Defaults come first, so settings absent from the file keep a defined value.
  ResetSettings(true);
  ReadProfileNames();
  SettingsFile file;
  const std::string path = App().settingsPath;
  // An empty path is treated like errno 2, a file that does not exist, and ends in the defaults.
  // The function returns nothing, so callers do not learn of a failed load.
  MessageId result = path.empty() ? kMsgErrnoBase + 2 : file.OpenRead(path);
  if (result == kMsgOk) result = SettingsSections(file);
  else file.Close();
  if (result == kMsgOk) {
    InitDefaultPaths(false);
  } else {
    // No half-read file leaves a mix of its values and the defaults.
    ResetSettings(true);
  }
}

}  // namespace qv
