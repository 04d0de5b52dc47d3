/*
 * Opens what defines a clicked part or text line: a macro file, a data file, a .SUBCKT line or a
 * model statement. OpenPartDefinition settles file-based kinds from an attribute and sends others
 * through a look-up compile, while OpenTextLineDefinition reads the statement itself. Both show
 * their result through OpenFileWindow or ShowLine; a part whose model is not found gets an
 * information dialog instead. The handlers for schematic clicks and text double-clicks lead to
 * these two functions once InstallPartDefinitionHooks has set them. Nothing is opened while an
 * analysis is current, since the look-up compile resets the circuit's derived data.
 */
#include "app/ui/part_definition.h"

#include <QApplication>

#include <filesystem>
#include <optional>

#include "app/ui/document_views.h"
#include "app/ui/error_source_view.h"
#include "app/ui/file_commands.h"
#include "app/ui/part_info_dialog.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_element.h"
#include "circuit/definition_help.h"
#include "circuit/electrical_types.h"
#include "circuit/node_names.h"
#include "core/analysis_kind.h"
#include "core/document_list.h"
#include "core/document_types.h"
#include "core/last_error.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "editor/ui/schematic_run_hooks.h"
#include "editor/ui/schematic_view.h"
#include "editor/ui/text_edit_window.h"
#include "netlist/circuit_compile.h"
#include "netlist/compile_pipeline.h"
#include "netlist/compile_reset.h"
#include "netlist/expansion/expand_records.h"
#include "netlist/expansion/expand_attribute.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/compile_state.h"
#include "netlist/statements/library_lookup.h"
#include "netlist/statements/macro_call.h"
#include "netlist/statements/statement_dispatch.h"
#include "platform/main_frame.h"
#include "platform/window_hooks.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr MessageId kMsgNoSuchFile = 15952;
constexpr MessageId kMsgMissingModel = 10834;  // "Missing model statement '%s'."
constexpr int kTypeUserSource = 16;
// The logic array types form one closed range, tested below as 101 <= type <= 112.
constexpr int kTypeFirstLogicArray = 101, kTypeLastLogicArray = 112;
constexpr int kTypeLogicExpression = 120, kTypePinDelay = 121, kTypeConstraint = 122;
constexpr int kWindowKindOfFile = 2;

bool AnalysisCurrent() { return CurrentAnalysis().g_analysisKind != kNoAnalysis; }

// Empty for a circuit without a path; callers then leave the circuit's folder out of the search.
std::string CircuitFolder(const CCTDoc& document) {
  const std::string path = const_cast<CCTDoc&>(document).PathName();
  return path.empty() ? std::string() : fs::path(path).parent_path().string();
}

// A file name found next to the circuit, else along the kind's path list; empty when the
// file is nowhere.
std::string FindNamedFile(const CCTDoc& document, std::string name, int pathKind) {
  name = TrimPathBlanks(name);
  // Strips one pair of enclosing quotes. The length test keeps a lone quote character from being
  // taken for both ends of a pair.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  if (name.empty()) return {};
  std::error_code ec;
  // A name that already has a folder part is not looked for beside the circuit.
  if (!HasFolderPart(name)) {
    const std::string folder = CircuitFolder(document);
    if (!folder.empty()) {
      // The name is matched without regard to case, so a circuit that says MODELS.LIB also finds
      // models.lib in its folder.
      const std::string beside = FindPathIgnoringCase((fs::path(folder) / name).string());
      if (!beside.empty() && fs::exists(beside, ec)) return beside;
    }
  }
  // ResolveFilePath works on the variable in place, so after success it holds the path to return.
  std::string path = name;
  if (ResolveFilePath(path, pathKind) == kMsgOk) return path;
  return {};
}

