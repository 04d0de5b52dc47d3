#include "netlist/reader/netlist_include_stack.h"

#include <string>
#include <vector>

#include "core/paths.h"
#include "netlist/reader/compile_document.h"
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

// A relative name that the library path does not find is looked for in the folder of the
// file that includes it, then in the circuit's own folder.
void ResolveBesideCircuit(std::string& path) {
  const std::string native = NativePath(path);
  if (native.empty() || native.front() == '/') return;
  std::vector<std::string> folders;
  if (const NetlistSource* source = CurrentSource()) folders.push_back(source->fileName);
  if (const CompileDocument* document = Compile().g_currentCircuitDoc) folders.push_back(document->filePath);
  for (std::string folder : folders) {
    folder = NativePath(folder);
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos) continue;
    std::string candidate = folder.substr(0, slash + 1) + native;
    if (FileExists(candidate) == kMsgOk) {
      path = FindPathIgnoringCase(candidate);
      return;
    }
  }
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
  std::string path(fileName);  // never cut: a cut path could name another, existing file
  if (ResolveFilePath(path, kPathLibrary) != kMsgOk) ResolveBesideCircuit(path);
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
