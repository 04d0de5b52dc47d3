#pragma once
#include <utility>
#include <vector>
// CCTDoc: the common base of the schematic and the SPICE text circuit documents. It owns
// the circuit (elements, grid texts, pages, node tables: a CircuitModel), the text font of
// the text pages, the link to the circuit's analysis document and the compile state of the
// run entry. The current-circuit globals name the circuit a run or look-up works on.
#include <string>
#include <string_view>

#include "circuit/circuit_model.h"
#include "circuit/io_doc.h"
#include "circuit/sensitivity_block.h"
#include "circuit/transfer_function_block.h"
#include "core/font_spec.h"
#include "core/key_writers.h"

namespace qv {

struct SchematicSnapshot;

// Document flags (CIODoc::documentFlags).
inline constexpr int kDocFlagListsShared = 0x2;   // the lists belong to another document
inline constexpr int kDocFlagNumericOutput = 0x4;
inline constexpr int kDocFlagCircuit = 0x80;

class CCTDoc : public CIODoc {
 public:
  CCTDoc();
  ~CCTDoc() override;

  void SetPathName(std::string_view path) override;
  // Factories of the circuit's records (the schematic forms of the circuit model).
  virtual CircuitElement* NewElement() { return circuit.NewElement(); }
  virtual GridTextRecord* NewGridText() { return circuit.NewGridText(); }

  // Closes the analysis document and then the document itself (deletes it).
  virtual void OnCloseDocument();

  // The text of a text or info page, made when missing; null for another page.
  TextBuffer* PageText(int page);
  // Appends a page of the type with the name (text and info pages get a text).
  CircuitPage& AddPage(int type, std::string_view name);
  // The page named "Text", else the first text page; -1 when there is none.
  int FindTextPage() const;
  // The Info page (the text page a compile reports into), -1 when there is none.
  int FindInfoPage() const;
  // Replaces what runs wrote into the Info page (everything after the compile's report)
  // by the text; false without an Info page.
  bool WriteRunTextIntoInfoPage(std::string_view text);

  // An undo step (kind 14) holding the page's text before an edit (the write-back of
  // analysis settings, the optimizer's values); applying it exchanges the texts. Steps of
  // kind 10 exchange the text font the same way.
  void SaveTextPageUndo(int page, const char* label);
  // An undo step (kind 15) holding the present state of what an edit of a schematic's
  // values is about to change (the optimizer's values applied): part attributes (element
  // and attribute id), grid texts and text pages. Applying it exchanges them.
  struct ValuesEdit {
    std::vector<std::pair<const CircuitElement*, int>> attributes;
    std::vector<const GridTextRecord*> gridTexts;
    std::vector<int> pages;
  };
  void SaveValuesUndo(const ValuesEdit& edit, const char* label);
  bool ApplyUndoStep(UndoStep& step) override;
  // The drawing a schematic's undo step keeps (owned by the step, freed with it).
  static void AttachDrawing(UndoStep& step, SchematicSnapshot* drawing);
  static SchematicSnapshot* DrawingOf(UndoStep& step);

  CircuitModel circuit;
  FontSpec textFont{-13, 0, 0, 0};
  CDoc* analysisDocument = nullptr;   // the circuit's 2D analysis document
  CDoc* analysisView = nullptr;
  void* view = nullptr;               // the window that shows the document, when it has one
  int windowsAdjusted = 0;
  MessageId lastCompileResult = kMsgOk;
  TransferFunctionBlock transferFunction;
  SensitivityBlock sensitivity;
  void* compileOnlyRequest = nullptr;
  double runDuration = 0;
  double runDuration2 = 0;
  std::size_t infoReportLength = 0;   // the compile's report at the start of the Info page
  int spiceDialect = kDialectNotDetected;
  WindowPlacement placementBeforeRun;
  std::string fileName;               // the path's file name without its folder
  int paneCount = 0;
  CCTDoc* copyOf = nullptr;           // a hidden copy: the open document it was made from
};

struct CurrentCircuitState {
  CCTDoc* g_currentCircuitDoc = nullptr;
  void* g_currentCircuitView = nullptr;
  CDoc* g_currentAnalysisDoc = nullptr;
  CDoc* g_currentAnalysisView = nullptr;
};
CurrentCircuitState& CurrentCircuit();

void MakeCurrent(CCTDoc& document);

// What other subsystems keep per circuit document (the compiler's records) is released
// through this hook when the document goes away.
void SetCircuitDocumentReleaseHook(void (*hook)(const CCTDoc& document));
using CircuitDocumentReleaseHook = void (*)(const CCTDoc& document);
CircuitDocumentReleaseHook GetCircuitDocumentReleaseHook();
// Makes a new circuit document's analysis document (installed by the application; unset:
// a circuit gets one when it is first run).
void SetAnalysisDocumentFactory(CDoc* (*factory)(CCTDoc& circuit));
using AnalysisDocumentFactory = CDoc* (*)(CCTDoc& circuit);
AnalysisDocumentFactory GetAnalysisDocumentFactory();
int ClearCurrentCircuit();

}  // namespace qv
