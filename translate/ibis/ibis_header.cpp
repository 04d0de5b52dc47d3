/*
 * Collects the keywords at the top of an IBIS file into an HDR record owned by the root. Opening a
 * header makes it current and clears the record of seen keywords; keyword lines then fill its
 * fields, and data lines are added to the text of the keyword before them. Closing is asked with
 * the next keyword: another header keyword keeps the group open, anything else checks the required
 * keywords and drops the current header. The version has to be read before the file name, because
 * it decides the permitted name length.
 */
#include "translate/ibis/ibis_header.h"

#include <cstring>

#include "core/state_registry.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_root.h"

namespace qv::ibis {
namespace {

// kSeenCount must stay last, since it sizes the array of flags.
enum SeenFlag { kSeenIbisVer, kSeenFileName, kSeenFileRev, kSeenDate, kSeenSource, kSeenNotes,
                kSeenDisclaimer, kSeenCopyright, kSeenCount };

// The current pointer does not own its header. It is null outside a header group, and that is how
// stray header lines are recognized.
struct HeaderState {
  HDR* current = nullptr;
  int lastKeyword = kKwNone;
  int seen[kSeenCount] = {};
};
HeaderState g_header;
void ResetHeader() { g_header = HeaderState{}; }
const bool g_registered = RegisterStateReset(&ResetHeader);

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || IsUpper(c) || (c >= '0' && c <= '9');
}

void AppendLine(std::string& text, std::string_view line) {
  // The line break goes between lines only. An empty first line leaves the text empty, so the next
  // line starts it without a leading break.
  if (!text.empty()) text.push_back('\n');
  text.append(line);
}

void CheckFileName(const std::string& name) {
  if (name.empty()) return;
  int periods = 0;
  for (char c : name) {
    if (IsUpper(c)) IBIS_ErrorAtLine("File_name '%s' contains an upper case character '%c'.", name.c_str(), c);
    if (!IsLetterOrDigit(c) && !std::strchr("!#$%&'()-@^_`{}~.", c))
      IBIS_ErrorAtLine("File_name '%s' contains a character '%c' that is illegal for DOS.", name.c_str(), c);
    // Each period after the first draws its own error, so a.b.c gives one and a.b.c.d gives two.
    if (c == '.' && ++periods > 1) IBIS_ErrorAtLine("File_name '%s' contains more than one period.", name.c_str());
  }
  if (!periods) IBIS_ErrorAtLine("File_name '%s' must contain one period.", name.c_str());
  CMN_CheckReserved(name);
}

void ReadVersion(std::string_view value) {
  HDR& h = *g_header.current;
  CMN_CopyText(h.ibisVersion, value, 70, "IBIS_Version");
  // Set even for an illegal version, so that HDR_Close does not also report the keyword as
  // missing.
  g_header.seen[kSeenIbisVer] = 1;
  const std::string& v = h.ibisVersion;
  // An unknown version leaves the parser's version as it was.
  if (v == "2.0" || v == "2.1") IbisParser().version = 2;
  else if (v == "3.0" || v == "3.1" || v == "3.2") IbisParser().version = 3;
  else if (!v.empty()) IBIS_ErrorAtLine("Illegal IBIS_Version '%s'.", v.c_str());
}

// A multi-line text keyword: refused when repeated (unless repeats are allowed), else its
// first line is the rest of the keyword line.
void TextKeyword(SeenFlag flag, const char* duplicate, std::string& text, std::string_view value) {
  // A null duplicate text permits repeats: a second Disclaimer adds its lines to the first one's
  // text.
  if (duplicate && g_header.seen[flag]) {
    IBIS_ErrorAtLine("%s", duplicate);
    return;
  }
  g_header.seen[flag] = 1;
  AppendLine(text, value);
}

}  // namespace

void HDR_Open() {
  (void)g_registered;
  auto header = std::make_unique<HDR>();
  // Taken before the move, after which the root holds the header and the local pointer is null.
  g_header.current = header.get();
  IBIS_AddHeader(IBIS_GetCurrent(), std::move(header));
  for (int& f : g_header.seen) f = 0;
}