// Brings a file's window forward, opening it (as a circuit or SPICE text by its type)
// when no window holds it. A missing file is reported with its name.
CDoc* OpenFileWindow(const std::string& path, const std::string& nameForMessage, bool asText) {
  // An open document counts only if it has a window and its path is exactly the same text.
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* io = dynamic_cast<CIODoc*>(d); io && io->PathName() == path && HasDocumentWindow(d)) {
      if (CMDIView* view = DocumentWindowOf(*d).mainView) view->ActivateFrame();
      return d;
    }
  std::error_code ec;
  // An empty path is how the finders report that they found nothing, so that case is reported here
  // too. The error_code form of exists keeps a file system error from throwing.
  if (path.empty() || !fs::exists(path, ec)) {
    // The name goes in first, so that the message reports the file as the user wrote it; the path
    // may be empty at this point.
    SetLastErrorText(nameForMessage);
    ReportMessage("E", kMsgNoSuchFile);
    return nullptr;
  }
  std::string name = path;
  // Callers that want a line shown ask for text outright; otherwise the file's type decides, with
  // SPICE text for an unknown one.
  int type = asText ? kDocumentSpiceText : GetFileDocumentType(name, kTypeForOpen, -1);
  if (type == kDocumentUnknown) type = kDocumentSpiceText;
  return OpenDocumentInWindow(name, type);
}

// Shows a statement's line: in the circuit's own text page, or in a file of its own.
void ShowLine(CCTDoc& circuit, CDoc* document, const std::string& file, int page, int line) {
  // Borrows the compile's shared error record to pass the place to ShowRecordedErrorSource. It is
  // reset before use so no older field remains, and again afterwards so the place is not taken for
  // a real error later.
  ErrorSourceRecord& record = Compile().g_errorSource;
  record = ErrorSourceRecord{};
  record.kind = 3;
  record.line = line;
  record.page = page;
  // The record names either a file or a document. A given document takes precedence, and with
  // neither the circuit itself is used.
  if (!file.empty() && !document) {
    record.fileName = file;
    record.windowKind = kWindowKindOfFile;
  } else {
    record.document = document ? document : &circuit;
  }
  ShowRecordedErrorSource(circuit);
  record = ErrorSourceRecord{};
}

// The circuit document whose drawing a compile record names.
CDoc* DocumentOfModel(const void* model) {
  // The pointer is only compared with the address of each open document's circuit and never
  // followed, so an address that matches no open document simply gives null.
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* circuit = dynamic_cast<CCTDoc*>(d); circuit && &circuit->circuit == model) return d;
  return nullptr;
}

// What a look-up compile found for the part: where the subcircuit's definition or the
// model statement stands.
struct DefinitionPlace {
  // When this is null the definition stands in the file named below, or in the circuit itself if
  // that name is empty too.
  CDoc* document = nullptr;
  std::string file;
  int page = 0;
  // A negative line means there is no line to show, and OpenPartDefinition then stops.
  int line = -1;
};

// The name a pin's node is known by: its node-name text, else the look-up compile's name,
// else its number.
std::string PinNodeName(const CCirDoc& document, const CircuitElement& part, int node) {
  if (node < 0) return "(not connected)";
  // A name placed on the drawing takes precedence over the one from the compile.
  for (const GridTextRecord& t : document.circuit.gridTexts)
    if ((t.flags & kGridTextNodeName) && t.nodeNumber == node && !t.text.empty()) return t.text;
  const std::string compiled = GetNodeName(node, 1, part.page, true);
  return compiled.empty() ? std::to_string(node) : compiled;
}

