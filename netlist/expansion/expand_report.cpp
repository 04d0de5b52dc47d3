/*
 * Turns an expansion error into a source record and a message with labelled rows. Both reporters
 * store the source first and only then look at the quiet flag, so a quiet run can still leave a
 * record while it shows nothing. The record sits in the shared compile state, and a non-zero kind
 * marks it as taken until ClearErrorSource empties it. Text lines are resolved through the scope
 * table of the current circuit, parts through the calls that lead to them.
 */
#include "netlist/expansion/expand_report.h"

#include <string>

#include "circuit/circuit_element.h"
#include "circuit/circuit_model.h"
#include "core/report_message.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_state.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"

namespace qv {
namespace {

// Only text is folded, so suffix must be given in upper case: "amp.cir" ends with ".CIR", while a
// suffix ".cir" would match nothing.
bool EndsWithNoCase(const std::string& text, const char* suffix) {
  std::string s(suffix);
  if (text.size() < s.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = text[text.size() - s.size() + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != s[i]) return false;
  }
  return true;
}

}  // namespace

bool DefinitionMessagesQuiet() { return Compile().g_quietPrepare; }

void SetErrorSource(const SourceRef& source) {
  ErrorSourceRecord& record = Compile().g_errorSource;
  const ExpansionCircuit* circuit = Expansion().g_currentCircuitDoc;
  if (record.kind != 0 || !circuit) return;
  // A part source is passed on as a reference without a record; the code below fills the record
  // for text lines only.
  if (source.kind == kSourcePart || source.kind == 4) {
    if (source.reference) GoToErrorSource(source.reference, nullptr, 0);
    return;
  }
  if (source.kind != kSourceLine) return;
  record = ErrorSourceRecord{};
  record.kind = 3;
  const int scope = source.scope;
  if (scope > 0 && scope <= circuit->LastScope()) {
    const ScopeEntry& row = circuit->scopeTable[scope];
    record.document = row.definingDocument;
    // A row without a defining document is known only by its path, so the file name and a window
    // kind taken from its extension stand in for the document.
    if (!record.document) {
      record.fileName = row.definitionPath;
      record.windowKind = EndsWithNoCase(row.definitionPath, ".CIR") ||
                                  EndsWithNoCase(row.definitionPath, ".MAC")
                              ? 1
                              : 2;
    }
  } else if (scope == 0 && circuit->LastScope() >= 0) {
    record.fileName = circuit->scopeTable[0].definitionPath;
    record.windowKind = 2;
  }
  // A file named by the source itself overrides what the scope row gave; the document is cleared
  // so that the record does not point to two places.
  if (source.file && *source.file) {
    record.document = nullptr;
    record.fileName = source.file;
    record.windowKind = 2;
  }
  record.line = source.line;
  record.page = source.page;
  GoToErrorSource(nullptr, &record, 0);
}

MessageId ReportStatementMessage(MessageId id, const SourceRef& source, const char* statement,
                                 const char* argument) {
  SetErrorSource(source);
  if (DefinitionMessagesQuiet()) return kMsgAlreadyReported;
  // A statement placed on a page refers to its grid text, which is no part: the message names
  // no part, and the error source set above leads the user to the text.
  ReportMessage("NMEn", nullptr, "Text:", statement ? statement : "", id, argument ? argument : "");
  return kMsgAlreadyReported;
}

MessageId ReportDefinitionError(const ExpansionCircuit* circuit, const DefinitionEntry& entry,
                                int scope, const char* text, MessageId id, const char* argument) {
  SetErrorSource(entry.source);
  if (DefinitionMessagesQuiet()) return kMsgAlreadyReported;
  std::string ownPath, takenFrom, usedIn;
  // An entry of scope 0 used in scope 2 gets both the "Taken From:" and "Used in File:" rows; an
  // entry used in its own scope needs just one path.
  const bool sameScope = entry.scope == scope;
  if (circuit) {
    if (sameScope) {
      ownPath = ScopePath(*circuit, scope);
    } else {
      takenFrom = ScopePath(*circuit, entry.scope);
      usedIn = ScopePath(*circuit, scope);
    }
  }
  const char* arg = argument ? argument : "";
  if (sameScope) {
    ReportMessage("MMMEn", "Define:", entry.signature.c_str(), "File:", ownPath.c_str(),
                  "Expanding:", text ? text : "", id, arg);
  } else {
    ReportMessage("MMMMEn", "Define:", entry.signature.c_str(), "Taken From:", takenFrom.c_str(),
                  "Expanding:", text ? text : "", "Used in File:", usedIn.c_str(), id, arg);
  }
  return kMsgAlreadyReported;
}

void ClearErrorSource() { Compile().g_errorSource = ErrorSourceRecord{}; }

void SetErrorSourcePart(CompileDocument& document, const CircuitElement* part) {
  CompileState& c = Compile();
  // A part inside a macro or subcircuit stands for the part that called it.
  if (part && document.expansion) {
    // Climbs one call per step: a part in scope 3, called from scope 2, called from the top level,
    // is replaced twice before scope 1 ends the walk. The limit of 64 ends it even if the calling
    // parts formed a loop.
    for (int guard = 0; guard < 64; ++guard) {
      const int scope = document.expansion->ScopeOfPart(part);
      if (scope < 2 || scope > document.expansion->LastScope()) break;
      const CircuitElement* caller = document.expansion->scopeTable[scope].callingPart;
      if (!caller || caller == part) break;
      part = caller;
    }
  }
  // Tested after the climb, so it is the page of the outermost caller found that decides, not that
  // of the inner part.
  if (!part || part->page == -2 || c.g_errorSourceOff || c.g_errorSource.kind != 0) return;
  ErrorSourceRecord& record = c.g_errorSource;
  record.kind = 1;
  record.part = part;
  record.document = &document;
  record.windowKind = document.circuit ? document.circuit->windowKind : 0;
  record.page = part->page;
  record.line = part->page;
}

}  // namespace qv
