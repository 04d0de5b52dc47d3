/*
 * Replaces one include statement by the statements of the file it names. The name is cut from the
 * statement text, resolved to a path and opened as a NetlistSource, from which
 * ReadIncludeStatements adds records to the circuit's list. Those records are then stamped with
 * the path and a depth, and the limit check reads that depth when such a record is itself passed
 * in.
 */
#include "netlist/statements/scope_include.h"

#include "core/file_base.h"
#include "core/last_error.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/netlist_include_stack.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/reader/statement_tables.h"
#include "netlist/statements/global_include.h"
#include "netlist/statements/text_pages.h"

namespace qv {

MessageId ReadScopeInclude(ExpansionCircuit& circuit, const TextStatementRecord& record,
                           const std::vector<std::string>& folders) {
  const char* text = StatementText(record);
  if (!IsTextCommand(text, kTextCmdInclude)) return kMsgOk;
  if (record.includeDepth >= kMaxIncludeDepth) {
    ReportMessage("tE", text, kMsgTooManyIncludes);
    return kMsgAlreadyReported;
  }
  std::string name(text);
  // Only the command word is cut off, so blanks inside a name survive: .INC "my parts.lib" becomes
  // my parts.lib once its quotes are blanked and trimmed.
  name.erase(0, name.find_first_of(" \t") == std::string::npos ? name.size() : name.find_first_of(" \t"));
  for (char& c : name)
    if (c == '"') c = ' ';
  TrimSpace(name);
  // The name is used whole: a name cut to a buffer's length could name another file.
  std::string path = name;
  if (ResolveFilePath(path, kPathLibrary) != kMsgOk) {
    path.clear();
    for (const std::string& folder : folders) {
      std::string beside = NativePath(folder) + NativePath(name);
      // An empty folder is skipped, since the bare name would then be looked up from the working
      // directory. The first folder that has the file wins.
      if (!folder.empty() && FileExists(beside) == kMsgOk) {
        path = FindPathIgnoringCase(beside);
        break;
      }
    }
  }
  NetlistSource source;
  const MessageId opened = path.empty() ? kMsgFileNotFound : OpenFileSource(source, path);
  if (opened) {
    SetLastErrorText(path.empty() ? name : path);  // the file the message names
    ReportMessage("tE", text, opened, name.c_str());
    CloseSource(source);
    return kMsgAlreadyReported;
  }
  // Marks where the new records begin; the loop below stamps them even when the read failed
  // part-way.
  const std::size_t first = circuit.statementRecords.size();
  const MessageId result = ReadIncludeStatements(circuit, source, record.scope, -1);
  CloseSource(source);
  // The statements read name the included file as their source, one include deeper.
  for (std::size_t i = first; i < circuit.statementRecords.size(); ++i) {
    TextStatementRecord& added = *circuit.statementRecords[i];
    added.sourceFile = path;
    added.includeDepth = record.includeDepth + 1;
  }
  return result;
}

}  // namespace qv