// What the information dialog shows of a part whose kind names no model, or whose model
// (`modelName`, empty for none) was not found.
PartInformation InformationOf(CCirDoc& document, const CircuitElement& part, const std::string& modelName) {
  PartInformation info;
  // Used as a table index without a check, so the caller must have validated the type;
  // OpenPartDefinition does so.
  const int type = part.definition->type;
  info.partName = GetAttributeValue(&part, kAttrPart);
  if (info.partName.empty()) info.partName = part.definition->name;
  info.component = part.definition->name;
  info.typeName = ElectricalTypeTable[type].typeName;
  // An attribute the part does not have is left out rather than listed with an empty value.
  for (const int attribute : {kAttrModel, kAttrValue})
    if (FindAttribute(&part, attribute))
      info.attributes.emplace_back(GetAttributeKeyName(attribute), GetAttributeValue(&part, attribute));
  // A type without a model leaves the missing-model text and the list of searched places empty.
  if (ElectricalTypeTable[type].modelType >= 0) {
    MessageId id = kMsgMissingModel;
    char format[300];
    GetMessageText(format, sizeof format, id);
    info.missingModel = format;
    // The name is put in by text replacement and not by a formatting call, so a percent sign in it
    // does no harm. For a model QX the result is "Missing model statement 'QX'."
    if (const std::size_t at = info.missingModel.find("%s"); at != std::string::npos)
      info.missingModel.replace(at, 2, modelName);
    info.searched.push_back("the circuit's own text");
    for (const std::string& library : SearchedLibraryPaths(CompileDataOf(document).compile))
      info.searched.push_back(library);
  }
  for (int pin = 0; pin < part.PinCount(); ++pin)
    info.pins.emplace_back(GetPinName(*part.definition, pin),
                           PinNodeName(document, part, part.pinNodes[static_cast<std::size_t>(pin)]));
  return info;
}

// What a look-up compile found for the part: where its definition stands, or, when
// nothing defines it, what the information dialog shows of it. Nothing when the compile
// failed (it has reported).
struct DefinitionLookUp {
  std::optional<DefinitionPlace> place;
  std::optional<PartInformation> information;
};

// Compiles the circuit for translation, reads the answer from the compile's tables and then
// discards what was compiled. The answer is held in copies, so it remains usable after the reset.
// The part is passed by address, which is also how its own row is recognized among the subcircuit
// calls.
DefinitionLookUp LookUpCompiledDefinition(CCirDoc& document, CircuitElement& part) {
  CircuitCompileData& data = CompileDataOf(document);
  const int type = part.definition->type;
  const bool subcircuit = type == kTypeSubckt;
  CompileState& c = Compile();
  // Must be switched off again before leaving; the function has a single exit so that every
  // outcome passes through the cleanup at the end.
  c.g_translationMode = true;
  // The model is looked up here rather than by the compile, which would report it missing.
  const MessageId compiled = CompileForTranslation(data.compile, &part, subcircuit ? kTranslateExpandMacros : 0);
  DefinitionLookUp found;
  if (compiled == kMsgOk && subcircuit) {
    // The first row called by this part that has a recorded place is used.
    for (const ScopeEntry& row : data.expansion.scopeTable)
      if (row.callingPart == &part && row.definitionPlace) {
        const SubcktPlace& where = *row.definitionPlace;
        DefinitionPlace p;
        p.document = where.document ? DocumentOfModel(where.document) : nullptr;
        // The file name is needed only when the place does not belong to an open circuit.
        if (!p.document) p.file = where.file;
        p.page = where.page;
        p.line = where.line;
        found.place = p;
        break;
      }
  } else if (compiled == kMsgOk) {
    const int modelType = ElectricalTypeTable[type].modelType;
    std::string name;
    int row = -1;
    if (modelType >= 0) {
      MessageId error = kMsgOk;
      // The model attribute is expanded before the look-up, so the search uses the resulting name
      // rather than the raw text. An expansion error or an empty name leaves row at -1.
      name = ExpandPartAttributeText(data.expansion.expander, &part, ModelAttributeOfType(type), error);
      int libraryFailed = 0;
      if (error == kMsgOk && !name.empty()) row = ResolveModelName(data.models, modelType, 1, name, &libraryFailed);
    }
    if (row >= 0) {
      const ModelEntry& entry = data.models.modelTable[static_cast<std::size_t>(row)];
      // Binary libraries hold no text lines to show.
      if (entry.source.kind != 3) {
        DefinitionPlace p;
        p.file = entry.sourceFile;
        // For a model entry the first position number is the line and the second the page.
        p.line = entry.source.position[0];
        p.page = entry.source.position[1];
        found.place = p;
      }
    } else {
      // Reached when the name was not found, but also when the type has no model at all. It must
      // run before the reset below, because the pin names and the searched libraries are read from
      // the compile's data.
      found.information = InformationOf(document, part, name);
    }
  }
  // Nothing of this compile may be kept: the nodes are marked dirty and the derived data is reset,
  // so later work does not build on look-up results.
  data.compile.nodesDirty = true;
  ResetDerivedData(data.compile, kResetAll);
  ClearCurrentCircuit();
  c.g_translationMode = false;
  return found;
}

