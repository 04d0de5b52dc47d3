/*
 * Turns the text by which a part or an alias names a macro into a name, a file path and a list of
 * values. ResolveMacroCall cuts the text at its first "(" when values are wanted, gives the rest
 * to SplitArgumentList and the name to ResolveMacroFileName, which tries the library path and then
 * the given folders. A file that is not found is no error here: the path stays empty and the
 * caller decides what follows.
 */
#include "netlist/statements/macro_call.h"

#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"

namespace qv {
namespace {

std::string Unquoted(std::string_view text) {
  std::string name(text);
  const std::size_t q1 = name.find('"'), q2 = name.rfind('"');
  if (q1 != std::string::npos && q2 > q1) name = name.substr(q1 + 1, q2 - q1 - 1);
  TrimSpace(name);
  return name;
}

// The file along the library path, else in the first folder that holds it.
std::string FindFile(const std::string& name, const std::vector<std::string>& folders) {
  std::string path = name;
  if (ResolveFilePath(path, kPathLibrary) == kMsgOk) return path;
  const std::string native = NativePath(name);
  // An absolute name cannot be joined to a folder, so the search ends here.
  if (!native.empty() && native.front() == '/') return {};
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    std::string beside = NativePath(folder);
    if (beside.back() != '/') beside += '/';
    beside += native;
    if (FileExists(beside) == kMsgOk) return FindPathIgnoringCase(beside);
  }
  return {};
}

}  // namespace

int SplitArgumentList(std::vector<std::string>& items, std::string_view text) {
  items.clear();
  int depth = 0;
  std::string item;
  std::size_t i = 0;
  bool closed = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(') ++depth;
    // The depth is tested before it is lowered, so a ")" at depth 0 closes the list. In
    // "F(1,2),3)" the first comma stands at depth 1, which gives the items "F(1,2)" and "3".
    if (c == ')' && depth-- == 0) {
      closed = true;
      break;
    }
    if (c == ',' && depth == 0) {
      items.push_back(item);
      item.clear();
      continue;
    }
    if (c != '\r' && c != '\n') item += c;
  }
  if (!closed) return -1;
  for (++i; i < text.size(); ++i)
    if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') return -1;
  items.push_back(item);
  for (std::string& value : items) {
    TrimSpace(value);
    // Each pass removes one blank, so "R  =5" becomes "R =5" and then "R=5".
    for (std::size_t at = value.find(" ="); at != std::string::npos; at = value.find(" =")) value.erase(at, 1);
  }
  if (items.size() == 1 && items[0].empty()) items.clear();  // "()"
  return static_cast<int>(items.size());
}

std::string ResolveMacroFileName(std::string_view text, const std::vector<std::string>& folders) {
  const std::string name = Unquoted(text);
  if (name.empty()) return {};
  if (FindExtension(name) != std::string::npos) return FindFile(name, folders);
  // The library path and all folders are tried for .MAC before .CIR is considered at all.
  for (const char* extension : {".MAC", ".CIR"}) {
    std::string path = FindFile(name + extension, folders);
    if (!path.empty()) return path;
  }
  return {};
}

MessageId ResolveMacroCall(const void* part, std::string_view text, bool withValues,
                           const std::vector<std::string>& folders, MacroCall& call) {
  call = MacroCall();
  std::string_view name = text;
  const std::size_t open = withValues ? text.find('(') : std::string_view::npos;
  if (open != std::string_view::npos) {
    name = text.substr(0, open);
    if (SplitArgumentList(call.values, text.substr(open + 1)) < 0) {
      const std::string shown(text);
      ReportMessage("NE", part, kMsgBadMacroParameters, shown.c_str());
      return kMsgAlreadyReported;
    }
    call.valuesGiven = !call.values.empty();
  }
  call.name = Unquoted(name);
  call.path = ResolveMacroFileName(call.name, folders);
  return kMsgOk;
}

}  // namespace qv
