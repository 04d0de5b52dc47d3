/*
 * Reads the board descriptions of an .ebd file into EBDMDL records and checks them, first each
 * board on its own and later against the files it refers to. EBDMDL_Init must come first: it adds
 * an empty board to the root and makes it the target of EBDMDL_Dispatch, which stores keyword
 * lines and sends data lines to the parser of the last keyword. Path words grow a tree in which a
 * fork has a branch and a next element. EBDMDL_Close checks the finished board, and
 * EBDMDL_CheckBoards follows node references across boards and files. The parse position lives in
 * the shared g_board.
 */
#include "translate/ibis/ibis_board.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/state_registry.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_header.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_root.h"
#include "translate/ibis/ibis_sections.h"

namespace qv::ibis {
namespace {

// The position within the board being read, plus the names met so far for duplicate tests. The
// pointers are borrowed: the root owns the board, and the board owns its paths and elements. The
// open forks are kept innermost last, and element is the one that the next element will be
// attached to.
struct BoardState {
  EBDMDL* current = nullptr;
  int keyword = 0;
  int previous = 0;
  int manufacturerSeen = 0, numberOfPinsSeen = 0, pinListSeen = 0, mapSeen = 0, endSeen = 0;
  EBDPATH* path = nullptr;
  PathElement* element = nullptr;
  std::vector<PathElement*> forks;
  std::unordered_set<std::string> pinNames, pathNames, designators;
};
BoardState g_board;
// Assigning a fresh state forgets the position and the names but leaves the board itself with its
// root.
void ResetBoard() { g_board = BoardState{}; }
// The initializer runs the registration at program start, so a general state reset also clears the
// parse position and leaves no pointers into old records.
const bool g_registered = RegisterStateReset(&ResetBoard);

constexpr const char* kSource = "ibis/EBDMDL";

// Words that have a meaning in a path line. One of them in the place of a pin or node name
// suggests that the name was left out.
bool IsSyntaxWord(std::string_view w) {
  return w == "Len" || w == "Fork" || w == "Endfork" || w == "C" || w == "R" || w == "L";
}

// Cuts the next blank-separated word off rest and advances rest past it; an empty result means
// that the line is used up.
std::string Word(std::string_view& rest) {
  CMN_SkipSpace(rest);
  std::size_t n = 0;
  while (n < rest.size() && !IbisIsSpace(rest[n])) ++n;
  std::string word(rest.substr(0, n));
  rest.remove_prefix(n);
  return word;
}

// The first nonzero count stays: a later keyword is reported and its value ignored. After a blank,
// bad or zero value, a later keyword is still reported as a duplicate but can supply the count. A
// suspicious value is stored with a warning.
void NumberOfPins(EBDMDL& b, std::string_view value) {
  if (g_board.numberOfPinsSeen) IBIS_ErrorAtLine("Duplicate [Number of Pins] keyword");
  g_board.numberOfPinsSeen = 1;
  if (value.empty()) {
    IBIS_ErrorAtLine("Blank Number_of_Pins value.");
    return;
  }
  if (b.numberOfPins) {
    IBIS_ErrorAtLine("Duplicate Number_of_Pins keyword.");
    return;
  }
  unsigned count = 0;
  const int read = CMN_GetUnsigned(value, count);
  if (!read) {
    IBIS_ErrorAtLine("Bad Number_of_Pins value.");
    return;
  }
  if (read == 2) IBIS_WarningAtLine("Suspicious Number_of_Pins value.");
  b.numberOfPins = count;
  if (!count) IBIS_ErrorAtLine("Number_of_Pins = 0.");
}

// Expects the single column title signal_name. Two tokens are requested so that one surplus word
// can be noticed. Rows that follow are read even when the title is wrong.
void PinListHeader(std::string_view value) {
  if (g_board.pinListSeen) {
    IBIS_ErrorAtLine("Duplicate [Pin List] keyword found.");
    return;
  }
  g_board.pinListSeen = 1;
  CMN_TokenList words;
  CMN_TokenizeLine(value, 2, words);
  if (!words.found) IBIS_ErrorAtLine("Unable to find 'signal_name' after [Pin List] keyword.");
  else if (!CMN_EqualNoCase(words.words[0], "signal_name")) IBIS_ErrorAtLine("'signal_name' column header not found.");
  else if (words.found > 1) IBIS_ErrorAtLine("Unrecognized data after 'signal_name'");
}

// Stores one pin with its signal name. The pin count has to be known before the first row, as it
// limits how many rows are accepted. A duplicate pin is reported but still stored and counted.
void AddPinListRow(EBDMDL& b, std::string_view line) {
  CMN_TokenList words;
  CMN_TokenizeLine(line, 3, words);
  if (!words.found) {
    IBIS_ErrorAtLine("No Pin_name found .");
    return;
  }
  if (words.words[0].size() > 8) IBIS_ErrorAtLine("Pin name string too long. will be truncated.");
  if (!b.pinArrayCreated) {
    if (!b.numberOfPins) {
      IBIS_ErrorAtLine("Number of Pins is zero, unable to add Pin Number.");
      return;
    }
    b.pinArrayCreated = true;
  }
  // This keeps the list from growing beyond the declared count, so CheckPinList has just the case
  // of too few pins left to test.
  if (b.pins.size() >= b.numberOfPins) {
    IBIS_ErrorAtLine("More Pin Numbers names than Number of pins.");
    return;
  }
  EbdPin pin;
  CMN_CopyString(pin.pinName, words.words[0], 8);
  // Duplicates are looked up after the copy with its limit of 8 characters, so ABCDEFGH1 and
  // ABCDEFGH2 clash as ABCDEFGH.
  if (!g_board.pinNames.insert(pin.pinName).second) IBIS_ErrorAtLine("Duplicate Pin <%s>.", pin.pinName.c_str());
  // The pin is added before its signal name is read, so a row without one still counts as a pin
  // and can be referenced by paths.
  b.pins.push_back(pin);
  if (words.found < 2) {
    IBIS_ErrorAtLine("No signal_name found");
    return;
  }
  if (words.words[1].size() > 20) IBIS_ErrorAtLine("signal_name too long. will be truncated.");
  CMN_CopyString(b.pins.back().signalName, words.words[1], 20);
  if (words.found > 2) IBIS_ErrorAtLine("Unexpected data after signal_name.");
}

// For keywords that carry no value. Extra text is reported, but the keyword still counts as seen,
// so EBDMDL_Close does not also report it as missing.
void MarkKeyword(const char* name, int& flag, std::string_view value) {
  if (flag) {
    IBIS_ErrorAtLine("Duplicate '%s' keyword found.", name);
    return;
  }
  if (!value.empty()) IBIS_ErrorAtLine("Extraneous data on '%s' line.", name);
  flag = 1;
}

// Appends an empty path to the board and makes it current. A duplicate name is reported and the
// path kept, so that its data lines still have a place to go.
void CreatePath(EBDMDL& b, std::string_view value) {
  auto path = std::make_unique<EBDPATH>();
  CMN_CopyText(path->name, value, 40, "Path Description");
  CMN_CheckReserved(path->name);
  if (!g_board.pathNames.insert(path->name).second)
    IBIS_ErrorAtLine("Duplicate Path_Description '%s'", path->name.c_str());
  // The raw pointer is taken before ownership moves into the list; lastPath then allows appending
  // without walking the list.
  EBDPATH* raw = path.get();
  if (b.lastPath) b.lastPath->next = std::move(path);
  else b.paths = std::move(path);
  b.lastPath = raw;
  g_board.path = raw;
  // With no current element, the next one appended becomes the head of this path instead of
  // continuing the previous path.
  g_board.element = nullptr;
}

// Appends an element after the current one (as the branch head of a fork that was just
// opened), or as the path's first element when there is none.
PathElement* Append(std::unique_ptr<PathElement> element) {
  PathElement* raw = element.get();
  PathElement* at = g_board.element;
  // The current element is the innermost open fork only right after Fork, so one element becomes
  // the branch head and the rest follow it through next. For Pin A1, Fork, Len, Endfork, Node
  // U1.2, the fork is the pin's next, the segment is the fork's branch, and the node is the fork's
  // next, because Endfork has closed the fork by then.
  if (at && !g_board.forks.empty() && g_board.forks.back() == at && !at->branch) at->branch = std::move(element);
  else if (at) at->next = std::move(element);
  else g_board.path->first = std::move(element);
  g_board.element = raw;
  return raw;
}

// Warns without rejecting: the name is used as written.
void NameWarnings(const char* what, const std::string& name) {
  if (name.find('=') != std::string::npos)
    IBIS_WarningAtLine("Found a %s '%s' containing '='. Possible syntax error", what, name.c_str());
  if (name.find('/') != std::string::npos)
    IBIS_WarningAtLine("Found a %s '%s' containing '/'. Possible syntax error", what, name.c_str());
  if (IsSyntaxWord(name)) IBIS_WarningAtLine("Found a %s '%s'. Possible syntax error", what, name.c_str());
}

// A pin is the one kind of element that may start a path; ParsePathLine refuses the others while
// there is no current element.
void AddPin(const std::string& name) {
  if (name.size() > 8) IBIS_ErrorAtLine("Pin_name string too long. will be truncated.");
  NameWarnings("Pin Name", name);
  auto element = std::make_unique<PathElement>();
  element->kind = kPathPin;
  CMN_CopyString(element->pinName, name, 8);
  Append(std::move(element));
}

// Splits the word at its first dot into designator and pin, so U1.A.3 gives U1 and A.3. Without a
// dot the whole word is the designator and the pin stays empty; the node is appended all the same,
// so the path keeps its shape.
void AddNode(const std::string& word) {
  auto element = std::make_unique<PathElement>();
  element->kind = kPathNode;
  const std::size_t dot = word.find('.');
  std::string designator = word, pin;
  if (dot == std::string::npos) {
    IBIS_ErrorAtLine("Invalid Node specified. Missing '.'");
  } else {
    designator = word.substr(0, dot);
    pin = word.substr(dot + 1);
    if (designator.size() > 10) IBIS_ErrorAtLine("Node Reference designator string too long. will be truncated.");
    if (pin.size() > 8) IBIS_ErrorAtLine("Node Pin name string too long. will be truncated.");
  }
  NameWarnings("Node", designator);
  CMN_CopyString(element->designator, designator, 10);
  CMN_CopyString(element->pinName, pin, 8);
  Append(std::move(element));
}

// The next path word: to a blank, a tab or '='.
std::string PathWord(std::string_view& rest) {
  // A slash inside a word does not end it, so A1/ is returned whole and NameWarnings can point it
  // out.
  std::size_t n = 0;
  while (n < rest.size() && rest[n] != ' ' && rest[n] != '\t' && rest[n] != '=') ++n;
  std::string word(rest.substr(0, n));
  rest.remove_prefix(n);
  return word;
}

void SkipBlanks(std::string_view& rest) {
  while (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
}

// Reads one data line word by word and attaches what it finds to the current path. The position is
// kept in g_board, so a path and its forks may run over several lines. Every unexpected character
// or word is consumed before the loop continues, which keeps the loop moving forward.
void ParsePathLine(std::string_view rest) {
  while (true) {
    SkipBlanks(rest);
    if (rest.empty()) return;
    if (rest[0] == '=' || rest[0] == '/') {
      IBIS_ErrorAtLine(rest[0] == '=' ? "Unexpected '=' found" : "Unexpected '/' found");
      rest.remove_prefix(1);
      continue;
    }
    // The position before the word is kept because SECT_Parse gets the section text including its
    // Len.
    const std::string_view start = rest;
    const std::string word = PathWord(rest);
    if (word == "Len") {
      if (!g_board.element) {
        IBIS_ErrorAtLine("Detected the start of an orphan R/L/C section");
        // The rest of the line is dropped, since the values of the refused section would otherwise
        // be reported one by one as unknown tokens.
        return;
      }
      std::unique_ptr<SECT> section;
      std::string_view after;
      SECT_Parse(start, section, after);
      // A section that could not be built adds no element, and reading goes on where SECT_Parse
      // stopped.
      if (section) {
        auto element = std::make_unique<PathElement>();
        element->kind = kPathSegment;
        element->section = std::move(section);
        Append(std::move(element));
      }
      rest = after;
    } else if (word == "NC") {
      if (!g_board.element) {
        IBIS_ErrorAtLine("Detected the start of an orphan 'NC'");
        continue;
      }
      auto element = std::make_unique<PathElement>();
      element->kind = kPathNC;
      Append(std::move(element));
    } else if (word == "Fork") {
      if (!g_board.element) {
        IBIS_ErrorAtLine("Detected the start of an orphan 'Fork'");
        continue;
      }
      auto element = std::make_unique<PathElement>();
      element->kind = kPathFork;
      g_board.forks.push_back(Append(std::move(element)));
    } else if (word == "Endfork") {
      if (!g_board.element) {
        IBIS_ErrorAtLine("Detected the start of an orphan 'Endfork'");
      } else if (g_board.forks.empty()) {
        IBIS_ErrorAtLine("Endfork found without enclosing Fork");
      } else {
        // Closing a fork makes the fork itself current again, so the next element continues the
        // trunk rather than the end of the branch. An empty fork is reported but stays in the
        // path.
        PathElement* fork = g_board.forks.back();
        g_board.forks.pop_back();
        g_board.element = fork;
        if (!fork->branch) IBIS_ErrorAtLine("Empty Fork/Endfork found");
      }
    } else if (word == "Pin") {
      SkipBlanks(rest);
      const std::string name = PathWord(rest);
      if (name.empty()) {
        IBIS_ErrorAtLine("No Pin Name found after Pin sub param");
        return;
      }
      AddPin(name);
    } else if (word == "Node") {
      SkipBlanks(rest);
      const std::string node = PathWord(rest);
      if (node.empty()) {
        IBIS_ErrorAtLine("No ref_designatior.pin found after Node sub param");
        return;
      }
      if (!g_board.element) IBIS_ErrorAtLine("Detected an orphan 'Node' sub param");
      else AddNode(node);
    } else {
      IBIS_ErrorAtLine("Unknown token found: '%s'", word.c_str());
    }
  }
}

// Applies all the file name rules without stopping at the first violation, and records the outcome
// in fileNameValid, which EBDMDL_CheckBoards consults before it follows the entry. The name
// a.b.ibs has a valid extension after its last dot but fails for its two periods.
void CheckMapFileName(EbdMapEntry& entry) {
  const std::string& name = entry.fileName;
  bool valid = true;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    IBIS_ErrorAtLine("Invalid file name '%s'. It has no extension", name.c_str());
    valid = false;
  } else {
    const std::string extension = name.substr(dot);
    if (extension != ".ibs" && extension != ".ebd") {
      IBIS_ErrorAtLine("Unknown file extension'%s'. Should be '.ibs' or '.ebd'", extension.c_str());
      valid = false;
    }
  }
  int periods = 0;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') {
      IBIS_ErrorAtLine("File_name '%s' contains an upper case character '%c'.", name.c_str(), c);
      valid = false;
    }
    // Upper case letters are accepted here because they were reported just above; a second message
    // for the same character is avoided.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    std::strchr("!#$%&'()-@^_`{}~", c);
    // strchr also finds the terminating zero of its string, so a zero character needs its own
    // test.
    if (!ok || c == 0) {
      IBIS_ErrorAtLine("File_name '%s' contains a character '%c' that is illegal for DOS.", name.c_str(), c);
      valid = false;
    }
    if (c == '.' && ++periods > 1) {
      IBIS_ErrorAtLine("File_name '%s' contains more than one period.", name.c_str());
      valid = false;
    }
  }
  entry.fileNameValid = valid ? 1 : 0;
}