// The window the dialog belongs to: the schematic's own frame when it has one.
QWidget* DialogParentOf(CCirDoc& document) {
  // Falls back to the active window when the document has no window or its window has no main
  // view.
  if (HasDocumentWindow(&document))
    if (CMDIView* view = DocumentWindowOf(document).mainView) return view->Frame();
  return QApplication::activeWindow();
}

void OpenMacroDefinition(CCirDoc& document, const CircuitElement& part) {
  std::string name = GetAttributeValue(&part, kAttrFile);
  // The attribute may carry arguments after the file name: "amp(1,2)" is cut to "amp" before
  // blanks and quotes are removed.
  if (const std::size_t open = name.find('('); open != std::string::npos) name.resize(open);
  name = TrimPathBlanks(name);
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  if (name.empty()) return;
  std::vector<std::string> folders;
  if (const std::string folder = CircuitFolder(document); !folder.empty()) folders.push_back(folder);
  const std::string path = ResolveMacroFileName(name, folders);
  // An empty result is passed on as well, since OpenFileWindow reports it under the given name.
  // The file is opened by its own type and not forced to text.
  OpenFileWindow(path, name, false);
}

bool IsCommand(const std::string& text, std::string_view word) {
  if (text.size() < word.size() || !EqualNoCase(std::string_view(text).substr(0, word.size()), word)) return false;
  return text.size() == word.size() || text[word.size()] == ' ' || text[word.size()] == '\t';
}

std::string AfterWord(const std::string& text, std::size_t wordLength) {
  // The length is capped because substr throws when its start lies beyond the end of the text.
  return TrimPathBlanks(text.substr(std::min(wordLength, text.size())));
}

// The schematic's Help and Info clicks.
bool SchematicModeClick(CCirView& view, int mode, CircuitElement* part, GridTextRecord* text) {
  if (mode == cirview::kModeHelp) {
    // Topic 0 means there is no help for the element; the click still counts as handled.
    if (const int topic = ElementHelpTopic(part, text)) RequestHelp(topic);
    return true;
  }
  // The click is still taken, though nothing opens while an analysis is current.
  if (AnalysisCurrent()) return true;
  auto* document = dynamic_cast<CCirDoc*>(&view.Doc());
  if (!document) return true;
  // A part takes precedence over a text. The text is not treated as a call line, so a label that
  // happens to begin with X starts no subcircuit search.
  if (part) OpenPartDefinition(*document, *part);
  else if (text) OpenTextLineDefinition(*document, text->text, false);
  return true;
}

// The statement around a text line: back over "+" lines, its lines joined, cut at ';'.
std::string StatementOfLine(const TextEditor& editor, int line) {
  std::vector<std::string> lines;
  for (int i = 0; i < editor.GetLineCount(); ++i) lines.push_back(editor.GetLineText(i));
  // A line outside the text gives an empty statement, which OpenTextLineDefinition ignores.
  if (line < 0 || line >= static_cast<int>(lines.size())) return {};
  const int first = StatementFirstLine(lines, line);
  std::string statement = lines[static_cast<std::size_t>(first)];
  // Continuation lines are joined with a blank in place of their plus sign: "R1 1 2" and "+10k"
  // become "R1 1 2 10k". The first line that is empty or does not begin with a plus sign ends the
  // statement.
  for (std::size_t i = static_cast<std::size_t>(first) + 1; i < lines.size(); ++i) {
    const std::string& next = lines[i];
    const std::size_t start = next.find_first_not_of(" \t");
    if (start == std::string::npos || next[start] != '+') break;
    statement += " " + next.substr(start + 1);
  }
  constexpr std::size_t kStatementLimit = 399;
  if (statement.size() > kStatementLimit) statement.resize(kStatementLimit);
  if (const std::size_t semicolon = statement.find(';'); semicolon != std::string::npos) statement.resize(semicolon);
  return statement;
}

