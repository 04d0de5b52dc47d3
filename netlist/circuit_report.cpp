/*
 * Builds a text report of a compiled circuit and stores it in the document's info page. The report
 * walks the scope table in order, giving each reported scope a heading followed by its definitions
 * and models, then counts parts by electrical type and ends with a file list. That list fills up
 * as a side effect of reporting the scopes, so it can only be printed after them. The compile data
 * is only read here; the info page and its recorded length are what change.
 */
#include "netlist/circuit_report.h"

#include <array>

#include "circuit/cct_doc.h"
#include "circuit/circuit_model.h"
#include "circuit/electrical_types.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "netlist/compile_pipeline.h"
#include "netlist/expansion/expand_records.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/models/model_document.h"
#include "netlist/statements/macro_expand.h"

namespace qv {
namespace {

constexpr const char* kIndent = "    ";
constexpr const char* kWarningLine =
    "*** Warning any changes made to this page will be overwritten when an analysis is entered.\r\n";
constexpr int kModelFromBinaryLibrary = 3;

// With no hook installed, no scope counts as protected.
bool IsProtected(const CompileDocument& document, int scope) {
  const auto test = PipelineHooks().isScopeProtected;
  return test && test(document, scope);
}

// The circuit model behind a scope's defining document: row 1 names the circuit's
// expansion record, other rows a circuit model (the compiled one or a macro's).
const CircuitModel* DefiningModel(const CompileDocument& document, const ScopeEntry& row) {
  if (!row.definingDocument) return nullptr;
  // This test must come before the cast below: here the pointer names an expansion record, and
  // reading it as a CircuitModel would be invalid.
  if (row.definingDocument == document.expansion) return document.circuit;
  return static_cast<const CircuitModel*>(row.definingDocument);
}

// Pages of the compiled circuit are range-checked here, while other models go through
// ScopeDocumentPageName. A missing model or an out-of-range page of the circuit gives an empty
// name, which OnPage turns into no text at all.
std::string PageName(const CompileDocument& document, const CircuitModel* model, int page) {
  if (!model) return {};
  if (model != document.circuit) return ScopeDocumentPageName(model, page);
  return page >= 0 && page < static_cast<int>(model->pages.size()) ? model->pages[page].name : std::string();
}

std::string OnPage(const std::string& name) { return name.empty() ? std::string() : " on page '" + name + "'"; }

// Works on its own copy, so the stored definition keeps its marker bytes. Each marker is swapped
// for one parenthesis and the length stays the same.
std::string ShownValue(std::string value) {
  for (char& c : value) {
    if (c == '\x02') c = '(';
    else if (c == '\x01') c = ')';
  }
  return value;
}

const char* KindWord(int kind) {
  switch (kind) {
    case kDefineKind: return ".define";
    case kParamKind: return ".param";
    case kFuncKind: return ".func";
    case kMacroParamKind: return "Passed Value";
    default: return "";
  }
}

// A caller in the main scope is shown by the definition name of row 1; a deeper one by its scope
// path. A row without a calling part gives an empty name.
std::string CallerName(const ExpansionCircuit& circuit, const ScopeEntry& row) {
  if (!row.callingPart) return {};
  const int scope = circuit.ScopeOfPart(row.callingPart);
  if (scope == 1) return circuit.scopeTable.size() > 1 ? circuit.scopeTable[1].definitionName : std::string();
  return ScopePathText(circuit, scope);
}

// The definitions and models of each scope, gathered once: a .PARAM or .FUNC of the
// circuit is kept in scope 0 (visible from every scope) and reported where it was written.
struct ScopeContents {
  // Both lists are indexed by scope number and hold borrowed pointers, so the expander's entries
  // and the model table must not change while they are in use.
  std::vector<std::vector<const DefinitionEntry*>> definitions;
  std::vector<std::vector<const ModelEntry*>> models;
};

ScopeContents GatherScopeContents(const CompileDocument& document) {
  const ExpansionCircuit& circuit = *document.expansion;
  ScopeContents contents;
  // One list per scope, with scope 0 included: a last scope of 3 gives four lists, 0 to 3.
  const std::size_t scopes = static_cast<std::size_t>(circuit.LastScope() + 1);
  contents.definitions.resize(scopes);
  contents.models.resize(scopes);
  // Entries are filed under the scope in their source record, not under the table that holds them.
  // Those without a value or with a scope outside the range are dropped.
  for (int table = 0; table < static_cast<int>(circuit.expander.scopes.size()); ++table)
    for (const auto& entry : circuit.expander.Entries(table))
      if (entry && entry->value && entry->source.scope >= 0 && static_cast<std::size_t>(entry->source.scope) < scopes)
        contents.definitions[static_cast<std::size_t>(entry->source.scope)].push_back(entry.get());
  if (document.models)
    for (const ModelEntry& entry : document.models->modelTable)
      if (entry.source.scope >= 0 && static_cast<std::size_t>(entry.source.scope) < scopes)
        contents.models[static_cast<std::size_t>(entry.source.scope)].push_back(&entry);
  return contents;
}

void ReportScope(const CompileDocument& document, const ScopeContents& contents, int scope, std::string& text,
                 UniqueTextList& files) {
  const ExpansionCircuit& circuit = *document.expansion;
  const ScopeEntry& row = circuit.scopeTable[scope];
  const CircuitModel* model = DefiningModel(document, row);
  text += "\r\n";
  if (scope == 0) {
    text += "'" + row.definitionPath + "' included";
  } else if (scope == 1) {
    text += "Main found in '" + row.definitionPath + "'";
  } else {
    // Appended piece by piece: deep in a hierarchy both names are long, and a chain of
    // `+` would copy them again into each grown temporary.
    text.append("Part '").append(ScopePathText(circuit, scope)).append("' called from '").append(CallerName(circuit, row));
    text.append("' calls ").append(row.definitionKind == kScopeMacro ? "Macro" : "SubCkt").append(" '");
    text.append(row.definitionName).append("' found in '").append(row.definitionPath).append("'");
  }
  // The file of scope 0 is not added here; it is listed only once something in that scope turns
  // out to be used.
  if (scope >= 1) files.Add(row.definitionPath);
  if (model && row.definitionPlace) text += OnPage(PageName(document, model, row.definitionPlace->page));
  text += "\r\n";
  if (row.hidden) text += std::string(kIndent) + "Macro is password protected\r\n";

  for (const DefinitionEntry* entry : contents.definitions[static_cast<std::size_t>(scope)]) {
    std::string parameters;
    // Parameter names a and b give "(a,b)" straight after the name.
    if (entry->HasParameters()) {
      parameters = "(";
      for (std::size_t i = 0; i < entry->parameterNames.size(); ++i)
        parameters += (i ? "," : "") + entry->parameterNames[i];
      parameters += ")";
    }
    text += std::string(kIndent) + KindWord(entry->kind) + " '" + entry->name + parameters + "' '" +
            ShownValue(*entry->value) + "'";
    if (model) {
      const std::string page = OnPage(PageName(document, model, entry->source.page));
      // A passed value shows at most a page, without the file that other kinds name.
      text += entry->kind == kMacroParamKind ? page : " found in '" + row.definitionPath + "'" + page;
    }
    if (entry->used) {
      text += " 'Used'\r\n";
      files.Add(row.definitionPath);
    } else {
      text += " 'Not Used'\r\n";
    }
  }

  for (const ModelEntry* modelEntry : contents.models[static_cast<std::size_t>(scope)]) {
    const ModelEntry& entry = *modelEntry;
    // A type outside the table gives an empty keyword instead of an index past its end.
    const char* keyword = entry.type >= 0 && entry.type < kModelTypeCount ? ModelTypeTable[entry.type].keyword : "";
    // A model's own source file takes precedence over the file of its scope, and in that case no
    // page is shown either.
    const std::string& file = entry.sourceFile.empty() ? row.definitionPath : entry.sourceFile;
    text += std::string(kIndent) + ".model '" + entry.name + "' '" + keyword + "' found in '" + file + "'";
    if (model && entry.source.kind != kModelFromBinaryLibrary && entry.sourceFile.empty())
      text += OnPage(PageName(document, model, entry.source.position[1]));
    if (entry.used) {
      text += " 'Used'\r\n";
      files.Add(file);
    } else {
      text += " 'Not Used'\r\n";
    }
  }
}

bool IsConnectionType(int type) {
  return type == 0 || type == 14 || type == kTypeGround || type == kTypeJumper || type == kTypeTie;
}

}  // namespace

// Returns 1 when the text is added, 0 when it is empty or already present. Case is ignored and the
// first spelling is kept: after "Amp.cir", adding "AMP.CIR" returns 0. Comparing with the last
// added text first saves the search when one file repeats in a row.
int UniqueTextList::Add(std::string_view text) {
  if (text.empty() || EqualNoCase(text, last_)) return 0;
  for (const std::string& known : texts_)
    if (EqualNoCase(known, text)) return 0;
  texts_.emplace_back(text);
  last_ = std::string(text);
  return 1;
}

// Requires document.circuit to be set, which WriteCircuitReport checks before calling. Without an
// expansion the scope section is skipped and parts count as belonging to scope 1.
std::string BuildCircuitReport(const CompileDocument& document) {
  std::string text = kWarningLine;
  UniqueTextList files;
  if (document.expansion) {
    const ScopeContents contents = GatherScopeContents(document);
    for (int scope = 0; scope <= document.expansion->LastScope(); ++scope) {
      // A row protected only through a scope above it is left out with all it holds.
      if (IsProtected(document, scope) && !document.expansion->scopeTable[scope].hidden) continue;
      ReportScope(document, contents, scope, text, files);
    }
  }
  std::array<int, kElectricalTypeCount> counts{};  // by electrical type, listed in type order
  for (const CircuitElement& part : document.circuit->elements) {
    if (part.kind != kElementPart || !IsValidElectricalType(part.ElectricalType())) continue;
    const int scope = document.expansion ? document.expansion->ScopeOfPart(&part) : 1;
    // Stricter than the scope loop above: parts in a hidden scope are not counted, although that
    // scope still gets its heading.
    if (IsProtected(document, scope)) continue;
    ++counts[static_cast<std::size_t>(part.ElectricalType())];
  }
  text += "\r\nComponents:\r\n";
  for (int type = 0; type < kElectricalTypeCount; ++type)
    if (const int count = counts[static_cast<std::size_t>(type)]; count > 0 && !IsConnectionType(type))
      text += std::string(kIndent) + ElectricalTypeTable[type].typeName + " = " + std::to_string(count) + "\r\n";
  text += "\r\nFiles Used:\r\n";
  for (const std::string& file : files.Texts()) text += std::string(kIndent) + file + "\r\n";
  return text;
}

MessageId WriteCircuitReport(CompileDocument& document) {
  CCTDoc* owner = document.owner;
  if (!owner || !document.circuit) return kMsgOk;
  // Cleared before the page lookup, so a document without an info page does not keep the length of
  // an earlier report.
  owner->infoReportLength = 0;
  const int page = owner->FindInfoPage();
  TextBuffer* info = page < 0 ? nullptr : owner->PageText(page);
  if (!info) return kMsgOk;
  const std::string report = BuildCircuitReport(document);
  info->SetText(report);
  // Measured on the buffer after the text is set, so it matches what the page really holds.
  owner->infoReportLength = info->Text().size();
  return kMsgOk;
}

}  // namespace qv