// Reads a designator, a file name and a component name, the last being the whole rest of the line,
// so it may contain blanks. On a missing field it returns early; componentGiven is set at the very
// end and marks a complete row.
void AddMapRow(EBDMDL& b, std::string_view line) {
  auto entry = std::make_unique<EbdMapEntry>();
  EbdMapEntry& e = *entry;
  // The row is linked in before it is parsed, so incomplete rows stay in the map too. Linking at
  // the front leaves the list in reverse order of the lines. The reference e remains valid, since
  // moving the pointer does not move the entry.
  entry->next = std::move(b.map);
  b.map = std::move(entry);
  std::string_view rest = line;
  const std::string designator = Word(rest);
  if (designator.empty()) {
    IBIS_ErrorAtLine("No Reference Designator name found");
    return;
  }
  if (designator.size() > 10)
    IBIS_ErrorAtLine("Reference Designator name '%s' too long. Will be truncated", designator.c_str());
  CMN_CopyString(e.designator, designator, 10);
  if (!g_board.designators.insert(e.designator).second)
    IBIS_ErrorAtLine("Duplicate Reference Designator '%s'", e.designator.c_str());
  const std::string file = Word(rest);
  if (file.empty()) {
    IBIS_ErrorAtLine("No file name found");
    return;
  }
  if (file.size() > 24) IBIS_ErrorAtLine("File name '%s' too long. Will be truncated", file.c_str());
  CMN_CopyString(e.fileName, file, 24);
  CheckMapFileName(e);
  CMN_SkipSpace(rest);
  if (rest.empty()) {
    IBIS_ErrorAtLine("No Component name found");
    return;
  }
  const std::string component(rest);
  if (component.size() > 40) IBIS_ErrorAtLine("Component name '%s' too long. Will be truncated", component.c_str());
  CMN_CopyString(e.component, component, 40);
  e.componentGiven = 1;
}