// A double-click in a text page in Help or Info mode; true when the mode took it.
bool TextModeDoubleClick(CTxtEditWnd& window, int mode) {
  auto* circuit = dynamic_cast<CCTDoc*>(window.Document());
  // False leaves the double-click to the window, since a document that is not a circuit has no
  // definitions to look up.
  if (!circuit) return false;
  const TextEditor& editor = window.Editor();
  const std::string statement = StatementOfLine(editor, editor.LineFromOffset(editor.Caret()));
  if (mode == cirview::kModeHelp) {
    const bool schematic = dynamic_cast<CCirDoc*>(circuit) != nullptr;
    if (const int topic = StatementHelpTopic(statement.c_str(), schematic ? 1 : 2, true)) RequestHelp(topic);
    return true;
  }
  if (AnalysisCurrent()) return true;
  // Here an X at the start does mean a subcircuit call, so the last argument is true.
  OpenTextLineDefinition(*circuit, statement, true);
  return true;
}

}  // namespace

// Gives 0 when there is no topic. The part is considered first, and its type is validated before
// it indexes the table; an element that is not a part gives 0 even if a text is passed along.
int ElementHelpTopic(const CircuitElement* part, const GridTextRecord* text) {
  if (part) {
    if (part->kind != kElementPart || !part->definition || !IsValidElectricalType(part->definition->type)) return 0;
    return ElectricalTypeTable[part->definition->type].helpContext;
  }
  if (text) return DotCommandHelpTopic(text->text.c_str(), 1);
  return 0;
}

void OpenPartDefinition(CCirDoc& document, CircuitElement& part) {
  // Elements other than parts, and parts without a definition, are ignored without a message.
  if (AnalysisCurrent() || part.kind != kElementPart || !part.definition) return;
  const int type = part.definition->type;
  if (!IsValidElectricalType(type)) return;
  if (type == kTypeMacro) {
    OpenMacroDefinition(document, part);
    return;
  }
  const bool fileKind = type == kTypeUserSource || type == kTypeFstim || type == kTypeNPort ||
                        (type >= kTypeFirstLogicArray && type <= kTypeLastLogicArray);
  if (fileKind) {
    std::string name = GetAttributeValue(&part, kAttrFile);
    name = TrimPathBlanks(name);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    // A user source always leads to the file with the USR extension, whatever was given:
    // "wave.txt" becomes "wave.USR".
    if (type == kTypeUserSource && !name.empty()) name = fs::path(name).replace_extension("USR").string();
    if (!name.empty()) OpenFileWindow(FindNamedFile(document, name, kPathData), name, true);
    // A named file settles the matter, even if it could not be opened. Without a name, only types
    // from 101 up continue to the checks below.
    if (!name.empty() || type < kTypeFirstLogicArray) return;
  }
  // Stimuli and logic expressions are defined by an attribute's text, not by a model.
  const bool definedByText = type == kTypeStim || type == kTypeLogicExpression || type == kTypePinDelay ||
                             type == kTypeConstraint || (type >= kTypeFirstLogicArray && type <= kTypeLastLogicArray);
  // Returns before the compile, because such a part has no model to search for. One whose type
  // does have a model goes on.
  if (definedByText && ElectricalTypeTable[type].modelType < 0) return;
  if (type == kTypeGround || type == kTypeJumper) return;
  const DefinitionLookUp found = LookUpCompiledDefinition(document, part);
  // The dialog appears after the look-up has cleaned up, so no translation compile is pending
  // while it is open.
  if (found.information) ShowPartInformationDialog(DialogParentOf(document), *found.information);
  const std::optional<DefinitionPlace>& place = found.place;
  if (!place || place->line < 0) return;
  if (!place->document && !place->file.empty()) {
    // Opening the file first reports a missing one by name and stops here, so ShowLine is not
    // asked to show a line in a file that could not be opened.
    if (!OpenFileWindow(place->file, place->file, true)) return;
  }
  ShowLine(document, place->document, place->file, place->page, place->line);
}

