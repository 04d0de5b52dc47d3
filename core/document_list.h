#pragma once
// Documents are linked through fields inside the document: g_documentList holds every
// open document of every kind. Plot documents of the derived windows (3D, performance,
// Monte Carlo, FFT) are also linked, per circuit, in a PlotDocumentList through a second
// pair of link fields. CDoc here is the engine base of every document: the list links,
// the window kind and the undo list; documents proper derive from it.
#include <string>
#include <vector>

#include "core/message_id.h"
#include "core/pooled_list.h"

namespace qv {

// Window kinds of documents (the subset the core utilities look at).
enum WindowKind : int {
  kWindowNone = 0,
  kWindowSchematic = 1,
  kWindowSpiceText = 2,
  kWindowLibrary = 3,
};

// The Select editing mode, the one every document starts in (a document's mode is the
// command id of its mode).
inline constexpr int kModeSelect = 17561;

struct UndoStep;

// The region a document's box operations work on (kept in undo steps of kind 12).
struct DocumentBox {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const DocumentBox&) const = default;
};

class CDoc {
 public:
  CDoc();
  virtual ~CDoc();
  CDoc(const CDoc&) = delete;
  CDoc& operator=(const CDoc&) = delete;

  // ---- Undo (core/undo_list.h has the step record and the menu texts)
  // Frees every undo step and forgets the current step.
  void ClearUndoList();
  // A new step of the kind with the label (copied): the steps after the current one (the
  // redo steps) are dropped first, and the new step becomes current. Null, and nothing
  // done, while undo is suspended, without a main view or when no memory is left.
  virtual UndoStep* BeginUndoStep(int kind, const char* label);
  // A step of kind 12 holding the box region; families add snapshots of their content.
  virtual void SaveUndo(const char* label);
  // Kind 7 steps of one object: the families keep and swap a copy.
  virtual void SaveObjectUndo(void* object, const char* label);
  virtual void SwapWithUndoCopy(void* object);
  // Applies the step (its state and the document's change places, so the same step
  // serves undo and redo); false for a kind this document does not know.
  virtual bool ApplyUndoStep(UndoStep& step);
  // Withdraws the current step (of an operation that was cancelled), undoing it first
  // when asked; the step before it becomes current.
  void DiscardUndoStep(bool applyFirst);
  virtual void OnDocumentChanged() {}

  CDoc* docNext = nullptr;  // links in g_documentList
  CDoc* docPrev = nullptr;
  int windowKind = kWindowNone;
  PooledList undoList;      // undo steps; node size and callback set by the document
  PooledListNode* currentUndoStep = nullptr;
  int undoSuspended = 0;    // while set no step is made or discarded
  void* mainView = nullptr; // the document's main view (opaque); no steps without one
  DocumentBox box;
};

// A document that can also sit in a circuit's PlotDocumentList. The window operations
// are overridden by the plot documents of the derived windows; the defaults describe a
// document without a window.
class CPlotListDoc : public CDoc {
 public:
  virtual bool HasView() const { return false; }
  // True when the view is the active one or is not completely covered by it.
  virtual bool IsViewVisible() const { return HasView(); }
  // Recomputes the curves from the circuit's runs.
  virtual MessageId Recompute() { return kMsgOk; }
  virtual void InvalidateView() {}
  virtual void ActivateFrame() {}
  // Creates a frame and view for a document without a window; false on failure.
  virtual bool CreateFrameAndView() { return false; }
  virtual void RestorePlacement() {}

  CPlotListDoc* plotNext = nullptr;
  CPlotListDoc* plotPrev = nullptr;
};

struct DocumentList {
  CDoc* head = nullptr;
  CDoc* tail = nullptr;
  int count = 0;

  void Init();
  // Links at the head when g_listInsertMode is 1, else at the tail.
  CDoc* Add(CDoc* document);
  // Unlinks a document of this list and returns its successor; a document that is not in
  // the list gives null and changes nothing.
  CDoc* Remove(CDoc* document);
  bool Contains(const CDoc* document) const;
};

struct PlotDocumentList {
  CPlotListDoc* head = nullptr;
  CPlotListDoc* tail = nullptr;
  int count = 0;

  void Init();
  CPlotListDoc* Add(CPlotListDoc* document);
  CPlotListDoc* Remove(CPlotListDoc* document);
  bool Contains(const CPlotListDoc* document) const;
  // Recomputes and invalidates every document with a view (with visibleOnly, only those
  // whose view can be seen); returns the last non-zero recompute result, else 0.
  MessageId Refresh(bool visibleOnly);
};

// Every open document.
extern DocumentList g_documentList;

}  // namespace qv