// Visits the elements of a path, each fork's branch before the element after the fork.
template <class Visit>
void WalkPath(const PathElement* first, Visit visit) {
  // An explicit stack replaces recursion, so long paths and deep forks do not use up the call
  // stack.
  std::vector<const PathElement*> pending;
  if (first) pending.push_back(first);
  while (!pending.empty()) {
    const PathElement* e = pending.back();
    pending.pop_back();
    visit(*e);
    // The last element pushed is visited first, so next has to go in before branch. A fork with
    // branch B and next N is visited as fork, B with all that follows it, then N.
    if (e->next) pending.push_back(e->next.get());
    if (e->branch) pending.push_back(e->branch.get());
  }
}

// NC elements followed by another element, fork branches included.
bool NcNotLast(const PathElement* first) {
  // An NC at the end of a branch is fine: what comes after Endfork hangs on the fork, not on the
  // NC.
  bool found = false;
  WalkPath(first, [&](const PathElement& e) { found |= e.kind == kPathNC && e.next; });
  return found;
}

// Compares the beginning of the name and respects case, so GND2 and POWER5 count as supplies while
// VGND and gnd do not.
bool IsPowerOrGndSignal(const std::string& s) { return s.rfind("POWER", 0) == 0 || s.rfind("GND", 0) == 0; }

