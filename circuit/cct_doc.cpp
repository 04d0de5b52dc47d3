/*
 * Holds what circuit documents share: their pages, their undo steps, and the globals that name the
 * current circuit. An undo step is filled before an edit by SaveTextPageUndo or SaveValuesUndo,
 * and ApplyUndoStep later swaps the kept state with the present one, so one step serves both undo
 * and redo. The extra fields of a step are reached by casting it to TextPageUndoStep, which relies
 * on the undo list set up in the constructor. MakeCurrent publishes a document in the globals, and
 * the destructor takes it out again.
 */
#include "circuit/cct_doc.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "circuit/attribute_ops.h"
#include "circuit/schematic_snapshot.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "core/undo_list.h"

namespace qv {
namespace {

const bool kRegistered = RegisterStateReset([] { CurrentCircuit() = CurrentCircuitState{}; });

// A circuit's undo steps carry a page text, or a schematic's drawing, besides the base
// record (raw zeroed memory: plain fields).
struct TextPageUndoStep {
  UndoStep base;
  StringHandle text;
  SchematicSnapshot* drawing;
};

// The kind decides what object points to, so it is cast and deleted as an UndoPayload for
// text-edit steps only. FreeUndoStep comes last because the fields released before it lie inside
// the same node.
void FreeTextPageUndoStep(PooledListNode* node) {
  auto* step = reinterpret_cast<TextPageUndoStep*>(node);
  if (step->base.kind == kUndoTextEdits) {
    delete static_cast<UndoPayload*>(step->base.object);
    step->base.object = nullptr;
  }
  FreeStringHandle(step->text);
  delete step->drawing;
  step->drawing = nullptr;
  FreeUndoStep(node);
}

}  // namespace

// The step takes ownership of the drawing and drops the one it held. The step must come from a
// list whose records are as large as TextPageUndoStep.
void CCTDoc::AttachDrawing(UndoStep& step, SchematicSnapshot* drawing) {
  auto& record = reinterpret_cast<TextPageUndoStep&>(step);
  delete record.drawing;
  record.drawing = drawing;
}

SchematicSnapshot* CCTDoc::DrawingOf(UndoStep& step) { return reinterpret_cast<TextPageUndoStep&>(step).drawing; }

CurrentCircuitState& CurrentCircuit() {
  static CurrentCircuitState state;
  return state;
}

namespace {
void (*g_releaseHook)(const CCTDoc&) = nullptr;
CDoc* (*g_analysisFactory)(CCTDoc&) = nullptr;
}  // namespace

void SetCircuitDocumentReleaseHook(void (*hook)(const CCTDoc& document)) { g_releaseHook = hook; }
CircuitDocumentReleaseHook GetCircuitDocumentReleaseHook() { return g_releaseHook; }
void SetAnalysisDocumentFactory(CDoc* (*factory)(CCTDoc& circuit)) { g_analysisFactory = factory; }
AnalysisDocumentFactory GetAnalysisDocumentFactory() { return g_analysisFactory; }

// For a derived document this runs first, so the analysis factory sees only the CCTDoc part, and
// virtual calls made from it reach the CCTDoc versions.
CCTDoc::CCTDoc() {
  (void)kRegistered;
  documentFlags |= kDocFlagCircuit;
  // The size given here is that of the larger record; with the base size, the casts to
  // TextPageUndoStep would reach past the step's memory.
  InitUndoList(*this, static_cast<int>(sizeof(TextPageUndoStep)), FreeTextPageUndoStep);
  SetDirty(0);
  AddPage(kPageText, "Text");
  AddPage(kPageInfo, "Info");
  // Every circuit has its analysis document from the start: the circuit file's analysis
  // sections read into it.
  if (g_analysisFactory) analysisDocument = g_analysisFactory(*this);
}

CCTDoc::~CCTDoc() {
  // The globals are cleared before the analysis document is deleted, so that they don't keep
  // pointing at either document. The release hook runs last, when the analysis document is gone
  // but the circuit's members still exist.
  CurrentCircuitState& current = CurrentCircuit();
  if (current.g_currentCircuitDoc == this) ClearCurrentCircuit();
  delete analysisDocument;  // the circuit owns its analysis document
  analysisDocument = nullptr;
  if (g_releaseHook) g_releaseHook(*this);
}

void CCTDoc::SetPathName(std::string_view path) {
  CIODoc::SetPathName(path);
  fileName = GetFileName(path);
}

// Needs a document made with new, and the caller must not touch it afterwards. Setting the pointer
// to null keeps the destructor from deleting the analysis document a second time.
void CCTDoc::OnCloseDocument() {
  if (analysisDocument) {
    delete analysisDocument;
    analysisDocument = nullptr;
  }
  delete this;
}

TextBuffer* CCTDoc::PageText(int page) {
  if (page < 0 || page >= static_cast<int>(circuit.pages.size())) return nullptr;
  CircuitPage& p = circuit.pages[page];
  if (p.type == kPageSchematic) return nullptr;
  // The page keeps ownership of the text; callers get a plain pointer to it.
  if (!p.text) p.text = std::make_shared<TextBuffer>();
  return p.text.get();
}

CircuitPage& CCTDoc::AddPage(int type, std::string_view name) {
  CircuitPage& page = circuit.pages.emplace_back();
  page.type = type;
  page.name = name;
  if (type != kPageSchematic) page.text = std::make_shared<TextBuffer>();
  return page;
}

// The name wins over the order: with text pages "Models" at 1 and "Text" at 2, the result is 2.
// Without a page of that name it is 1.
int CCTDoc::FindTextPage() const {
  int first = -1;
  for (int i = 0; i < static_cast<int>(circuit.pages.size()); ++i) {
    const CircuitPage& p = circuit.pages[i];
    if (p.type != kPageText) continue;
    if (EqualNoCase(p.name, "Text")) return i;
    if (first < 0) first = i;
  }
  return first;
}

int CCTDoc::FindInfoPage() const {
  for (std::size_t i = 0; i < circuit.pages.size(); ++i)
    if (circuit.pages[i].type == kPageInfo) return static_cast<int>(i);
  return -1;
}

bool CCTDoc::WriteRunTextIntoInfoPage(std::string_view text) {
  const int page = FindInfoPage();
  TextBuffer* info = page < 0 ? nullptr : PageText(page);
  if (!info) return false;
  // infoReportLength is left as it is, so the text of a later run replaces that of an earlier one
  // instead of following it.
  info->ReplaceAfter(infoReportLength, text);
  return true;
}

// Copies the pointers as they are now. If the document's view or analysis document changes later,
// the globals keep the old values until this is called again.
void MakeCurrent(CCTDoc& document) {
  CurrentCircuitState& current = CurrentCircuit();
  current.g_currentCircuitDoc = &document;
  current.g_currentCircuitView = document.view;
  current.g_currentAnalysisDoc = document.analysisDocument;
  current.g_currentAnalysisView = document.analysisDocument ? document.analysisView : nullptr;
}

int ClearCurrentCircuit() {
  CurrentCircuit() = CurrentCircuitState{};
  return 0;
}

void CCTDoc::SaveTextPageUndo(int page, const char* label) {
  TextBuffer* text = PageText(page);
  if (!text) return;
  UndoStep* step = BeginUndoStep(kUndoTextPage, label);
  // There may be no step to fill, for example while a schematic has its undo suspended.
  if (!step) return;
  // ApplyUndoStep finds the page again through this index.
  step->words[0] = page;
  AssignStringHandle(reinterpret_cast<TextPageUndoStep*>(step)->text, text->Text().c_str());
}

namespace {

// A value on one line of a values undo step: line ends, tabs and "%" escaped.
std::string EscapeUndoValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Escaping the percent sign itself keeps decoding unambiguous: "5%0A" is stored as "5%250A"
    // and reads back as "5%0A", not as a 5 and a line end.
    if (c == '%') out += "%25";
    else if (c == '\n') out += "%0A";
    else if (c == '\r') out += "%0D";
    else if (c == '\t') out += "%09";
    else out += c;
  }
  return out;
}

