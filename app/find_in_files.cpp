/*
 * Searches circuit and text files for a text or a part property, and stores the search choices and
 * their histories in the settings file. SearchFiles cuts the folder and type lists into items,
 * lists the matching files and passes them one at a time to a Searcher, which chooses the search
 * by file extension and adds to the FindRun it was given. Settings and histories live in one
 * global state that is reached through FindInFiles(), because the first call there prepares the
 * histories. A match travels as a number of zero or more, and -1 means no match.
 */
#include "app/find_in_files.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>

#include "app/settings_file.h"
#include "app/app_operations.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "circuit/electrical_types.h"
#include "circuit/load_circuit.h"
#include "core/document_list.h"
#include "core/key_writers.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "core/ui_services.h"

namespace qv {
namespace {

constexpr std::size_t kLineMax = 1000;

FindInFilesState g_find;
// Cleared together with the state on a reset, so that the next FindInFiles() call runs Init on the
// fresh history lists again.
bool g_findReady = false;
void ResetFind() {
  g_find = FindInFilesState{};
  g_findReady = false;
}
// The initialiser is what matters: it registers the reset during static initialisation.
// FindInFiles() mentions the variable just to mark it as used.
const bool g_registered = RegisterStateReset(&ResetFind);

// Ties a search field to its name in the settings file. The same table serves writing and reading,
// so a renamed entry no longer matches the Field line of settings already saved.
struct FieldName {
  int field;
  const char* name;
};
constexpr FieldName kFieldNames[] = {{kFindText, "Text"},
                                     {kFindShape, "Shape"},
                                     {kFindDefinition, "Definition"},
                                     {kFindComponent, "Component"},
                                     {kFindAttribute, "Attribute"}};

bool Contains(const std::string& text, const std::string& pattern) {
  return FindTextNoCase(text.c_str(), pattern.c_str()) != nullptr;
}

// The first match in a circuit, or -1.
long long SearchCircuit(const CCirDoc& document, int field, int definition, const std::string& text) {
  // The result packs the page into the bits above 16 and a text offset into the low 16: a match at
  // offset 5 of page 2 gives 2 * 65536 + 5 = 131077. Grid texts and parts leave the offset at 0.
  const CircuitModel& circuit = document.circuit;
  if (field == kFindText) {
    for (std::size_t page = 0; page < circuit.pages.size(); ++page) {
      const CircuitPage& p = circuit.pages[page];
      if (p.type != kPageSchematic) {
        if (!p.text) continue;
        const char* body = p.text->Text().c_str();
        if (const char* at = FindTextNoCase(body, text.c_str()))
          return static_cast<long long>(page) << 16 | (static_cast<long long>(at - body) & 0xFFFF);
        continue;
      }
      // Grid texts form one list for the whole circuit, so the page comes from the matching text
      // and not from the loop. The first schematic page reached therefore already finds a text
      // that stands on a later one.
      for (const GridTextRecord& grid : circuit.gridTexts)
        if (Contains(grid.text, text)) return static_cast<long long>(grid.page) << 16;
    }
    return -1;
  }
  // Parts are tried in list order, so the first match need not be on the lowest page.
  for (const CircuitElement& part : circuit.elements) {
    if (part.kind != kElementPart) continue;
    const ComponentDefinition* d = part.definition;
    bool match = false;
    // Shape and component names must be equal as a whole apart from case, while an attribute
    // matches when its value merely contains the text. A part without a definition can match by
    // attribute only.
    if (field == kFindShape) match = d && EqualNoCase(d->shapeName, text);
    else if (field == kFindDefinition) match = d && d->type == definition;
    else if (field == kFindComponent) match = d && EqualNoCase(d->name, text);
    else if (field == kFindAttribute)
      for (const AttributeRecord& a : part.attributes) match = match || Contains(a.value, text);
    if (match) return static_cast<long long>(part.page) << 16;
  }
  return -1;
}

// The file position of the first line holding the text, or -1.
long long SearchTextFile(const std::string& path, const std::string& text) {
  // Binary mode keeps the positions from tellg plain byte offsets. The start is taken before each
  // line is read: with "ab", CR, LF, "cd" in the file, a match in the second line returns 4.
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  std::string line;
  for (std::streamoff start = in.tellg(); std::getline(in, line); start = in.tellg()) {
    // Text past the first kLineMax characters of a line is not searched. The cut does not disturb
    // the positions, which come from the stream.
    if (line.size() > kLineMax) line.resize(kLineMax);
    if (Contains(line, text)) return start;
  }
  return -1;
}

class Searcher {
 public:
  // The searcher keeps references to all three arguments, so they must outlive it.
  Searcher(const FindInFilesState& state, const std::string& text, FindRun& run) : state_(state), text_(text), run_(run) {}