// Counts how often each listed pin appears on the board's paths. A signal pin is expected exactly
// once, a supply pin not at all, and a pin with a reserved signal name may be left out. The
// counting map holds views into the board's strings, so the board must not change meanwhile.
void CheckPinList(const EBDMDL& b) {
  if (!g_board.pinListSeen) {
    IBIS_Error("Required keyword Pin_List not found.");
    return;
  }
  if (b.numberOfPins && b.pins.empty()) {
    IBIS_Error("No Pin Numbers names found.");
    return;
  }
  std::unordered_map<std::string_view, int> references;
  for (const EBDPATH* p = b.paths.get(); p; p = p->next.get())
    WalkPath(p->first.get(), [&](const PathElement& e) {
      if (e.kind == kPathPin) ++references[e.pinName];
    });
  for (const EbdPin& pin : b.pins) {
    const auto it = references.find(pin.pinName);
    const int r = it == references.end() ? 0 : it->second;
    const bool supply = IsPowerOrGndSignal(pin.signalName);
    if (r == 0 && CMN_IsNotReserved(pin.signalName) && !supply)
      IBIS_Error("Pin '%s' was not referenced on any Electrical Path", pin.pinName.c_str());
    else if (r > 0 && supply)
      IBIS_Error("Pin '%s' was referenced on Electrical Paths but is implicitly connected to a power or a gnd plane",
                 pin.pinName.c_str());
    else if (r > 1)
      IBIS_Error("Pin '%s' was referenced %d times on Electrical Paths", pin.pinName.c_str(), r);
  }
  if (b.pins.size() < b.numberOfPins)
    IBIS_Error("Number of Pins <%u> not the same as count of Pin Numbers names found <%u>.", b.numberOfPins,
               static_cast<unsigned>(b.pins.size()));
}

