#include "netlist/reader/netlist_include_stack.h"

#include <string>
#include <vector>

#include "core/paths.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/netlist_reader.h"
#include "netlist/reader/statement_report.h"
#include "netlist/reader/statement_scan.h"

namespace qv {
namespace {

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

}  // namespace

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
  // The name is searched along the library path list; folders and names that differ
  // from the disk only in case are matched there (statements arrive upper-cased).
  std::string path(fileName.substr(0, kPathBufferSize - 1));
  ResolveFilePath(path, kPathLibrary);
  ++state.g_includeDepth;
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
  RunResetHooks();
  CompileState& state = Compile();
  CloseAllRows();
  return state.g_statementTokens.Reset();
}

void CloseNetlistReader() {
  CompileState& state = Compile();
  state.g_statementTokens.ShrinkItems();
  while (state.g_includeDepth >= 0) {
    CloseSource(state.g_includeStack[state.g_includeDepth]);
    --state.g_includeDepth;
  }
  RunResetHooks();
}

void AddNetlistReaderResetHook(ReaderResetHook hook) { ResetHooks().push_back(hook); }

}  // namespace qv