  void File(const std::string& path) {
    const std::string extension = GetFileExtension(path);
    long long code = -1;
    if (EqualNoCase(extension, ".CIR") || EqualNoCase(extension, ".MAC")) {
      ++run_.searched;
      code = SearchCircuitFile(path);
    } else if (state_.field != kFindText) {
      // Only a text search makes sense in a file that is not a circuit. The file gets a message
      // and is left out of the searched count.
      run_.lines.push_back("Search in " + path + " must be type TEXT.");
      return;
    } else {
      // Binary model libraries are read by their library window, which is not built:
      // such a file is counted as searched and gives no result.
      ++run_.searched;
      if (!EqualNoCase(extension, ".LBR")) code = SearchTextFile(path, text_);
    }
    if (code < 0) return;
    // Messages go into lines as well, so an index into lines is not an index into results.
    run_.lines.push_back(path);
    run_.results.push_back(FindResult{path, code});
    ++run_.found;
  }

 private:
  long long SearchCircuitFile(const std::string& path) {
    // A circuit that is open is searched as it stands; another is opened for the search
    // and closed again.
    bool wasOpen = false;
    // This has to be settled before the open below, because it decides whether the document is
    // closed afterwards. Closing one that was already open would take it away from the user.
    for (CDoc* d = g_documentList.head; d && !wasOpen; d = d->docNext)
      if (auto* circuit = dynamic_cast<CCTDoc*>(d)) wasOpen = EqualNoCase(circuit->PathName(), path);
    MessageId error = kMsgOk;
    CCirDoc* document = OpenCircuitFile(path, kLoadSilent | kLoadHidden | kLoadNoRecent1 | kLoadNoRecent2, error);
    // A circuit that fails to open counts as searched, without a result.
    if (!document) return -1;
    const long long code = SearchCircuit(*document, state_.field, state_.definition, text_);
    if (!wasOpen) document->OnCloseDocument();
    return code;
  }