std::string UnescapeUndoValue(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A percent sign with fewer than two characters after it is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::strtol(std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Finds an item by address, not by content, and returns the list's size when it is not there. Undo
// lines store this position instead of a pointer.
template <class List, class Item>
std::size_t PlaceIn(const List& list, const Item* item) {
  std::size_t index = 0;
  for (const auto& e : list) {
    if (&e == item) break;
    ++index;
  }
  return index;
}

}  // namespace

// Call this before the edit, while the old values are still in place. Value "1k" of attribute 2 on
// element 3 gives the tab-separated line "A 3 2 1k". Elements and grid texts that are not in this
// circuit are left out.
void CCTDoc::SaveValuesUndo(const ValuesEdit& edit, const char* label) {
  // One line per changed thing: "A element id value", "G grid-text text", "P page text".
  std::string text;
  for (const auto& [element, id] : edit.attributes) {
    const std::size_t index = PlaceIn(circuit.elements, element);
    if (index < circuit.elements.size())
      text += "A\t" + std::to_string(index) + '\t' + std::to_string(id) + '\t' +
              EscapeUndoValue(GetAttributeValue(element, id)) + '\n';
  }
  for (const GridTextRecord* grid : edit.gridTexts) {
    const std::size_t index = PlaceIn(circuit.gridTexts, grid);
    if (index < circuit.gridTexts.size()) text += "G\t" + std::to_string(index) + '\t' + EscapeUndoValue(grid->text) + '\n';
  }
  for (int page : edit.pages)
    if (TextBuffer* buffer = PageText(page))
      text += "P\t" + std::to_string(page) + '\t' + EscapeUndoValue(buffer->Text()) + '\n';
  // With nothing to restore, no step is made.
  if (text.empty()) return;
  UndoStep* step = BeginUndoStep(kUndoPartValues, label);
  if (!step) return;
  AssignStringHandle(reinterpret_cast<TextPageUndoStep*>(step)->text, text.c_str());
}

bool CCTDoc::ApplyUndoStep(UndoStep& step) {
  if (step.kind == kUndoPartValues) {
    StringHandle& kept = reinterpret_cast<TextPageUndoStep&>(step).text;
    const std::string lines(kept.view());
    // Collects the values being replaced, in the same line format, to become the step's new
    // content.
    std::string exchanged;
    std::size_t at = 0;
    while (at < lines.size()) {
      std::size_t end = lines.find('\n', at);
      if (end == std::string::npos) end = lines.size();
      const std::string line = lines.substr(at, end - at);
      at = end + 1;
      const std::size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
      // Skips a line without a one-letter tag and a second tab. This also catches a missing first
      // tab, where the search for the second starts over at 0.
      if (line.size() < 2 || tab1 != 1 || tab2 == std::string::npos) continue;
      // In "G", tab, "12", tab, text, the tabs are at 1 and 4, so the two characters from position
      // 2 give index 12.
      const std::size_t index = std::strtoul(line.substr(2, tab2 - 2).c_str(), nullptr, 10);
      if (line[0] == 'A') {
        // Tabs inside values are escaped, so the first tab after the id marks where the value
        // begins.
        const std::size_t tab3 = line.find('\t', tab2 + 1);
        if (tab3 == std::string::npos || index >= circuit.elements.size()) continue;
        const int id = std::atoi(line.substr(tab2 + 1, tab3 - tab2 - 1).c_str());
        CircuitElement& element = *std::next(circuit.elements.begin(), static_cast<std::ptrdiff_t>(index));
        // The present value must be read before the next statement overwrites it. The copied
        // prefix keeps the tag, index and id unchanged.
        exchanged += line.substr(0, tab3 + 1) + EscapeUndoValue(GetAttributeValue(&element, id)) + '\n';
        SetAttributeValue(circuit, element, id, UnescapeUndoValue(std::string_view(line).substr(tab3 + 1)));
      } else if (line[0] == 'G') {
        if (index >= circuit.gridTexts.size()) continue;
        GridTextRecord& grid = *std::next(circuit.gridTexts.begin(), static_cast<std::ptrdiff_t>(index));
        exchanged += line.substr(0, tab2 + 1) + EscapeUndoValue(grid.text) + '\n';
        grid.text = UnescapeUndoValue(std::string_view(line).substr(tab2 + 1));
      } else if (line[0] == 'P') {
        TextBuffer* buffer = PageText(static_cast<int>(index));
        if (!buffer) continue;
        exchanged += line.substr(0, tab2 + 1) + EscapeUndoValue(buffer->Text()) + '\n';
        buffer->SetText(UnescapeUndoValue(std::string_view(line).substr(tab2 + 1)));
      }
    }
    // The step now holds the replaced values, so applying it again goes the other way. Skipped
    // lines are not carried over.
    AssignStringHandle(kept, exchanged.c_str());
    OnDocumentChanged();
    return true;
  }
  if (step.kind == kUndoTextEdits) {
    auto* payload = static_cast<UndoPayload*>(step.object);
    return payload && payload->Apply(*this);
  }
  if (step.kind == kUndoTextFont) {
    // The kept font is unpacked first, because packing the present font overwrites the same words.
    const FontSpec previous = UnpackFontSpec(step.words);
    PackFontSpec(textFont, step.words);
    textFont = previous;
    OnDocumentChanged();
    return true;
  }
  if (step.kind != kUndoTextPage) return CIODoc::ApplyUndoStep(step);
  TextBuffer* text = PageText(step.words[0]);
  // The page may no longer exist or may not hold text; the step then stays unchanged.
  if (!text) return false;
  StringHandle& kept = reinterpret_cast<TextPageUndoStep&>(step).text;
  // A copy is needed, since SetText replaces the buffer's content before the old text goes into
  // the step.
  const std::string current = text->Text();
  text->SetText(kept.view());
  AssignStringHandle(kept, current.c_str());
  OnDocumentChanged();
  return true;
}

}  // namespace qv
