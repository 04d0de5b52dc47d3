#include "netlist/netlist_include_stack.h"

#include <algorithm>
#include <string>
#include <vector>

#include "netlist/compile_state.h"
#include "netlist/netlist_reader.h"
#include "netlist/statement_report.h"
#include "netlist/statement_scan.h"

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

// Path texts from statements may separate folders with '\'.
std::string NativeIncludePath(std::string_view fileName) {
  std::string path(fileName);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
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
  std::string path = NativeIncludePath(fileName.substr(0, kPathBufferSize - 1));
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