  const FindInFilesState& state_;
  const std::string& text_;
  FindRun& run_;
};

bool Matches(const std::string& name, const std::string& pattern) {
  // An extension without wildcards must be equal as a whole. One such as ".c*" skips this test and
  // is left to the wildcard match.
  const std::string patternExtension = GetFileExtension(pattern);
  if (patternExtension.find_first_of("?*") == std::string::npos &&
      !EqualNoCase(GetFileExtension(name), patternExtension))
    return false;  // a listing may return longer extensions (.cirx for *.cir)
  return WildcardMatch(pattern, name);
}

// The files of the folder that the folder joined with the pattern lists, in name order.
std::vector<std::string> FilesOf(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> files;
  const std::filesystem::path native(NativePath(folder));
  FileFinder finder;
  for (std::string name = finder.FindFirst((native / pattern).string()); !name.empty(); finder.FindNext(name)) {
    const std::string path = (native / name).string();
    // The error code form makes a file that cannot be examined drop out of the list instead of
    // throwing.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec) && Matches(name, pattern)) files.push_back(path);
  }
  return files;
}

}  // namespace

FindInFilesState& FindInFiles() {
  (void)g_registered;
  if (!g_findReady) {
    g_findReady = true;
    g_find.types.Init(20, "Types_", "", false);
    g_find.texts.Init(20, "Text_", "", false);
    g_find.paths.Init(20, "Paths_", "", false);
  }
  return g_find;
}

// Cuts the first item off the list, which is changed in place, so callers pass a copy. Quotes are
// dropped and protect semicolons: from "a;b"; c the first call returns a;b and leaves " c", the
// second returns c. An empty result is the callers' sign that the list is finished.
std::string TakeListItem(std::string& list) {
  std::size_t i = 0;
  while (i < list.size() && (list[i] == ' ' || list[i] == ';')) ++i;
  std::string item;
  bool quoted = false;
  for (; i < list.size(); ++i) {
    if (list[i] == '"') {
      quoted = !quoted;
      continue;
    }
    if (list[i] == ';' && !quoted) {
      ++i;
      break;
    }
    item += list[i];
  }
  list.erase(0, i);
  TrimSpace(item);
  return item;
}

// Walks the folders level by level: the given ones come first, then their subfolders, then those
// below. With "a;b", where a holds a1, the result is "a;b;a1" with a1 under its full path.
std::string ExpandSubfolders(const std::string& paths) {
  std::deque<std::string> work;
  std::string rest = paths;
  for (std::string item = TakeListItem(rest); !item.empty(); item = TakeListItem(rest)) work.push_back(item);
  std::string out;
  while (!work.empty()) {
    const std::string folder = work.front();
    work.pop_front();
    if (folder.empty() || folder[0] == ' ') continue;
    out += (out.empty() ? "" : ";") + folder;
    // A folder that cannot be opened gives an empty listing through the error code. It stays in
    // the result, as it was added before.
    std::error_code ec;
    std::vector<std::string> below;
    for (const auto& entry : std::filesystem::directory_iterator(NativePath(folder), ec))
      if (entry.is_directory(ec)) below.push_back(entry.path().string());
    // The directory iterator promises no order, so sorting makes the search order repeatable.
    std::sort(below.begin(), below.end());
    for (const std::string& b : below) work.push_back(b);
  }
  return out;
}

FindRun SearchFiles(const std::string& typesText, const std::string& pathsText, const std::string& searchText) {
  FindInFilesState& state = FindInFiles();
  FindRun run;
  // The histories take the entries even when the checks below prevent the search.
  state.types.Add(typesText);
  bool missing = false;
  if (state.field == kFindDefinition) {
    if (state.definition < 0 || state.definition >= kElectricalTypeCount) {
      run.lines.push_back("Missing definition.");
      missing = true;
    }
  } else {
    state.texts.Add(searchText);
    if (searchText.empty()) {
      run.lines.push_back("Missing search string.");
      missing = true;
    }
  }
  state.paths.Add(pathsText);
  state.stopRequested = 0;
  if (!missing) {
    std::string folders = state.subfolders ? ExpandSubfolders(pathsText) : pathsText;
    Searcher searcher(state, searchText, run);
    for (std::string folder = TakeListItem(folders); !folder.empty() && !run.stopped; folder = TakeListItem(folders)) {
      // TakeListItem consumes the list, so every folder starts from a new copy of the types.
      std::string types = typesText;
      for (std::string pattern = TakeListItem(types); !pattern.empty() && !run.stopped; pattern = TakeListItem(types)) {
        for (const std::string& file : FilesOf(folder, pattern)) {
          Ui().ShowStatusText("Searching " + file);
          searcher.File(file);
          // The stop is tested after a file is finished, so that file's result is kept. The break
          // leaves just the innermost loop; the two outer loops end through run.stopped.
          if (PumpMessagesUntilKey() == kEscapeKey || state.stopRequested) {
            run.stopped = true;
            break;
          }
        }
      }
    }
    Ui().ShowStatusText("");
  }
  if (run.stopped) run.lines.push_back("Find was stopped by user.");
  // The totals close every run, including one that never started, where both are 0.
  run.lines.push_back("Total files found=" + std::to_string(run.found) +
                      " Total files searched=" + std::to_string(run.searched));
  return run;
}

// One handler serves both directions. The definition is stored by type name, so a saved choice
// does not depend on its index in the table.
MessageId FindInFileSectionHandler(SettingsFile& file) {
  FindInFilesState& state = FindInFiles();
  if (file.Writing()) {
    if (state.definition >= 0 && state.definition < kElectricalTypeCount)
      WriteKeyValue(file, "Definition", ElectricalTypeTable[state.definition].typeName);
    for (const FieldName& f : kFieldNames)
      if (f.field == state.field) WriteKeyValue(file, "Field", f.name);
    state.types.Serialize(file, true);
    state.texts.Serialize(file, true);
    state.paths.Serialize(file, true);
    return file.error;
  }
  std::string key, value;
  while (file.ReadSectionLongLine() == 1) {
    file.SplitLine(key, value);
    // The _MAX keys begin like the history items ("Types_", "Text_", "Paths_"), so they are tested
    // before ReadKeyItem is offered the line. The empty branch is intended: ReadKeyItem has done
    // the work by then.
    if (key == "DEFINITION") {
      // The index is not checked here. SearchFiles and the writing branch test its range before
      // they use it.
      state.definition = FindElectricalTypeByName(value);
    } else if (key == "TYPES_MAX") {
      state.types.SetSize(std::atoi(value.c_str()));
    } else if (key == "TEXT_MAX") {
      state.texts.SetSize(std::atoi(value.c_str()));
    } else if (key == "PATHS_MAX") {
      state.paths.SetSize(std::atoi(value.c_str()));
    } else if (state.types.ReadKeyItem(key, value) || state.texts.ReadKeyItem(key, value) ||
               state.paths.ReadKeyItem(key, value)) {
    } else if (key == "FIELD") {
      // An unknown name leaves the field as it was.
      for (const FieldName& f : kFieldNames)
        if (EqualNoCase(value, f.name)) state.field = f.field;
    }
  }
  return file.error;
}

}  // namespace qv
