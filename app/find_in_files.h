#pragma once
// Find in files: searches circuit files, SPICE text files and model libraries in folders
// on disk for a text, a shape, a component definition (electrical type), a component or
// an attribute value, and lists every file that holds a match with the place of its first
// match. The last choices are kept in the settings file's "FindInFile" section. This is the
// search without its window: the dialog, the folder chooser and the opening of a result
// belong to the window layer.
#include <string>
#include <vector>

#include "core/history_list.h"
#include "core/message_id.h"

namespace qv {

class SettingsFile;

// What is searched for (the dialog's radio buttons).
inline constexpr int kFindText = 1802, kFindShape = 1803, kFindDefinition = 1804, kFindComponent = 1805,
                     kFindAttribute = 1806;

struct FindInFilesState {
  int field = kFindText;
  int definition = -1;  // an electrical type, valid when 0 to 148
  int subfolders = 0;
  HistoryList types, texts, paths;  // "Types_", "Text_", "Paths_", 20 entries each
  int stopRequested = 0;            // set by the window's Stop button while a search runs
};
FindInFilesState& FindInFiles();

// One found file: its path and where the match is. A schematic: its page in the high 16
// bits and, on a text page, the match's character offset in the low 16 bits; a SPICE text
// file: the file position of the matching line.
struct FindResult {
  std::string path;
  long long code = 0;
};

struct FindRun {
  std::vector<std::string> lines;  // the result list: paths and messages, in order
  std::vector<FindResult> results;
  int searched = 0, found = 0;
  bool stopped = false;
};

// The next item of a list text ("*.cir;*.lib", "a;\"b;c\""): leading blanks and ";"
// skipped, up to a ";" outside double quotes (the quotes dropped), trimmed; the rest
// stays in the text.
std::string TakeListItem(std::string& list);
// The folders followed level by level by every folder below them, joined by ";".
std::string ExpandSubfolders(const std::string& paths);

// Searches every folder of the paths text for every pattern of the types text (in that
// order), with the state's field, definition and subfolder choice; the texts join their
// history lists. Esc (through the run-time pump) stops the search.
FindRun SearchFiles(const std::string& typesText, const std::string& pathsText, const std::string& searchText);

MessageId FindInFileSectionHandler(SettingsFile& file);

}  // namespace qv
