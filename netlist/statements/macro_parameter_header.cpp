/*
 * Loads a macro's circuit file just long enough to copy the parameter list out of its .PARAMETERS
 * statement. The macro name is resolved to a path, the file is loaded hidden, its text pages and
 * then its grid texts are searched, and the document is deleted before the list is returned as a
 * plain string. The reader and the argument splitter are handed out through a hook table, which
 * has to be filled before either can be called through it.
 */
#include "netlist/statements/macro_parameter_header.h"

#include <vector>

#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "circuit/io_doc.h"
#include "circuit/load_circuit.h"
#include "circuit/macro_value_text.h"
#include "core/text_utils.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/reader/statement_tables.h"
#include "netlist/statements/macro_call.h"

namespace qv {
namespace {

constexpr std::size_t kHeaderMax = 298;
constexpr unsigned kHeaderLoadFlags = kLoadKeepPositions | kLoadAsMacro | kLoadSilent | kLoadNoRenumber |
                                      kLoadHidden | kLoadSchematicOnly | kLoadNoMacroFixup;

// The list of a .PARAMETERS statement from its "(" on; false for another text.
bool HeaderOf(std::string text, std::string& header) {
  TrimSpace(text);
  if (!IsTextCommand(text.c_str(), kTextCmdParameters)) return false;
  const std::size_t open = text.find('(');
  // A statement without "(" still counts as found and empties the header, so it can replace a list
  // taken from an earlier page.
  header = open == std::string::npos ? std::string() : text.substr(open, kHeaderMax);
  return true;
}

}  // namespace

std::string ReadMacroParameterHeader(std::string_view macroName, std::string_view folder) {
  std::vector<std::string> folders;
  if (!folder.empty()) folders.emplace_back(folder);
  const std::string path = ResolveMacroFileName(macroName, folders);
  if (path.empty()) return {};
  // The header is read while another circuit file is read or written: that file's
  // reader state (warnings to give, the old font table) survives this load.
  const CircuitFileGlobals outer = CircuitFileState();
  MessageId error = kMsgOk;
  CCirDoc* document = LoadCircuitFile(path, kDocKindSchematic, kHeaderLoadFlags, error);
  // Restored before the null test, so that a failed load also leaves the outer file's state as it
  // was.
  CircuitFileState() = outer;
  if (!document) return {};
  std::string header;
  for (const CircuitPage& page : document->circuit.pages) {
    if (page.type != kPageText || !page.text) continue;
    const std::string& text = page.text->Text();
    for (std::size_t from = 0; from < text.size();) {
      std::size_t end = text.find_first_of("\r\n", from);
      if (end == std::string::npos) end = text.size();
      if (HeaderOf(text.substr(from, end - from), header)) break;
      // At a CR LF pair this steps past the CR only; the LF then yields one empty piece.
      from = end + 1;
    }
  }
  for (const GridTextRecord& t : document->circuit.gridTexts)
    if (HeaderOf(t.text, header)) break;
  delete document;
  return header;
}

void InstallMacroHeaderHooks() {
  MacroHeaderHooks& hooks = MacroHeaderHookTable();
  hooks.readHeader = ReadMacroParameterHeader;
  hooks.splitArguments = SplitArgumentList;
}

}  // namespace qv
