/*
 * Sets up schematic documents and adds whole-drawing snapshots to the undo of CCTDoc. SaveUndo
 * attaches a snapshot to a box step, and ApplyUndoStep swaps it with the present drawing. Edits
 * end in OnDocumentChanged, which marks the document before calling the installed hook.
 */
#include "circuit/cir_doc.h"

#include <algorithm>

#include "circuit/schematic_snapshot.h"
#include "core/analysis_kind.h"
#include "core/state_registry.h"
#include "core/undo_list.h"

namespace qv {
namespace {

const bool kRegistered = RegisterStateReset([] { SchematicStyleDefaults() = SchematicStyles{}; });

}  // namespace

SchematicStyles& SchematicStyleDefaults() {
  static SchematicStyles defaults;
  return defaults;
}

CCirDoc::CCirDoc() {
  (void)kRegistered;
  windowKind = kWindowSchematic;
  circuit.windowKind = kWindowKindSchematic;
  circuit.viewFlags = 48;  // grid texts and attribute texts shown
  circuit.renumberNeeded = true;
  paneCount = 4;
  ApplyDefaultStyles();
  // The base constructor has already added Text and Info; clearing them puts the schematic page at
  // index 0.
  circuit.pages.clear();
  AddPage(kPageSchematic, "Main");
  AddPage(kPageText, "Text");
  AddPage(kPageText, "Models");
  AddPage(kPageInfo, "Info");
}

CCirDoc::~CCirDoc() = default;

void CCirDoc::ApplyDefaultStyles() {
  // This is a copy, so later changes to the defaults don't reach this document until this is
  // called again.
  styles = SchematicStyleDefaults();
  textFont = styles.textPageFont;
  circuit.attributeFont = styles.attributeFont;
  circuit.gridTextFont = styles.gridTextFont;
}

namespace {
SchematicChangedHook g_schematicChanged = nullptr;
}  // namespace

void SetSchematicChangedHook(SchematicChangedHook hook) { g_schematicChanged = hook; }
SchematicChangedHook GetSchematicChangedHook() { return g_schematicChanged; }

// With 999 elements the limit is 100; an empty drawing is held to 200, and 20000 elements still
// keep 10.
int SchematicUndoLimit(std::size_t elements) {
  return static_cast<int>(std::clamp<std::size_t>(100000 / (elements + 1), 10, 200));
}

UndoStep* CCirDoc::BeginUndoStep(int kind, const char* label) {
  if (undoSuspended) return nullptr;
  // Old steps are dropped from the head, but never the current one.
  const int limit = SchematicUndoLimit(circuit.elements.size());
  while (undoList.count > limit && undoList.head && undoList.head != currentUndoStep) undoList.Remove(undoList.head);
  return CCTDoc::BeginUndoStep(kind, label);
}

void CCirDoc::SaveUndo(const char* label) {
  if (undoSuspended) return;
  CCTDoc::SaveUndo(label);
  UndoStep* step = UndoStepOf(*this);
  if (!step || step->kind != kUndoBox) return;
  AttachDrawing(*step, TakeSchematicSnapshot(*this));
}

bool CCirDoc::ApplyUndoStep(UndoStep& step) {
  if (step.kind == kUndoBox) {
    // A drawing is not exchanged while an analysis is active.
    if (CurrentAnalysis().g_analysisKind != kNoAnalysis) return false;
    if (SchematicSnapshot* drawing = DrawingOf(step)) SwapSchematicSnapshot(*this, *drawing);
  }
  return CCTDoc::ApplyUndoStep(step);
}

void CCirDoc::OnDocumentChanged() {
  SetDirty(1);
  circuit.renumberNeeded = true;
  // The hook runs last, so it sees the flags already set.
  if (g_schematicChanged) g_schematicChanged(*this);
}

CCirDoc* CreateSchematicDocument() { return new CCirDoc(); }

CTxtDoc::CTxtDoc() { windowKind = kWindowSpiceText; }

}  // namespace qv