// Checks that each node's designator occurs in the map and each path pin in the pin list, which
// can be judged only now because those sections may come after the paths.
void CheckPaths(const EBDMDL& b) {
  // Catches forks left open in the last path; for the earlier ones the next path keyword has done
  // this.
  if (!g_board.forks.empty()) {
    IBIS_ErrorAtLine("Detected previous unterminated Forks");
    g_board.forks.clear();
  }
  if (!b.paths) {
    IBIS_Error("EBD Model '%s' has no paths defined", b.name.c_str());
    return;
  }
  std::unordered_set<std::string_view> designators, pins;
  for (const EbdMapEntry* e = b.map.get(); e; e = e->next.get()) designators.insert(e->designator);
  for (const EbdPin& pin : b.pins) pins.insert(pin.pinName);
  for (const EBDPATH* p = b.paths.get(); p; p = p->next.get()) {
    if (!p->first) {
      IBIS_Error("Path Descriptor '%s' has no segments", p->name.c_str());
      continue;
    }
    WalkPath(p->first.get(), [&](const PathElement& e) {
      if (e.kind == kPathNode && !designators.count(e.designator))
        IBIS_Error("Reference Designator '%s' used in Path '%s' not defined", e.designator.c_str(), p->name.c_str());
      if (e.kind == kPathPin && !pins.count(e.pinName))
        IBIS_Error("Pin '%s' used in Path '%s' not defined", e.pinName.c_str(), p->name.c_str());
    });
    if (NcNotLast(p->first.get())) IBIS_Error("Path %s or a branch does not terminate after NC", p->name.c_str());
  }
}

