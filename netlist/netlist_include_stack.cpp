/*
 * Keeps the stack of nested input sources for the netlist reader. g_includeDepth is the index of
 * the row being read, with the outer source at 0 and -1 when nothing is open. An include pushes a
 * row, and HasMoreInput pops rows as they run out, so reading goes on in the including text.
 * Registered hooks run whenever the reader is reset or closed.
 */
#include "netlist/netlist_include_stack.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "netlist/compile_state.h"
#include "netlist/netlist_reader.h"
#include "netlist/statement_report.h"
#include "netlist/statement_scan.h"

namespace qv {
namespace {

bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::vector<ReaderResetHook>& ResetHooks() {
  static std::vector<ReaderResetHook> hooks;
  return hooks;
}

void RunResetHooks() {
  for (ReaderResetHook hook : ResetHooks()) hook();
}

void CloseAllRows() {
  CompileState& state = Compile();
  for (NetlistSource& row : state.g_includeStack) CloseSource(row);
  state.g_includeDepth = -1;
}

// Statements reach the reader upper-cased and may separate folders with '\': the file
// is opened by its real name, each folder or file name that does not exist as written
// matched without regard to case.
std::string NativeIncludePath(std::string_view fileName) {
  std::string text(fileName);
  std::replace(text.begin(), text.end(), '\\', '/');
  std::error_code error;
  std::filesystem::path written(text), found;
  for (const std::filesystem::path& component : written) {
    // For "LIB\MODELS.LIB" with lib/Models.lib on disk, the first step finds "lib" in the current
    // folder and the second finds "Models.lib" inside it. A component without a match is kept as
    // written.
    std::filesystem::path next = found / component;
    if (!std::filesystem::exists(next, error)) {
      std::filesystem::path folder = found.empty() ? std::filesystem::path(".") : found;
      for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (EqualsNoCase(entry.path().filename().string(), component.string())) {
          next = found / entry.path().filename();
          break;
        }
      }
    }
    found = next;
  }
  // If nothing was found, the name as written (with '/' separators) is returned, so the failed
  // open refers to that name.
  return std::filesystem::exists(found, error) ? found.string() : text;
}

}  // namespace

// Expects the row at g_includeDepth. That row may be closed on the way, so after a true result the
// caller has to take the current row from the stack again.
bool HasMoreInput(NetlistSource& source) {
  CompileState& state = Compile();
  NetlistSource* current = &source;
  while (!SourceHasMoreLines(*current)) {
    if (state.g_includeDepth <= 0) return false;
    CloseSource(state.g_includeStack[state.g_includeDepth]);
    --state.g_includeDepth;
    current = &state.g_includeStack[state.g_includeDepth];
  }
  return true;
}

MessageId PushIncludeFile(std::string_view fileName) {
  CompileState& state = Compile();
  if (state.g_includeDepth >= kMaxIncludeDepth)
    return ReportStatementError(kMsgTooManyIncludes, nullptr, nullptr);
  // Longer names are cut to kPathBufferSize - 1 characters before the search.
  std::string path = NativeIncludePath(fileName.substr(0, kPathBufferSize - 1));
  ++state.g_includeDepth;
  // A failed open is not returned here; it stays in the new row as its error.
  OpenFileSource(state.g_includeStack[state.g_includeDepth], path);
  return kMsgOk;
}

NetlistSource& OpenOuterSource() {
  CompileState& state = Compile();
  CloseAllRows();
  state.g_includeDepth = 0;
  return state.g_includeStack[0];
}

MessageId ResetNetlistReader() {
  // Hooks run here while the rows are still open, but in CloseNetlistReader after they are closed,
  // so a hook cannot rely on either state.
  RunResetHooks();
  CompileState& state = Compile();
  CloseAllRows();
  state.g_statementTokens.clear();
  return kMsgOk;
}

void CloseNetlistReader() {
  CompileState& state = Compile();
  state.g_statementTokens.shrink_to_fit();
  while (state.g_includeDepth >= 0) {
    CloseSource(state.g_includeStack[state.g_includeDepth]);
    --state.g_includeDepth;
  }
  RunResetHooks();
}

void AddNetlistReaderResetHook(ReaderResetHook hook) { ResetHooks().push_back(hook); }

}  // namespace qv
