#include "circuit/cct_doc.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "circuit/attribute_ops.h"
#include "core/paths.h"
#include "core/state_registry.h"
#include "core/text_utils.h"
#include "core/undo_list.h"

namespace qv {
namespace {

const bool kRegistered = RegisterStateReset([] { CurrentCircuit() = CurrentCircuitState{}; });

// A circuit's undo steps carry a page text besides the base record.
struct TextPageUndoStep {
  UndoStep base;
  StringHandle text;
};

void FreeTextPageUndoStep(PooledListNode* node) {
  FreeStringHandle(reinterpret_cast<TextPageUndoStep*>(node)->text);
  FreeUndoStep(node);
}

}  // namespace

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

CCTDoc::CCTDoc() {
  (void)kRegistered;
  documentFlags |= kDocFlagCircuit;
  InitUndoList(*this, static_cast<int>(sizeof(TextPageUndoStep)), FreeTextPageUndoStep);
  SetDirty(0);
  AddPage(kPageText, "Text");
  AddPage(kPageInfo, "Info");
  // Every circuit has its analysis document from the start: the circuit file's analysis
  // sections read into it.
  if (g_analysisFactory) analysisDocument = g_analysisFactory(*this);
}

CCTDoc::~CCTDoc() {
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

int CCTDoc::GetPageTextLength(int page) const {
  if (page < 0 || page >= static_cast<int>(circuit.pages.size())) return 0;
  const auto& text = circuit.pages[page].text;
  return text ? static_cast<int>(text->Text().size()) : 0;
}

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
  std::string kept = info->Text().substr(0, std::min(infoReportLength, info->Text().size()));
  kept += text;
  info->SetText(kept);
  return true;
}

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
  if (!step) return;
  step->words[0] = page;
  AssignStringHandle(reinterpret_cast<TextPageUndoStep*>(step)->text, text->Text().c_str());
}

void CCTDoc::SavePartValuesUndo(const std::vector<std::pair<const CircuitElement*, int>>& attributes,
                                const char* label) {
  // One line per attribute: the element's place in the list, the attribute id, the value.
  std::string text;
  for (const auto& [element, id] : attributes) {
    std::size_t index = 0;
    for (const CircuitElement& e : circuit.elements) {
      if (&e == element) break;
      ++index;
    }
    if (index == circuit.elements.size()) continue;
    text += std::to_string(index) + '\t' + std::to_string(id) + '\t' + GetAttributeValue(element, id) + '\n';
  }
  if (text.empty()) return;
  UndoStep* step = BeginUndoStep(kUndoPartValues, label);
  if (!step) return;
  AssignStringHandle(reinterpret_cast<TextPageUndoStep*>(step)->text, text.c_str());
}

bool CCTDoc::ApplyUndoStep(UndoStep& step) {
  if (step.kind == kUndoPartValues) {
    StringHandle& kept = reinterpret_cast<TextPageUndoStep&>(step).text;
    const std::string lines(kept.view());
    std::string exchanged;
    std::size_t at = 0;
    while (at < lines.size()) {
      std::size_t end = lines.find('\n', at);
      if (end == std::string::npos) end = lines.size();
      const std::string line = lines.substr(at, end - at);
      at = end + 1;
      const std::size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
      if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
      const std::size_t index = std::strtoul(line.substr(0, tab1).c_str(), nullptr, 10);
      const int id = std::atoi(line.substr(tab1 + 1, tab2 - tab1 - 1).c_str());
      if (index >= circuit.elements.size()) continue;
      CircuitElement& element = *std::next(circuit.elements.begin(), static_cast<std::ptrdiff_t>(index));
      exchanged += line.substr(0, tab2 + 1) + GetAttributeValue(&element, id) + '\n';
      SetAttributeValue(circuit, element, id, std::string_view(line).substr(tab2 + 1));
    }
    AssignStringHandle(kept, exchanged.c_str());
    OnDocumentChanged();
    return true;
  }
  if (step.kind == kUndoTextFont) {
    const FontSpec previous = UnpackFontSpec(step.words);
    PackFontSpec(textFont, step.words);
    textFont = previous;
    OnDocumentChanged();
    return true;
  }
  if (step.kind != kUndoTextPage) return CIODoc::ApplyUndoStep(step);
  TextBuffer* text = PageText(step.words[0]);
  if (!text) return false;
  StringHandle& kept = reinterpret_cast<TextPageUndoStep&>(step).text;
  const std::string current = text->Text();
  text->SetText(kept.view());
  AssignStringHandle(kept, current.c_str());
  OnDocumentChanged();
  return true;
}

}  // namespace qv