// ---- Checks after the file --------------------------------------------------------------

struct PinReference {
  std::string component;  // 40
  // The board whose path contains the node, needed to recognise a referenced file that points back
  // to it.
  std::string board;      // 40
  std::string pin;
};
// Collects all pins wanted from one file, so that the file is read once. The strings are copies
// and do not depend on the records of the referring board.
struct FileReference {
  std::string fileName;
  std::vector<PinReference> pins;
};

// Boards of a root by name (the first of each name) with their pin names.
struct BoardIndex {
  // Keys and pointers borrow from the board list, which must outlive the index. With emplace the
  // first board of a name wins, while pins has a set for each board, duplicates included.
  std::unordered_map<std::string_view, const EBDMDL*> byName;
  std::unordered_map<const EBDMDL*, std::unordered_set<std::string_view>> pins;
  explicit BoardIndex(const EBDMDL* boards) {
    for (const EBDMDL* b = boards; b; b = b->next.get()) {
      byName.emplace(b->name, b);
      auto& set = pins[b];
      for (const EbdPin& p : b->pins) set.insert(p.pinName);
    }
  }
};

// A board that exists but lists no pins is reported like a missing one. The at lookup cannot fail,
// as the constructor made a set for every board in byName.
void CheckBoardPin(const BoardIndex& index, const PinReference& ref, const std::string& file) {
  const auto it = index.byName.find(ref.component);
  if (it == index.byName.end() || it->second->pins.empty()) {
    IBIS_Error("Component '%s' not found in file '%s'", ref.component.c_str(), file.c_str());
    return;
  }
  if (!index.pins.at(it->second).count(ref.pin))
    IBIS_Error("Pin '%s' not found on Component '%s' in file '%s'", ref.pin.c_str(), ref.component.c_str(), file.c_str());
}

// Reads one referenced file into a root of its own and looks up the wanted components or boards
// and their pins there. Names not ending in .ibs are taken as .ebd, which fits because
// CheckMapFileName lets just these two extensions through.
void CheckReferencedFile(const FileReference& ref, const std::string& callingName) {
  const std::string& name = ref.fileName;
  const bool ibs = name.size() >= 4 && name.compare(name.size() - 4, 4, ".ibs") == 0;
  std::string path = CMN_GetDirectory();
  // A separator is added only when the directory is not empty and does not already end in one of
  // the two kinds.
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '/';
  path += name;
  IBIS_Create();
  if (ReadIbisLines(path, ibs ? kIbisFileIbs : kIbisFileEbd)) PARSE_Finish(ibs ? kIbisFileIbs : kIbisFileEbd, 1);
  // The root is fetched again after IBIS_Create and the parse, so the lookups below use the
  // records of the referenced file.
  IBIS* root = IBIS_GetCurrent();
  if (ibs) {
    std::unordered_map<std::string_view, CMPNT*> components;
    for (CMPNT* c = root->components.get(); c; c = c->next.get()) components.emplace(c->name, c);
    for (const PinReference& pin : ref.pins) {
      // Pin names in an .ibs file are held to 5 characters here, although a node's pin may have up
      // to 8; a longer one is reported and not searched for.
      if (pin.pin.size() > 5) {
        IBIS_Error("Length of Pin '%s' referenced for Component '%s' is too long", pin.pin.c_str(), pin.component.c_str());
        continue;
      }
      const auto it = components.find(pin.component);
      if (it == components.end()) {
        IBIS_Error("Component '%s' not found in file '%s'", pin.component.c_str(), name.c_str());
        continue;
      }
      if (!FindPinNamed(it->second->pins.get(), pin.pin))
        IBIS_Error("Pin '%s' not found on Component '%s' in file '%s'", pin.pin.c_str(), pin.component.c_str(), name.c_str());
    }
  } else {
    if (!ref.pins.empty() && root->boards) {
      for (const EbdMapEntry* e = root->boards->map.get(); e; e = e->next.get()) {
        // Looks for a map row that leads back to the caller. If board X of a.ebd uses b.ebd, and
        // the first board of b.ebd maps a designator to X in a.ebd, the two refer to each other.
        // One match is enough for the message.
        if (e->fileName == callingName && e->component == ref.pins.front().board) {
          IBIS_Error("Ebd file '%s' recursively references the component %s in the calling Ebd file '%s'", path.c_str(),
                     ref.pins.front().board.c_str(), callingName.c_str());
          break;
        }
      }
    }
    const BoardIndex index(root->boards.get());
    for (const PinReference& pin : ref.pins) CheckBoardPin(index, pin, name);
  }
  IBIS_Summary();
}

}  // namespace

