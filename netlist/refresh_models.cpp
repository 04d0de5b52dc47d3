/*
 * Copies the library models and subcircuit definitions that a document's parts use into the
 * document's own text. RefreshModels compiles the document in translation mode, walks its parts
 * and hands each suitable one to RefreshPartModel and RefreshSubcircuit, which find the definition
 * in the compiled tables and insert or replace lines on the target page. The recorded line numbers
 * in the model table have to follow each edit, since later replacements rely on them. The derived
 * compile data is dropped once the walk is over.
 */
#include "netlist/refresh_models.h"

#include <cctype>
#include <set>
#include <sstream>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "circuit/electrical_types.h"
#include "core/analysis_kind.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "netlist/circuit_compile.h"
#include "netlist/compile_pipeline.h"
#include "netlist/compile_reset.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/models/model_parameter_text.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/compile_state.h"
#include "netlist/statements/library_index.h"
#include "netlist/statements/library_lookup.h"

namespace qv {
namespace {

// Lives for one RefreshModels call. The set holds the names of subcircuit definitions already
// handled, so several parts calling the same one give a single copy.
struct Refresh {
  CCTDoc& document;
  CircuitCompileData& data;
  RefreshModelsRequest request;
  std::set<std::string> refreshedSubcircuits;
};

std::string UpperText(std::string text) {
  MakeUpper(text);
  return text;
}

// The page the copies go to: a schematic's "Models" page, a SPICE text's text page.
int TargetPage(const CCTDoc& document) {
  if (!document.circuit.IsSchematic()) return document.FindTextPage();
  for (int i = 0; i < static_cast<int>(document.circuit.pages.size()); ++i)
    if (document.circuit.pages[i].type == kPageText && EqualNoCase(document.circuit.pages[i].name, "Models")) return i;
  // InsertLines turns this into its own -1, so a schematic without a "Models" text page gets no
  // copies.
  return -1;
}

// A line end at the very end of the text gives no empty last line: "a\r\nb\r\n" yields two lines.
// Code that joins the lines again has to restore that end itself.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Moves the recorded lines of the models on the page below `first` by `delta`.
void ShiftModelLines(ModelDocument& models, int page, int first, int delta) {
  for (ModelEntry& entry : models.modelTable)
    if (entry.source.position[1] == page && entry.source.position[0] >= first) entry.source.position[0] += delta;
}

// Inserts lines at the page's insertion line; the line index of the first one, or -1.
int InsertLines(Refresh& r, const std::vector<std::string>& lines) {
  const int page = TargetPage(r.document);
  TextBuffer* text = page < 0 ? nullptr : r.document.PageText(page);
  if (!text) return -1;
  int at = FindEndStatementLine(r.document, page);
  // A schematic page's last line takes the text after it when it holds text.
  if (r.document.circuit.IsSchematic() && !text->Line(at).empty()) ++at;
  for (std::size_t i = 0; i < lines.size(); ++i) text->InsertLine(at + static_cast<int>(i), lines[i]);
  ShiftModelLines(r.data.models, page, at, static_cast<int>(lines.size()));
  r.document.SetDirty(1);
  return at;
}

void InsertModelStatement(Refresh& r, ModelEntry& entry) {
  std::vector<std::string> lines;
  if (!entry.sourceFile.empty()) lines.push_back("*** From file " + entry.sourceFile);
  if (!entry.memo.empty()) lines.push_back("*** " + entry.memo);
  const std::size_t statementLine = lines.size();
  for (const std::string& line : SplitLines(ModelStatementText(r.data.models, entry))) lines.push_back(line);
  const int at = InsertLines(r, lines);
  if (at < 0) return;
  // The table follows the copy: the statement now stands on the page, in the circuit.
  entry.source.kind = 2;
  entry.source.scope = 1;
  entry.source.position[0] = at + static_cast<int>(statementLine);
  entry.source.position[1] = TargetPage(r.document);
  entry.sourceFile = r.data.compile.filePath;
}

// Replaces the lines of the circuit's statement (with its "+" lines) by the text.
void ReplaceModelStatement(Refresh& r, ModelEntry& entry, const std::string& replacement) {
  const int page = entry.source.position[1];
  TextBuffer* text = r.document.PageText(page);
  if (!text) return;
  const int first = entry.source.position[0];
  // The statement runs on over each following line whose first character after blanks is "+"; an
  // empty line or any other text ends it.
  int last = first;
  while (last + 1 < text->LineCount()) {
    const std::string_view next = text->Line(last + 1);
    const std::size_t k = next.find_first_not_of(" \t");
    if (k == std::string_view::npos || next[k] != '+') break;
    ++last;
  }
  std::vector<std::string> lines = SplitLines(text->Text());
  const std::vector<std::string> added = SplitLines(replacement);
  lines.erase(lines.begin() + first, lines.begin() + last + 1);
  lines.insert(lines.begin() + first, added.begin(), added.end());
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) joined += lines[i] + (i + 1 < lines.size() ? "\r\n" : "");
  // SplitLines dropped the line end that closed the text, so it is put back here; otherwise the
  // page would lose it with each replacement.
  if (!text->Text().empty() && text->Text().back() == '\n') joined += "\r\n";
  text->SetText(joined);
  const int delta = static_cast<int>(added.size()) - (last - first + 1);
  ShiftModelLines(r.data.models, page, last + 1, delta);
  r.document.SetDirty(1);
}

// Resolves one model attribute of a part to its row in the model table and brings that model into
// the document. An empty attribute, a failed expansion or an unknown name ends the work without a
// message. The name is expanded in the part's own context and put in upper case before the
// look-up.
void RefreshPartModel(Refresh& r, const CircuitElement& part, int attribute, int type) {
  if (GetAttributeValue(&part, attribute).empty()) return;
  MessageId error = kMsgOk;
  const std::string name = UpperText(ExpandPartAttributeText(r.data.expansion.expander, &part, attribute, error));
  if (error || name.empty()) return;
  ModelDocument& models = r.data.models;
  const int scope = r.data.expansion.ScopeOfPart(&part);
  const int row = FindModelEntry(models, type, scope, name);
  if (row < 0) return;
  ModelEntry& entry = models.modelTable[static_cast<std::size_t>(row)];
  if (entry.sourceFile.empty() || entry.source.scope != 1) return;  // the user's own statement
  if (EqualNoCase(entry.sourceFile, r.data.compile.filePath)) {
    if (!r.request.update) return;
    // Copied earlier: the library's present statement replaces the copy.
    const int copied = row;
    const std::string hidden = entry.name;
    // With its name altered, the copy cannot be found in place of the library's model. The name is
    // restored before the result is tested, so a failed look-up leaves the table's entry as it
    // was. The row is addressed by index from here on, because the entry reference could dangle if
    // the look-up made the table grow.
    models.modelTable[static_cast<std::size_t>(copied)].name += "\x01";  // hidden from the look-up
    MessageId lookup = kMsgOk;
    const int fresh = FindLibraryModel(r.data.compile, models, type, name, lookup);
    models.modelTable[static_cast<std::size_t>(copied)].name = hidden;
    if (fresh < 0) return;
    ReplaceModelStatement(r, models.modelTable[static_cast<std::size_t>(copied)],
                          ModelStatementText(models, models.modelTable[static_cast<std::size_t>(fresh)]));
    return;
  }
  // A model that came through an include file is not copied. In both cases the cleared source file
  // makes the next part with this model stop at the test above, so the statement is inserted once.
  if (!entry.fromIncludeFile) InsertModelStatement(r, entry);
  entry.sourceFile.clear();
}

// The text of a .SUBCKT definition from its place to its .ENDS line.
std::string DefinitionText(const CircuitCompileData& data, const SubcktPlace& place) {
  std::string whole;
  if (place.text) {
    whole = *place.text;
  } else if (place.document == &data.compile.circuit) {
    const auto& pages = data.compile.circuit->pages;
    if (place.page >= 0 && place.page < static_cast<int>(pages.size()) && pages[place.page].text)
      whole = pages[place.page].text->Text();
  } else if (auto text = LibraryText(place.file)) {
    whole = *text;
  }
  // Also covers a source that gave no text: the empty result makes RefreshSubcircuit insert
  // nothing.
  if (place.offset >= whole.size()) return {};
  std::string out;
  // Counts nested definitions, so an inner .ENDS does not end the copy: .SUBCKT, .SUBCKT, .ENDS,
  // .ENDS gives depths 1, 2, 1, 0 and stops at the last. Without a closing .ENDS the copy runs to
  // the end of the text.
  int depth = 0;
  for (const std::string& line : SplitLines(whole.substr(place.offset))) {
    out += line + "\r\n";
    // On a blank line the search finds nothing and returns npos; the minimum turns that into the
    // line's length, which substr accepts, and the word is empty.
    std::string word = line.substr(std::min(line.size(), line.find_first_not_of(" \t")));
    word = UpperText(word.substr(0, word.find_first_of(" \t")));
    if (word == ".SUBCKT") ++depth;
    if (word == ".ENDS" && --depth <= 0) break;
  }
  return out;
}

// Looks for the scope that this part's call opened and copies its definition. The search starts at
// 2 because scope 1 is the circuit itself. It ends at the first matching scope.
void RefreshSubcircuit(Refresh& r, const CircuitElement& part) {
  ExpansionCircuit& circuit = r.data.expansion;
  for (int scope = 2; scope <= circuit.LastScope(); ++scope) {
    ScopeEntry& row = circuit.scopeTable[scope];
    if (row.callingPart != &part || row.definitionKind != kScopeSubcircuit || !row.definitionPlace) continue;
    if (!r.refreshedSubcircuits.insert(row.definitionName).second) return;  // refreshed already
    const bool inCircuit = row.definitionPlace->document == r.data.compile.circuit ||
                           EqualNoCase(row.definitionPath, r.data.compile.filePath);
    if (inCircuit) return;  // Update of a copied definition: the copy is the circuit's text now
    const std::string text = DefinitionText(r.data, *row.definitionPlace);
    if (text.empty()) return;
    std::vector<std::string> lines{"***  From file " + row.definitionPath};
    for (const std::string& line : SplitLines(text)) lines.push_back(line);
    // From now on this scope counts as defined in the circuit's own file, which is what the
    // ownership test in RefreshModels compares. A failed insertion leaves the old path.
    if (InsertLines(r, lines) >= 0) row.definitionPath = r.data.compile.filePath;
    return;
  }
}

bool HasDefaultAttribute(int type, int attribute) {
  for (int id : ElectricalTypeTable[type].defaultAttributes)
    if (id == attribute) return true;
  return false;
}

}  // namespace

