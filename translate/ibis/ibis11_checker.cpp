/*
 * Checks a model file against the IBIS 1.1 format and logs the problems, their totals and a pass
 * or fail verdict. CHK11_CheckFile opens the file with Begin, runs CheckPass and closes with
 * Finish. CheckPass draws lines from CHK11_NextLine and acts on their keyword: the first pass
 * handles the header and the models, and [End] rewinds the file for a second pass over the
 * components. A line stays pending until CHK11_Take, so a handler can stop at a keyword it does
 * not own. All of this works on the one shared g_chk, so checks cannot overlap.
 */
#include "translate/ibis/ibis11_checker.h"

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "core/paths.h"
#include "core/state_registry.h"
#include "translate/ibis/ibis_log.h"

namespace qv::ibis {
namespace {

Chk11State g_chk;
void ResetChecker() {
  // The file must be closed before the state is overwritten, or its handle would be lost.
  if (g_chk.file) std::fclose(g_chk.file);
  g_chk = Chk11State{};
}
// The registration happens as a side effect of initialising this constant.
const bool g_registered = RegisterStateReset(&ResetChecker);

// The kind picks the branch in Report, the text is a printf format taking strings, and the id must
// equal the row's index.
struct MessageRow {
  int kind;
  const char* text;
  int id;
};
// CHK11_Message indexes this table by id, so a new row goes at the end with the next number. Begin
// checks the numbering before each run.
const MessageRow kMessages[] = {
    {1, "This Program's Primary Keyword Structure is Erroneous", 0},
    {1, "This Program's Model Subparameter Structure Is Erroneous", 1},
    {1, "Unhandled Keyword: %s", 2},
    {1, "Reached Maximum Pin Count On Component '%s'", 3},
    {1, "Unhandled Model Subparameter: %s", 4},
    {2, "Filename Requires 'ibs' Extension.  ABORTING!!!", 5},
    {2, "Missing Keyword: %s", 6},
    {2, "Unable To Open File '%s'", 7},
    {2, "Unable To Rewind File For Second (Component) Pass", 8},
    {2, "Package '%s' Subparameter Not Defined For Component '%s'", 9},
    {2, "'%s' Keyword Not Defined For Component '%s'", 10},
    {2, "'%s' Subparameter Not Defined for Model '%s'", 11},
    {2, "'Voltage Range' Keyword Not Defined For Model '%s'", 12},
    {2, "'Ramp' Keyword Not Defined For Model '%s'", 13},
    {2, "Ramp '%s' Subparameter Not Defined for Model '%s'", 14},
    {2, "'%s' Keyword Missing Data For Model '%s'", 15},
    {2, "Model '%s': '%s' Curve Requires More Than 1 Entry", 16},
    {2, "'Pin' Keyword Missing Data For Component '%s'", 17},
    {2, "Model '%s' %s Curve %s With A Typical Value of 'NA'", 18},
    {3, "Keywords Must Begin In Column 1", 19},
    {3, "'%s' Keyword Missing %s", 20},
    {3, "'%s' Keyword Already Defined", 21},
    {3, "'%s' Subparameter Missing %s", 22},
    {3, "Incorrect Number of Line Items (%s) For %s: Expecting %s", 23},
    {3, "Too Many Line Items For '%s'", 24},
    {3, "Orphaned Keyword '%s'.  Needs a '%s'", 25},
    {3, "Invalid %s Value (\"%s\")", 26},
    {3, "Expecting Keyword.  Invalid Line", 27},
    {3, "Exceeds 80 characters", 28},
    {3, "Keyword Missing Ending Bracket (']')", 29},
    {3, "Invalid Keyword", 30},
    {3, "Invalid Comment Character '%1.1s'", 31},
    {3, "Invalid Comment Character Definition", 32},
    {3, "Non-Comment Line Exists After 'End' Keyword", 33},
    {3, "%s Over %s Characters Long", 34},
    {3, "Pin '%s' %s Over 20 Characters Long", 35},
    {3, "File name Too Long", 36},
    {3, "File name (\"%s\") Does Not Match Internal Name (\"%s\")", 37},
    {3, "File name Requires 'ibs' Extension", 38},
    {3, "Invalid Character (\"%1.1s\") In File name", 39},
    {3, "'IBIS Ver' Keyword Not First In File", 40},
    {3, "IBIS Version Cannot Be Determined.  ABORTING!!!", 41},
    {3, "Invalid IBIS Version (\"%s\").  ABORTING!!!", 42},
    {3, "'%s' Keyword Missing Name", 43},
    {3, "'%s' Keyword Already Defined For Component '%s'", 44},
    {3, "Unknown Line Among %s Data", 45},
    {3, "Package Subparameter '%s' Already Defined For Component '%s'", 46},
    {3, "'%s' Definition Missing '%s' Data", 47},
    {3, "%s Pin Subparameter Must Be '%s'", 48},
    {3, "Invalid Pin Subparameter (\"%s\")", 49},
    {3, "Pin Subparameter '%s' Defined Multiple Times", 50},
    {3, "Pin Subparameter '%s' Is Missing", 51},
    {3, "6 Line Items Not Allowed For These Pin Definitions", 52},
    {3, "Pin '%s' Already Defined", 53},
    {3, "Model Name '%s' Undefined For Pin '%s'", 54},
    {3, "Invalid %s Name (\"%s\"); Reserved Word.", 55},
    {3, "Model Name Previously Defined (\"%s\")", 56},
    {3, "%s Already Defined For Model '%s'", 57},
    {3, "Invalid %s Line For Model '%s'", 58},
    {3, "Invalid %s (\"%s\") for Model '%s'", 59},
    {3, "Invalid %s (\"%s\") for Model '%s' (try '%s')", 60},
    {3, "Exceeding %s Points For %s", 61},
    {3, "Maximum Item Size Exceeded", 62},
    {3, "Ramp Subparameter '%s' Already Defined For Model '%s'", 63},
    {4, "Suspicious %s Value (\"%s\"); Numeric In Scale.", 64},
    {4, "Filename '%s' should be lowercase", 65},
};
constexpr int kMessageCount = sizeof(kMessages) / sizeof(kMessages[0]);

// The position is the keyword id. LookupKeyword matches without regard to case, and CHK11_GetValue
// uses the length of the entry to find the value.
const char* const kKeywords[kChk11KeywordCount] = {
    "IBIS VER", "COMMENT CHAR", "FILE NAME", "FILE REV", "DATE", "SOURCE", "NOTES",
    "DISCLAIMER", "COMPONENT", "MANUFACTURER", "PACKAGE", "PIN", "MODEL", "VOLTAGE RANGE",
    "PULLDOWN", "PULLUP", "GND_CLAMP", "POWER_CLAMP", "RAMP", "END",
};

// Errors are counted even without a log file, so the verdict does not depend on one.
void Report(const char* text, int kind) {
  std::FILE* log = IBIS_GetLogFile();
  const int length = static_cast<int>(std::strlen(text));
  switch (kind) {
    case kChk11Bug:
      ++g_chk.bugs;
      if (log) std::fprintf(log, "PROGRAM BUG - %s\n", text);
      break;
    case kChk11Error:
      ++g_chk.errors;
      if (log) std::fprintf(log, "ERROR - %s\n", text);
      break;
    case kChk11ErrorAtLine:
      ++g_chk.errors;
      if (!log) break;
      // The prefix takes 20 characters for line numbers up to 9999, so a 60-character text would
      // end in column 80. On a line of its own after six blanks, a text of 72 ends in column 78.
      // Longer texts would not gain enough and stay on the first line.
      if (length >= 60 && length <= 72) std::fprintf(log, "ERROR (line %4ld) -\n      %s\n", g_chk.lineNumber, text);
      else std::fprintf(log, "ERROR (line %4ld) - %s\n", g_chk.lineNumber, text);
      break;
    case kChk11Warning:
      // A warning that is switched off is not counted either.
      if (!IBIS_ShowWarnings()) break;
      ++g_chk.warnings;
      if (!log) break;
      // The same idea with a 10-character prefix: 70 would reach column 80, while 73 after six
      // blanks ends at 79.
      if (length >= 70 && length <= 73) std::fprintf(log, "WARNING -\n      %s\n", text);
      else std::fprintf(log, "WARNING - %s\n", text);
      break;
    default: break;
  }
}

// False means the end was reached before any character, so a last line without a line feed is
// still delivered.
bool ReadLine(std::string& line) {
  line.clear();
  int c = std::fgetc(g_chk.file);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::fgetc(g_chk.file)) {
    if (c == '\r') {
      // CR LF ends the line as a lone LF does. A CR followed by something else stays in the line,
      // and the character read ahead is put back.
      const int next = std::fgetc(g_chk.file);
      if (next == '\n') break;
      if (next != EOF) std::ungetc(next, g_chk.file);
    }
    // Characters past 1023 are read and dropped, so the rest of a long line does not turn up as a
    // line of its own.
    if (line.size() < 1023) line.push_back(static_cast<char>(c));
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A [Comment Char] value: one character and "_char".
void CommentChar(std::string_view value) {
  // Both passes meet this line; reporting in the first alone keeps each problem from being logged
  // twice.
  const bool report = g_chk.pass == 1;
  while (!value.empty() && IsBlank(value[0])) value.remove_prefix(1);
  std::size_t n = 0;
  while (n < value.size() && !IsBlank(value[n])) ++n;
  const std::string_view word = value.substr(0, n);
  // Six characters are the new comment character plus the five of "_char", as in "*_char".
  if (word.size() != 6 || word.substr(1) != "_char") {
    if (report) CHK11_Message(32);
    return;
  }
  const char c = word[0];
  // strchr also finds the terminating zero, so a zero byte is refused as well.
  if (std::strchr("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ[]._/=", c)) {
    const char text[2] = {c, 0};
    if (report) CHK11_Message(31, text);
    return;
  }
  // Applies from here on, for whole-line comments and for those that end a line.
  g_chk.commentChar = c;
  value.remove_prefix(n);
  while (!value.empty() && IsBlank(value[0])) value.remove_prefix(1);
  // What follows the value must be a comment in the new character.
  if (!value.empty() && value[0] != c && report) CHK11_Message(24, "COMMENT CHAR");
}

// Recognises a keyword line: its id, -2 for [Comment Char] (handled here), -3 when the
// keyword is not one of the table.
int LookupKeyword(std::string_view text, bool indented) {
  const bool report = g_chk.pass == 1;
  // An indented keyword is reported but still recognised.
  if (indented && report) CHK11_Message(19);
  const std::size_t close = text.find(']');
  if (close == std::string_view::npos) {
    if (report) CHK11_Message(29);
    return -3;
  }
  // The text starts with the opening bracket: for "[Pin]" close is 4, and three characters from
  // index 1 give "Pin".
  const std::string_view name = text.substr(1, close - 1);
  int id = -3;
  // 13 is the length of the longest entry, VOLTAGE RANGE.
  if (!name.empty() && name.size() <= 13)
    for (int i = 0; i < kChk11KeywordCount; ++i)
      if (CHK11_CompareNoCase(name, kKeywords[i])) id = i;
  if (id < 0) {
    if (report) CHK11_Message(30);
    return -3;
  }
  if (id == kChk11CommentChar) {
    CommentChar(text.substr(close + 1));
    return -2;
  }
  return id;
}

// Splits at blanks up to the comment character. The count may exceed kChk11MaxItems, since surplus
// items are counted but not stored; callers must limit their index accordingly.
Chk11Items SplitItems(std::string_view text) {
  Chk11Items items;
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    // A comment may follow an item without a blank: with the default character, "5.0|typ" yields
    // just "5.0".
    if (i >= text.size() || text[i] == g_chk.commentChar) break;
    const std::size_t start = i;
    while (i < text.size() && !IsBlank(text[i]) && text[i] != g_chk.commentChar) ++i;
    const std::string_view item = text.substr(start, i - start);
    // An overlong item is reported and then neither stored nor counted.
    if (item.size() >= 42) {
      CHK11_Message(62);
      continue;
    }
    if (items.count < kChk11MaxItems) items.item[items.count] = std::string(item);
    ++items.count;
  }
  return items;
}

std::string Itoa(long v) { return std::to_string(v); }

// ---- Header keywords ------------------------------------------------------------------

bool IbisVer() {
  if (g_chk.ibisVerSeen) CHK11_Message(21, "IBIS Ver");
  g_chk.ibisVerSeen = true;
  g_chk.ibisVersion = " ";
  g_chk.ibisVerValid = false;
  // CHK11_NextLine counts each line that opens with a bracket before looking it up, so an earlier
  // [Comment Char] or unknown keyword also triggers this.
  if (g_chk.keywordLines != 1) CHK11_Message(40);
  const Chk11Items items = CHK11_KeywordItems();
  const std::string label = CHK11_KeywordLabel("IBIS Ver");
  if (!items.count) {
    // The numbers in this message include the keyword itself: no item is 1 where 2 are expected,
    // and two items are reported as 3.
    CHK11_Message(23, "1", label.c_str(), "2");
    CHK11_Message(41);
    return false;
  }
  if (items.count > 1) CHK11_Message(23, Itoa(items.count + 1).c_str(), label.c_str(), "2");
  if (items.item[0] != "1.0" && items.item[0] != "1.1") {
    CHK11_Message(42, items.item[0].c_str());
    return false;
  }
  g_chk.ibisVersion = items.item[0];
  g_chk.ibisVerValid = true;
  return true;
}

void FileNameKeyword() {
  if (g_chk.fileNameSeen) CHK11_Message(21, "File Name");
  g_chk.fileNameSeen = true;
  const Chk11Items items = CHK11_KeywordItems();
  if (!items.count) {
    CHK11_Message(20, "File Name", "filename");
    return;
  }
  if (items.count > 1) CHK11_Message(23, Itoa(items.count + 1).c_str(), CHK11_KeywordLabel("File Name").c_str(), "2");
  const std::string& value = items.item[0];
  g_chk.fileName = value;
  // The name inside the file may differ from the real one in case, but in nothing else.
  if (!CHK11_CompareNoCase(value, g_chk.baseName)) CHK11_Message(37, g_chk.baseName.c_str(), value.c_str());
  const std::size_t dot = value.rfind('.');
  if (dot == std::string::npos) {
    CHK11_Message(38);
    return;
  }
  // The index of the last dot is the length of the name before it: "abcdefgh.ibs" has 8 and
  // passes, one letter more is reported.
  if (dot > 8) {
    CHK11_Message(36);
    return;
  }
  // The comparison is exact, so "IBS" inside the file is reported even when the file itself
  // carries that extension.
  if (value.substr(dot + 1) != "ibs") {
    CHK11_Message(38);
    return;
  }
  for (std::size_t i = 0; i < dot; ++i) {
    const char c = value[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || std::strchr("_^$~!#%&-{}()@'`", c);
    // The separate zero test is needed because strchr matches the terminator. Each unsuitable
    // character gets its own message.
    if (!ok || c == 0) {
      const char text[2] = {c, 0};
      CHK11_Message(39, text);
    }
  }
}

void FileRev() {
  if (g_chk.fileRevSeen) CHK11_Message(21, "File Rev");
  g_chk.fileRevSeen = true;
  const Chk11Items items = CHK11_KeywordItems();
  if (!items.count) {
    CHK11_Message(20, "File Rev", "revision");
    return;
  }
  if (items.count > 1) CHK11_Message(23, Itoa(items.count + 1).c_str(), CHK11_KeywordLabel("File Rev").c_str(), "2");
  g_chk.fileRev = items.item[0];
}

void Date() {
  if (g_chk.dateSeen) CHK11_Message(21, "Date");
  g_chk.dateSeen = true;
  // The value is taken as raw text rather than as items, because a date may contain blanks.
  g_chk.date = CHK11_GetValue(kChk11Date);
  if (g_chk.date.size() > 40) CHK11_Message(34, "Date", "40");
}

// [Source], [Notes], [Disclaimer]: the value and the data lines that follow, not kept.
void TextKeyword(bool* seen, const char* name) {
  // A null flag, as passed for [Disclaimer], allows the keyword to repeat. For the others a repeat
  // is reported and its data lines are dropped through skipData.
  if (seen && *seen) {
    CHK11_Message(21, name);
    g_chk.skipData = true;
    return;
  }
  if (seen) *seen = true;
  CHK11_SkipData();
}

// Passes over a whole component in the first pass. Without it, the component's own [Manufacturer],
// [Package] and [Pin] would be reported as orphaned. The keyword that ends the loop is not taken,
// so CheckPass handles it next.
void SkipComponent() {
  while (CHK11_NextLine()) {
    const int id = g_chk.lineId;
    if (id != kChk11DataLine && id != kChk11Manufacturer && id != kChk11Package && id != kChk11Pin) return;
    CHK11_Take();
  }
}

void End() {
  const Chk11Items items = CHK11_KeywordItems();
  if (items.count) CHK11_Message(23, Itoa(items.count + 1).c_str(), CHK11_KeywordLabel("End").c_str(), "1");
  // From here CHK11_NextLine checks the line length and reports whatever is not a comment.
  g_chk.columnCheck = true;
  g_chk.endReached = true;
}

// Resets the reading state but keeps the seen flags, counts and collected data of the first pass,
// which the second pass and Finish need.
bool StartSecondPass() {
  if (std::fseek(g_chk.file, 0, SEEK_SET) != 0) {
    CHK11_Message(8);
    return false;
  }
  g_chk.lineNumber = 0;
  // The file's own [Comment Char] line will be read again and set its character at the same place
  // as before.
  g_chk.commentChar = '|';
  g_chk.columnCheck = false;
  g_chk.pass = 2;
  g_chk.skipData = false;
  g_chk.endOfFile = false;
  // Drops the pending line, so the next call reads from the start of the file.
  g_chk.consumed = true;
  return true;
}

// Returns false when the check cannot start; the reason has been reported by then.
bool Begin(std::string_view path) {
  ResetChecker();
  g_chk.path.assign(path);
  for (int i = 0; i < kMessageCount; ++i)
    if (kMessages[i].id != i) {
      Report("This Program's Error Message Structure is Erroneous", kChk11Bug);
      return false;
    }
  std::size_t end = g_chk.path.size();
  if (end > 0 && (g_chk.path[end - 1] == '\\' || g_chk.path[end - 1] == '/')) --end;
  const std::size_t separator = g_chk.path.find_last_of("\\/", end ? end - 1 : 0);
  // "models/buf.ibs" gives "buf.ibs"; a path without a separator is used whole.
  g_chk.baseName = separator == std::string::npos || separator >= end ? g_chk.path : g_chk.path.substr(separator + 1);
  const std::size_t dot = g_chk.baseName.rfind('.');
  if (dot != std::string::npos) {
    // Just these two spellings pass, so ".Ibs" is refused. A name without a dot gets ".ibs" added
    // to both the path and the base name.
    const std::string extension = g_chk.baseName.substr(dot);
    if (extension != ".ibs" && extension != ".IBS") {
      CHK11_Message(5);
      return false;
    }
  } else {
    g_chk.baseName += ".ibs";
    g_chk.path += ".ibs";
  }
  // Binary mode leaves CR characters in the data, and ReadLine deals with them.
  g_chk.file = std::fopen(NativePath(g_chk.path).c_str(), "rb");
  if (!g_chk.file) {
    // Where file names are case-sensitive the given spelling may not exist. The all-lower and
    // all-upper forms, which change the directories too, are tried before the search that ignores
    // case.
    std::string lower = g_chk.path, upper = g_chk.path;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    g_chk.file = std::fopen(NativePath(lower).c_str(), "rb");
    if (!g_chk.file) g_chk.file = std::fopen(NativePath(upper).c_str(), "rb");
    if (!g_chk.file) g_chk.file = OpenFileIgnoringCase(g_chk.path, "rb");
  }
  if (!g_chk.file) {
    CHK11_Message(7, g_chk.path.c_str());
    return false;
  }
  IBIS_WriteRaw("\nChecking %s for IBIS 1.1 Compatibility...\n\n", g_chk.path.c_str());
  return true;
}

void CheckPass() {
  while (CHK11_NextLine()) {
    // Taken before it is handled, so that a handler calling CHK11_NextLine gets the following
    // line.
    CHK11_Take();
    // Copied now, because handlers read on and change lineId.
    const int id = g_chk.lineId;
    // A data line arriving here belongs to no keyword that takes data, such as one after [File
    // Name].
    if (id == kChk11DataLine) {
      CHK11_Message(27);
      continue;
    }
    // The other keywords were checked in the first pass, so here they are skipped with their data.
    if (g_chk.pass == 2) {
      if (id == kChk11Component) {
        if (CHK11_Component()) ++g_chk.componentsPassed;
      } else if (id == kChk11End) {
        End();
      } else {
        g_chk.skipData = true;
      }
      continue;
    }
    switch (id) {
      case kChk11IbisVer:
        if (!IbisVer()) return;
        break;
      case kChk11FileName: FileNameKeyword(); break;
      case kChk11FileRev: FileRev(); break;
      case kChk11Date: Date(); break;
      case kChk11Source: TextKeyword(&g_chk.sourceSeen, "Source"); break;
      case kChk11Notes: TextKeyword(&g_chk.notesSeen, "Notes"); break;
      case kChk11Disclaimer: TextKeyword(nullptr, "Disclaimer"); break;
      case kChk11Component: SkipComponent(); break;
      case kChk11Manufacturer:
      case kChk11Package:
      case kChk11Pin:
        // These make sense just inside a component. Skipping their data avoids one more message
        // for each line below them.
        CHK11_Message(25, kKeywords[id], "Component");
        g_chk.skipData = true;
        break;
      case kChk11Model: CHK11_Model(); break;
      case kChk11VoltageRange:
      case kChk11Pulldown:
      case kChk11Pullup:
      case kChk11GndClamp:
      case kChk11PowerClamp:
      case kChk11Ramp:
        CHK11_Message(25, kKeywords[id], "Model");
        g_chk.skipData = true;
        break;
      case kChk11End:
        g_chk.endSeen = true;
        // The same loop carries on with the second pass. A file without [End] runs out during the
        // first pass, and its components go unchecked.
        if (!StartSecondPass()) return;
        break;
      // Reached by a keyword that is in the table but has no case here.
      default: CHK11_Message(2, kKeywords[id]); break;
    }
  }
}

// Logs the totals and closes the file. An aborted start skips the missing-keyword messages, since
// the file was not read.
void Finish(bool aborted) {
  if (!aborted) {
    if (!g_chk.ibisVerSeen) CHK11_Message(6, "IBIS VER");
    // A rejected version ended the reading early, so keywords further down were not seen and must
    // not be called missing.
    if (!(g_chk.ibisVerSeen && !g_chk.ibisVerValid)) {
      if (!g_chk.fileNameSeen) CHK11_Message(6, "FILE NAME");
      if (!g_chk.fileRevSeen) CHK11_Message(6, "FILE REV");
      // Components are counted in the second pass, which needs [End]; without it, their absence
      // proves nothing.
      if (!g_chk.endSeen) CHK11_Message(6, "END");
      else if (!g_chk.componentsPassed) CHK11_Message(6, "COMPONENT");
    }
  }
  if (std::FILE* log = IBIS_GetLogFile()) {
    if (g_chk.bugs || g_chk.errors || g_chk.warnings) std::fputs("\n", log);
    if (g_chk.bugs) std::fprintf(log, "Bugs    : %ld\n", g_chk.bugs);
    std::fprintf(log, "Errors  : %ld\n", g_chk.errors);
    if (g_chk.warnings) std::fprintf(log, "Warnings: %ld\n", g_chk.warnings);
    // Warnings alone do not fail a file.
    std::fprintf(log, "\nFile %s: %s\n", g_chk.bugs || g_chk.errors ? "Failed" : "Passed", g_chk.path.c_str());
  }
  if (g_chk.file) std::fclose(g_chk.file);
  // Keeps ResetChecker from closing the same handle again.
  g_chk.file = nullptr;
}

}  // namespace

Chk11State& Chk11() { return g_chk; }

// An id outside the table is ignored. Arguments the row's text does not use have no effect, and a
// text beyond 2047 characters is cut.
void CHK11_Message(int id, const char* a, const char* b, const char* c, const char* d) {
  if (id < 0 || id >= kMessageCount) return;
  char text[2048];
  std::snprintf(text, sizeof text, kMessages[id].text, a, b, c, d);
  Report(text, kMessages[id].kind);
}

// Makes the next relevant line current: a known keyword, or a data line unless skipData is set.
// Until CHK11_Take, repeated calls return true with the same line.
bool CHK11_NextLine() {
  if (g_chk.endOfFile) return false;
  if (!g_chk.consumed) return true;
  g_chk.consumed = false;
  while (ReadLine(g_chk.line)) {
    ++g_chk.lineNumber;
    if (g_chk.columnCheck && g_chk.line.size() > 80) CHK11_Message(28);
    std::string_view text = g_chk.line;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    text.remove_prefix(i);
    // After [End] in the second pass no line is returned any more; the loop just reports stray
    // ones up to the end of the file.
    if (g_chk.pass == 2 && g_chk.endReached) {
      if (!text.empty() && text[0] != g_chk.commentChar) CHK11_Message(33);
      continue;
    }
    if (!text.empty() && text[0] == '[') {
      ++g_chk.keywordLines;
      const int id = LookupKeyword(text, i > 0);
      // [Comment Char] has already been applied and leaves skipData as it was.
      if (id == -2) continue;
      if (id < 0) {
        // Data below an unrecognised keyword is dropped too, until a known keyword clears the
        // flag.
        g_chk.skipData = true;
        continue;
      }
      g_chk.skipData = false;
      g_chk.lineId = id;
      return true;
    }
    if (text.empty() || text[0] == g_chk.commentChar) continue;
    if (g_chk.skipData) continue;
    g_chk.lineId = kChk11DataLine;
    return true;
  }
  // Later calls fail at once until StartSecondPass clears this.
  g_chk.endOfFile = true;
  g_chk.consumed = true;
  return false;
}

void CHK11_Take() { g_chk.consumed = true; }

// Works on the current line, so it must be called before CHK11_NextLine reads another.
Chk11Items CHK11_KeywordItems() {
  const std::size_t close = g_chk.line.find(']');
  return SplitItems(close == std::string::npos ? std::string_view() : std::string_view(g_chk.line).substr(close + 1));
}

Chk11Items CHK11_LineItems() { return SplitItems(g_chk.line); }

std::string CHK11_GetValue(int keyword) {
  // Counts the brackets and the keyword from column 1: for [Date] that is 1 + 4 + 1 = 6.
  const std::size_t start = 1 + std::strlen(kKeywords[keyword]) + 1;
  if (start >= g_chk.line.size()) return {};
  std::string_view text = std::string_view(g_chk.line).substr(start);
  while (!text.empty() && IsBlank(text[0])) text.remove_prefix(1);
  const std::size_t cut = text.find(g_chk.commentChar);
  if (cut != std::string_view::npos) text = text.substr(0, cut);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// The value is not scaled; the scale letter goes into state, so "3.3m" gives 3.3 and 'm'. NA gives
// state 'N', even where it is refused.
bool CHK11_ParseNumber(bool naAllowed, const std::string& item, const char* name, Chk11Number& number) {
  number = Chk11Number{};
  if (CHK11_CompareNoCase(item, "NA")) {
    number.state = 'N';
    if (naAllowed) return true;
    CHK11_Message(26, name, item.c_str());
    return false;
  }
  auto digit = [&](std::size_t i) { return i < item.size() && item[i] >= '0' && item[i] <= '9'; };
  const bool sign = !item.empty() && (item[0] == '+' || item[0] == '-');
  // Accepts the beginnings "5", "-5", ".5" and "-.5". Testing this first keeps out words strtod
  // would take as numbers, such as "inf".
  const bool starts = digit(0) || ((sign || (!item.empty() && item[0] == '.')) && digit(1)) ||
                      (sign && item.size() > 1 && item[1] == '.' && digit(2));
  if (!starts) {
    CHK11_Message(26, name, item.c_str());
    return false;
  }
  char* end = nullptr;
  number.value = std::strtod(item.c_str(), &end);
  const std::string rest(end);
  if (!rest.empty()) {
    const char c = rest[0];
    // Another letter is accepted as a unit without setting state, as in "5V"; a character that is
    // no letter is refused.
    if (std::strchr("Mkmunp", c)) number.state = c;
    else if (!std::isalpha(static_cast<unsigned char>(c))) {
      CHK11_Message(26, name, item.c_str());
      return false;
    }
    // A digit after the number suggests a misplaced scale: "1k5" is read as 1 with 'k' and draws
    // one warning, but still succeeds.
    for (char ch : rest)
      if (ch >= '0' && ch <= '9') {
        CHK11_Message(64, name, item.c_str());
        break;
      }
  }
  return true;
}

// Reads a pair such as "1.2/0.8n" into dv 1.2 and dt 0.8 with state 'n'. NA may stand for the
// whole item, not for one half.
bool CHK11_ParseSlope(bool naAllowed, const std::string& item, const char* name, Chk11Number& dv, Chk11Number& dt) {
  dv = dt = Chk11Number{};
  if (naAllowed && CHK11_CompareNoCase(item, "NA")) {
    dv.state = dt.state = 'N';
    return true;
  }
  const std::size_t slash = item.find('/');
  if (slash == std::string::npos) {
    CHK11_Message(26, name, item.c_str());
    return false;
  }
  // Both halves are parsed before the results are combined, so problems in each are reported.
  const bool a = CHK11_ParseNumber(false, item.substr(0, slash), name, dv);
  const bool b = CHK11_ParseNumber(false, item.substr(slash + 1), name, dt);
  return a && b;
}

bool CHK11_CompareNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string CHK11_KeywordLabel(const char* name) { return std::string("Keyword '") + name + "'"; }
std::string CHK11_DataLabel(const char* name) { return std::string(name) + " Data"; }

void CHK11_SkipData() {
  while (CHK11_NextLine()) {
    // The keyword that ends the data is left pending for the caller.
    if (g_chk.lineId != kChk11DataLine) return;
    CHK11_Take();
  }
}

void CHK11_CheckFile(std::string_view path) {
  (void)g_registered;
  if (!Begin(path)) {
    // Finish runs on this path too, so the totals are logged.
    Finish(true);
    return;
  }
  CheckPass();
  Finish(false);
}

}  // namespace qv::ibis
