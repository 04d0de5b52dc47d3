/*
 * Keeps a document's undo steps in one list, with currentUndoStep as the cursor: Undo applies that
 * step, Redo the one after it, and a null cursor means nothing is left to undo. Applying a step
 * swaps its contents with the document's, so the same step then serves the opposite direction.
 * InitUndoList has to set the node size and destroy callback before steps are made, and starting a
 * new step drops those that could still be redone.
 */
#include "core/undo_list.h"

#include <cstdio>

namespace qv {
namespace {

// The cast holds because link is the first member of UndoStep; a null node gives a null step.
UndoStep* AsStep(PooledListNode* node) { return reinterpret_cast<UndoStep*>(node); }

UndoMenuEntry MenuEntry(const UndoStep* step, bool blocked, bool redo) {
  UndoMenuEntry entry;
  entry.enabled = step && step->kind != 0 && !blocked;
  entry.text = UndoMenuText(redo, entry.enabled ? std::string(step->label.c_str()) : std::string(), entry.enabled);
  return entry;
}

}  // namespace

std::string UndoMenuText(bool redo, const std::string& label, bool enabled) {
  char text[100];
  const char* key = redo ? "Ctrl+Y" : "Ctrl+Z";
  if (enabled) std::snprintf(text, sizeof text, "&%s %s\t%s", redo ? "Redo" : "Undo", label.c_str(), key);
  else std::snprintf(text, sizeof text, "%s\t%s", redo ? "Can't Redo" : "Can't Undo", key);
  return text;
}

void InitUndoList(CDoc& document, int recordSize, PooledListDestroy destroy) {
  document.ClearUndoList();
  // Every node is read as an UndoStep, so a smaller record size is raised to that of the base
  // record.
  document.undoList.nodeSize = recordSize < static_cast<int>(sizeof(UndoStep)) ? static_cast<int>(sizeof(UndoStep))
                                                                               : recordSize;
  document.undoList.destroy = destroy ? destroy : FreeUndoStep;
}

void FreeUndoStep(PooledListNode* node) { FreeStringHandle(AsStep(node)->label); }

UndoStep* CDoc::BeginUndoStep(int kind, const char* label) {
  if (undoSuspended || !mainView) return nullptr;
  // Every step after the current one could only have been redone.
  if (!currentUndoStep) undoList.Clear();
  else if (currentUndoStep->next) undoList.TruncateFrom(currentUndoStep->next);
  UndoStep* step = AsStep(undoList.NewNode(kUndoStepNodeKind));
  currentUndoStep = step ? &step->link : nullptr;
  if (!step) return nullptr;
  AssignStringHandle(step->label, label);
  step->kind = kind;
  return step;
}

void CDoc::SaveUndo(const char* label) {
  if (undoSuspended) return;
  // The box is copied as it stands now, so the call has to come before the change it is to take
  // back.
  if (UndoStep* step = BeginUndoStep(kUndoBox, label)) step->box = box;
}

void CDoc::SaveObjectUndo(void*, const char*) {}
void CDoc::SwapWithUndoCopy(void*) {}

bool CDoc::ApplyUndoStep(UndoStep& step) {
  if (step.kind == kUndoBox) {
    OnDocumentChanged();
    std::swap(box, step.box);
    return true;
  }
  if (step.kind == kUndoObject) {
    SwapWithUndoCopy(step.object);
    OnDocumentChanged();
    return true;
  }
  return false;
}

void CDoc::DiscardUndoStep(bool applyFirst) {
  if (undoSuspended || !currentUndoStep) return;
  if (applyFirst) {
    UndoStep* step = AsStep(currentUndoStep);
    ApplyUndoStep(*step);
  }
  PooledListNode* step = currentUndoStep;
  // The cursor moves back before the node is removed, because its prev link is not to be read
  // afterwards.
  currentUndoStep = step->prev;
  undoList.Remove(step);
}

bool UndoLastStep(CDoc& document) {
  UndoStep* step = UndoStepOf(document);
  if (!step || step->kind == 0 || !document.ApplyUndoStep(*step)) return false;
  // The undone step stays in the list: with steps A, B, C and C current, B becomes current and
  // Redo finds C as B's next.
  document.currentUndoStep = step->link.prev;
  return true;
}

bool RedoNextStep(CDoc& document) {
  UndoStep* step = RedoStepOf(document);
  if (!step || step->kind == 0) return false;
  document.currentUndoStep = &step->link;
  return document.ApplyUndoStep(*step);
}

UndoStep* UndoStepOf(const CDoc& document) { return AsStep(document.currentUndoStep); }

UndoStep* RedoStepOf(const CDoc& document) {
  // With no current step all steps have been undone, so the first one is next to redo.
  return AsStep(document.currentUndoStep ? document.currentUndoStep->next : document.undoList.head);
}

UndoMenuEntry UndoMenuState(const CDoc& document, bool blocked) {
  return MenuEntry(UndoStepOf(document), blocked, false);
}

UndoMenuEntry RedoMenuState(const CDoc& document, bool blocked) {
  return MenuEntry(RedoStepOf(document), blocked, true);
}

}  // namespace qv