// Searches from the bottom, so the last ".end" decides, in either case of letters; the fifth
// character is tested to leave out ".ends". The command has to start in the first column. A page
// that does not exist or has no text gives 0.
int FindEndStatementLine(const CCTDoc& document, int page) {
  const TextBuffer* text = page >= 0 && page < static_cast<int>(document.circuit.pages.size())
                               ? document.circuit.pages[page].text.get()
                               : nullptr;
  if (!text) return 0;
  const int last = std::max(0, text->LineCount() - 1);
  if (document.circuit.IsSchematic()) return last;
  for (int i = text->LineCount() - 1; i >= 0; --i) {
    std::string_view line = text->Line(i);
    if (line.size() >= 4 && EqualNoCase(line.substr(0, 4), ".end") &&
        !(line.size() >= 5 && (line[4] == 's' || line[4] == 'S')))
      return i;
  }
  return last;
}

std::string ModelStatementText(const ModelDocument& models, const ModelEntry& entry) {
  (void)models;
  const char* keyword = entry.swSpelling ? "SW" : (entry.type >= 0 ? ModelTypeTable[entry.type].keyword : "");
  // The parameter text with its blanked brackets and joined lines closed up.
  std::string parameters;
  // Blanks and line ends outside quotes shrink to one blank, and those at the front are dropped,
  // while quoted text is copied unchanged. "IS=1\r\n  BF=2" becomes "IS=1 BF=2".
  bool quoted = false;
  for (char c : entry.parameterText) {
    if (c == '"') quoted = !quoted;
    const bool blank = !quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n');
    if (blank && (parameters.empty() || parameters.back() == ' ')) continue;
    parameters += blank ? ' ' : c;
  }
  TrimSpace(parameters);
  std::string text = ".MODEL " + entry.name + " ";
  if (!entry.akoName.empty()) text += "AKO:" + entry.akoName + " ";
  text += keyword;
  if (!parameters.empty()) text += " (" + parameters + ")";
  return text;
}

