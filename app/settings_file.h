#pragma once
// The settings file "qvlt.dat" in the user folder: a keyed text file of 34 named
// sections, each read and written by the one handler of the part of the program that
// owns those settings. It is read once at start-up over the defaults and written again
// at the save points (never in batch mode, after a fatal start-up error or while the demo
// plays). A write goes to a temporary file first, so a file that cannot be written keeps
// the old one intact.
//
// Sections whose owner is not built yet (tool bars, probe, IBIS ...) are kept as they
// were read and written back unchanged, so no user setting is lost meanwhile.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/section_file.h"

namespace qv {

inline constexpr std::int32_t kSettingsFileVersion = 0x80000;   // 8.00
inline constexpr std::int32_t kLegacySettingsVersion = 0x5001E; // 5.30
inline constexpr int kSettingsSectionCount = 34;
inline constexpr const char* kSettingsFileName = "qvlt.dat";

class SettingsFile : public SectionFile {
 public:
  bool Writing() const { return mode == kFileWriting; }
  // The section being written or read (sections that share a handler tell themselves
  // apart by it).
  std::string currentSection;
  // Scratch of the section handlers.
  std::array<std::vector<std::string>, 3> lists;
  std::array<std::string, 3> texts;
};

using SettingsSectionHandler = MessageId (*)(SettingsFile& file);

struct SettingsSection {
  const char* name;
  SettingsSectionHandler handler;
  char firstLetter;
};

// Installs the handler of a row (name compared without regard to case); false when no
// row has that name.
bool SetSettingsSectionHandler(std::string_view name, SettingsSectionHandler handler);

// The lines of the sections kept as read (no handler yet), by section name.
std::map<std::string, std::vector<std::string>>& KeptSettingsSections();

// Reads or writes the whole body through the section table by the file's mode; a file
// whose first line is "5.3" or "5.30" is read in that version's fixed order.
MessageId SettingsSections(SettingsFile& file);
// The "Main" section: the file header, the three paths and the screen size.
MessageId MainSectionHandler(SettingsFile& file);

// Writes the settings file when allowed; returns the write's result (0 also when saving
// is not allowed now). A failed write leaves the previous file as it was.
MessageId SaveSettings();
// Defaults, the profile's user and company names, then the file over the defaults; a
// missing or bad file leaves every setting at its default.
void LoadSettings();
// Every setting back to its default; with resetPaths the default paths too.
void ResetSettings(bool resetPaths);

// The path of the settings file ("qvlt.dat" in the user folder).
std::string SettingsFilePath();

// The version 5.3 layout (fixed order, no sections), read and written by the file's mode.
MessageId SerializeLegacySettings(SettingsFile& file);

}  // namespace qv