void HDR_Keyword(int lineClass, int keyword, std::string_view line) {
  if (lineClass == kLineData) {
    std::string* text = nullptr;
    // The text stays null when no header is open or when the last keyword takes a single line, and
    // the data line is then an orphan.
    if (g_header.current) {
      switch (g_header.lastKeyword) {
        case kKwSource: text = &g_header.current->source; break;
        case kKwNotes: text = &g_header.current->notes; break;
        case kKwDisclaimer: text = &g_header.current->disclaimer; break;
        case kKwCopyright: text = &g_header.current->copyright; break;
        default: break;
      }
    }
    if (text) AppendLine(*text, line);
    else IBIS_ErrorAtLine("Orphan Data Line.");
    return;
  }
  if (!g_header.current) {
    IBIS_ErrorAtLine("Orphan File Header keyword.");
    return;
  }
  // Remembered so that the data lines after this one find their text.
  g_header.lastKeyword = keyword;
  std::string_view value = line;
  CMN_SkipKeyword(value);
  HDR& h = *g_header.current;
  const bool twoX = IbisParser().version < 3;
  switch (keyword) {
    case kKwIbisVer:
      ReadVersion(value);
      break;
    case kKwFileName:
      if (g_header.seen[kSeenFileName]) {
        IBIS_ErrorAtLine("Duplicate File_name keyword.");
        break;
      }
      g_header.seen[kSeenFileName] = 1;
      // Versions below 3 allow 12 characters, which is an 8.3 name with its period; version 3
      // allows 24.
      CMN_CopyText(h.fileName, value, twoX ? 12 : 24, "File_name");
      CheckFileName(h.fileName);
      break;
    case kKwFileRev:
      if (g_header.seen[kSeenFileRev]) {
        IBIS_ErrorAtLine("Duplicate File_Rev keyword.");
        break;
      }
      g_header.seen[kSeenFileRev] = 1;
      CMN_CopyText(h.fileRev, value, 70, "File_Rev");
      CMN_CheckReserved(h.fileRev);
      break;
    case kKwDate:
      if (g_header.seen[kSeenDate]) {
        IBIS_ErrorAtLine("Duplicate Date keyword.");
        break;
      }
      g_header.seen[kSeenDate] = 1;
      CMN_CopyText(h.date, value, 40, "Date");
      CMN_CheckReserved(h.date);
      break;
    case kKwSource: TextKeyword(kSeenSource, "Duplicate Source keyword.", h.source, value); break;
    case kKwNotes: TextKeyword(kSeenNotes, "Duplicate Notes keyword.", h.notes, value); break;
    case kKwDisclaimer: TextKeyword(kSeenDisclaimer, nullptr, h.disclaimer, value); break;
    case kKwCopyright: TextKeyword(kSeenCopyright, "Duplicate Copyright keyword.", h.copyright, value); break;
    default: break;
  }
}

void HDR_Close(int next) {
  if (next >= kKwFileName && next <= kKwCopyright) return;
  // A second version keyword inside an open group is an error and leaves the group open.
  if (next == kKwIbisVer && g_header.current) {
    IBIS_ErrorAtLine("Duplicate IBIS_Ver keyword");
    return;
  }
  if (!g_header.current) return;
  CMN_RequireKeyword(g_header.seen[kSeenIbisVer], "IBIS_Version");
  CMN_RequireKeyword(g_header.seen[kSeenFileName], "File_name");
  CMN_RequireKeyword(g_header.seen[kSeenFileRev], "File_Rev");
  g_header.current = nullptr;
}

void HDR_ClearCurrent() { g_header.current = nullptr; }

std::string HDR_GetFileName() {
  IBIS* root = IBIS_GetCurrent();
  if (!root || !root->header) return {};
  // Taking the last node for the oldest header relies on newer headers being put in front of it.
  HDR* last = root->header.get();
  while (last->next) last = last->next.get();
  return last->fileName;
}

}  // namespace qv::ibis