void OpenTextLineDefinition(CCTDoc& document, const std::string& line, bool callLine) {
  if (AnalysisCurrent()) return;
  std::string text = TrimPathBlanks(line);
  if (text.empty()) return;
  if (callLine && (text[0] == 'x' || text[0] == 'X')) {
    // The definition in the circuit's own text.
    const std::string name = SubcktNameFromLine(text);
    if (name.empty()) return;
    auto* schematic = dynamic_cast<CCirDoc*>(&document);
    for (int page = 0; page < static_cast<int>(document.circuit.pages.size()); ++page) {
      // In a schematic only the text pages can hold statements; in a text circuit every page with
      // a buffer is searched.
      if (schematic && document.circuit.pages[static_cast<std::size_t>(page)].type != kPageText) continue;
      const TextBuffer* buffer = document.PageText(page);
      if (!buffer) continue;
      for (int i = 0; i < buffer->LineCount(); ++i) {
        std::string statement(buffer->Line(i));
        statement = TrimPathBlanks(statement);
        if (!IsCommand(statement, ".SUBCKT")) continue;
        // Seven is the length of ".SUBCKT". The name is the next word, so for ".SUBCKT amp in out"
        // the name compared is "amp".
        const std::string rest = AfterWord(statement, 7);
        const std::string defined = rest.substr(0, rest.find_first_of(" \t"));
        // Case is ignored and the first match in page and line order is shown.
        if (EqualNoCase(defined, name)) {
          ShowLine(document, &document, {}, schematic ? page : 0, i);
          return;
        }
      }
    }
    // A call whose definition is not in the circuit's own text ends here silently; no library is
    // searched for it.
    return;
  }
  if (text[0] != '.') return;
  if (IsCommand(text, ".LIB") || IsCommand(text, ".LIBRARY")) {
    // The number skipped is the length of the command word: 4 for ".LIB" and 8 for ".LIBRARY".
    std::string name = AfterWord(text, IsCommand(text, ".LIB") ? 4 : 8);
    // A library command without a file name stands for NOM.LIB, whereas an include without one
    // does nothing.
    if (name.empty()) name = "NOM.LIB";
    OpenFileWindow(FindNamedFile(document, name, kPathLibrary), name, true);
  } else if (IsCommand(text, ".INCLUDE") || IsCommand(text, ".INC")) {
    const std::string name = AfterWord(text, IsCommand(text, ".INC") ? 4 : 8);
    if (!name.empty()) OpenFileWindow(FindNamedFile(document, name, kPathData), name, true);
  } else if (IsCommand(text, ".MACRO")) {
    // .MACRO name file(...): the third word is the macro's file.
    std::string rest = AfterWord(text, 6);
    // Drops the macro's own name. From ".MACRO amp lib.mac(3)" the rest is "amp lib.mac(3)", then
    // "lib.mac(3)", and the next line cuts it to "lib.mac". Without a third word the search finds
    // no blank, and the minimum turns that into an empty text instead of an exception.
    rest = TrimPathBlanks(rest.substr(std::min(rest.find_first_of(" \t"), rest.size())));
    std::string name = rest.substr(0, rest.find_first_of(" \t("));
    if (name.empty()) return;
    std::vector<std::string> folders;
    if (const std::string folder = CircuitFolder(document); !folder.empty()) folders.push_back(folder);
    OpenFileWindow(ResolveMacroFileName(name, folders), name, false);
  }
}

void InstallPartDefinitionHooks(bool install) {
  // Both hooks are set or cleared together; passing false puts null in each, which removes the
  // Help and Info handling.
  RunHooksOfSchematics().modeClick = install ? SchematicModeClick : nullptr;
  CTxtEditWnd::ModeDoubleClick() = install ? TextModeDoubleClick : nullptr;
}

}  // namespace qv