// Starts a new board: the state is replaced as a whole, so names and flags of the previous board
// do not count as duplicates. The raw pointer is stored before the root takes ownership.
void EBDMDL_Init() {
  (void)g_registered;
  IBIS* root = IBIS_GetCurrent();
  if (!root) {
    IBIS_BugAtLine("%s:%d:EBDMDL_Init unable to get IBIS?", kSource, 160);
    return;
  }
  auto board = std::make_unique<EBDMDL>();
  g_board = BoardState{};
  g_board.current = board.get();
  IBIS_AddBoard(root, std::move(board));
}

// A data line carries no hint of its section, so it goes to the parser of the last keyword. Hence
// the keyword is remembered even when its own line had errors, and its rows are still read. Data
// after a keyword that takes none is reported as orphaned.
void EBDMDL_Dispatch(int lineClass, int keyword, std::string_view line) {
  if (!g_board.current) {
    IBIS_ErrorAtLine(lineClass == kLineKeyword ? "Orphan Electrical Board Description keyword." : "Orphan Data Line.");
    return;
  }
  EBDMDL& b = *g_board.current;
  if (lineClass == kLineData) {
    switch (g_board.keyword) {
      case kKwPinList: AddPinListRow(b, line); break;
      case kKwPathDescription:
        if (g_board.path) ParsePathLine(line);
        break;
      case kKwReferenceDesignatorMap: AddMapRow(b, line); break;
      default: IBIS_ErrorAtLine("Orphan Data line."); break;
    }
    return;
  }
  if (lineClass != kLineKeyword) {
    IBIS_BugAtLine("%s:%d:Illegal line type received.", kSource, 320);
    return;
  }
  std::string_view value = line;
  CMN_SkipKeyword(value);
  g_board.previous = g_board.keyword;
  g_board.keyword = keyword;
  switch (keyword) {
    case kKwBeginBoardDescription:
      CMN_CopyKeywordText(b.name, value, 40, "Define Ebd Model");
      CMN_CheckReserved(b.name);
      break;
    case kKwBoardManufacturer:
      CMN_CopyKeywordText(b.manufacturer, value, 40, "Manufacturer");
      g_board.manufacturerSeen = 1;
      break;
    case kKwBoardNumberOfPins: NumberOfPins(b, value); break;
    case kKwPinList: PinListHeader(value); break;
    case kKwPathDescription:
      // Must come before CreatePath: a fork left open would otherwise stay on the stack and a
      // later Endfork would lead back into the previous path.
      if (!g_board.forks.empty()) {
        IBIS_ErrorAtLine("Detected previous unterminated Forks");
        g_board.forks.clear();
      }
      CreatePath(b, value);
      break;
    case kKwReferenceDesignatorMap: MarkKeyword("Reference_Designator_Map", g_board.mapSeen, value); break;
    case kKwEndBoardDescription: MarkKeyword("End_Board_Description", g_board.endSeen, value); break;
    default: IBIS_BugAtLine("%s:%d:Illegal keyword.", kSource, 296); break;
  }
}