// Does nothing and returns success while an analysis kind is set. A failed compile copies nothing,
// but the clean-up at the end still runs and the compile's result is returned.
MessageId RefreshModels(CCTDoc& document, const RefreshModelsRequest& request) {
  if (CurrentAnalysis().g_analysisKind != -1) return kMsgOk;
  CircuitCompileData& data = CompileDataOf(document);
  // The destructor clears the flag on each way out of the function. It sets false rather than an
  // earlier value, so this is not meant to nest inside another translation.
  struct TranslationMode {
    TranslationMode() { Compile().g_translationMode = true; }
    ~TranslationMode() { Compile().g_translationMode = false; }
  } translation;
  MessageId result = CompileForTranslation(data.compile, nullptr,
                                           kTranslateResolveModels | kTranslateExpandMacros | kTranslateFinishFlattening);
  if (result == kMsgOk && (data.compile.circuit->nodeCount > 0 || data.compile.digitalNodeCount > 0)) {
    Refresh r{document, data, request, {}};
    const bool schematic = document.circuit.IsSchematic();
    for (const CircuitElement& part : document.circuit.elements) {
      const int type = part.ElectricalType();
      if (part.kind != kElementPart || !IsValidElectricalType(type)) continue;
      // In a schematic only parts of the main circuit, or of subcircuits defined in the document's
      // own file, are refreshed. Parts inside a library's subcircuit are passed over.
      if (schematic) {
        const int scope = data.expansion.ScopeOfPart(&part);
        const bool own = scope == 1 || (scope <= data.expansion.LastScope() &&
                                        EqualNoCase(data.expansion.scopeTable[scope].definitionPath, data.compile.filePath));
        if (!own) continue;
      }
      const ElectricalTypeEntry& row = ElectricalTypeTable[type];
      if (request.modelStatements) {
        if (row.modelType >= 0) {
          // The model attribute is tried for each type that has a model type; the timing model
          // only where the type lists that attribute among its defaults.
          for (int attribute : {kAttrModel, kAttrTimingModel})
            if (attribute == kAttrModel || HasDefaultAttribute(type, attribute))
              RefreshPartModel(r, part, attribute, row.modelType);
        }
        // Stands outside the test above because it has a fixed model type and so also serves parts
        // whose own model type is negative.
        if (HasDefaultAttribute(type, kAttrIoModel)) RefreshPartModel(r, part, kAttrIoModel, kModelUio);
      }
      if (request.subcircuits && type == kTypeSubckt) RefreshSubcircuit(r, part);
    }
  }
  // Has to wait until the walk is over, as the walk reads the model and scope tables. The text may
  // have changed since the compile, so the derived data is not kept.
  ResetDerivedData(data.compile, kResetAll);
  ClearCurrentCircuit();
  return result;
}

}  // namespace qv