// Called with the keyword that comes next, it does nothing while that keyword still belongs to the
// board. Otherwise it checks the board and ends it; a second call returns at once because current
// is null.
void EBDMDL_Close(int /*previous*/, int next) {
  // The test relies on the inner board keywords being numbered within this range. A keyword added
  // outside it would close the board too early.
  if (next >= kKwBoardManufacturer && next <= kKwEndBoardDescription) return;
  if (!g_board.current) return;
  const EBDMDL& b = *g_board.current;
  if (b.name.empty()) IBIS_Error("Ebd Model keyword 'Begin_Board_Description' not found or blank.");
  if (b.manufacturer.empty()) IBIS_Error("Keyword '%s' not found or blank for Ebd Model '%s'.", "Manufacturer", b.name.c_str());
  if (!b.numberOfPins) IBIS_Error("Number_of_Pins keyword not found or value bad for Ebd Model '%s'.", b.name.c_str());
  CheckPinList(b);
  CheckPaths(b);
  if (!g_board.endSeen) IBIS_Error("Required End_Board_Description keyword not found.");
  g_board.current = nullptr;
  g_board.path = nullptr;
  g_board.element = nullptr;
}

// Works on all boards after the file is read. It reports duplicate names, checks nodes that refer
// to boards of the same file directly, and gathers the others by file. A nonzero noRecursion
// leaves out reading those other files.
void EBDMDL_CheckBoards(EBDMDL* boards, int noRecursion) {
  std::unordered_map<std::string_view, unsigned long> remaining;
  for (EBDMDL* b = boards; b; b = b->next.get()) ++remaining[b->name];
  for (EBDMDL* b = boards; b; b = b->next.get()) {
    unsigned long& later = remaining[b->name];
    // Counting down gives the number of later boards of the same name: for three equal names the
    // calls get 2 and 1, and the last board is silent.
    --later;
    if (later) IBIS_ErrorRepeated(later, "Board Description '%s' is duplicated within the .ebd file.", b->name.c_str());
  }
  // A copy of the name, because reading other files later replaces what the header functions refer
  // to.
  const std::string current = HDR_GetFileName();
  const BoardIndex index(boards);
  std::vector<FileReference> references;
  std::unordered_map<std::string, std::size_t> referenceIndex;
  for (EBDMDL* b = boards; b; b = b->next.get()) {
    std::unordered_map<std::string_view, EbdMapEntry*> map;
    // The first entry in the list wins for a repeated designator, which is the last line in the
    // file, as AddMapRow links rows at the front.
    for (EbdMapEntry* m = b->map.get(); m; m = m->next.get()) map.emplace(m->designator, m);
    for (const EBDPATH* p = b->paths.get(); p; p = p->next.get()) {
      WalkPath(p->first.get(), [&](const PathElement& e) {
        if (e.kind != kPathNode) return;
        const auto found = map.find(e.designator);
        EbdMapEntry* entry = found == map.end() ? nullptr : found->second;
        // Such rows have been reported during parsing, so they are skipped without another
        // message.
        if (!entry || !entry->fileNameValid || !entry->componentGiven) return;
        if (entry->fileName != current) {
          // The proposed index is the place that a new reference is about to take, so the push
          // must follow at once. For a known file, emplace changes nothing and returns the index
          // stored earlier.
          const auto inserted = referenceIndex.emplace(entry->fileName, references.size());
          if (inserted.second) references.push_back(FileReference{entry->fileName, {}});
          references[inserted.first->second].pins.push_back(PinReference{entry->component, b->name, e.pinName});
          return;
        }
        if (entry->component == b->name) {
          IBIS_Error("Reference Designator '%s' refers to the Component '%s' itself being defined", entry->designator.c_str(),
                     entry->component.c_str());
          // Clearing the flag makes the test above skip the other nodes that use this row, so the
          // self reference is reported once.
          entry->componentGiven = 0;
          return;
        }
        CheckBoardPin(index, PinReference{entry->component, b->name, e.pinName}, entry->fileName);
      });
    }
  }
  if (noRecursion) return;
  // Done last, since each call creates another root and makes it current.
  for (const FileReference& ref : references) CheckReferencedFile(ref, current);
}

// Ends the reading position without the checks of EBDMDL_Close; the board record stays with its
// root.
void EBDMDL_ClearCurrent() { g_board = BoardState{}; }

}  // namespace qv::ibis
