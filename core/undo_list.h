#pragma once
// The undo list of a document: a list of steps, each holding the state that applying it
// exchanges with the document's, so one step serves undo and, afterwards, redo. The base
// document (CDoc) makes, discards and walks the steps; what a step holds beyond the base
// record and how it is applied belong to the document families that extend it.
#include <string>

#include "core/document_list.h"
#include "core/string_handle.h"

namespace qv {

inline constexpr int kUndoStepNodeKind = 41;

// Step kinds.
inline constexpr int kUndoObject = 7;       // one object, swapped with its copy
inline constexpr int kUndoTextFont = 10;    // a circuit's text font
inline constexpr int kUndoShowTextPage = 11;
inline constexpr int kUndoTextEdits = 11;   // a text page's edits, entry by entry
inline constexpr int kUndoBox = 12;         // the box region and the object lists
inline constexpr int kUndoPlot = 13;        // plot state of an analysis window
inline constexpr int kUndoTextPage = 14;    // a text page's text
inline constexpr int kUndoPartValues = 15;  // attribute values of a circuit's parts

// The base record; the families' records begin with it.
struct UndoStep {
  PooledListNode link;
  void* object;         // the object of a kind-7 step (not owned)
  int kind;             // 0 never occurs in a finished step
  DocumentBox box;
  int words[2];         // for the families
  StringHandle label;   // shown after "&Undo " and "&Redo "; owned
};

// What a step of kind 11 owns beyond the base record (through `object`): the text
// editor's entries. Applying it exchanges the page's state with the step's, like any
// other step; it is deleted with the step.
class UndoPayload {
 public:
  virtual ~UndoPayload() = default;
  virtual bool Apply(CDoc& document) = 0;
};

// Sets a list up for records of the given size (at least the base record) whose
// resources are freed by the callback (which must free the label too).
void InitUndoList(CDoc& document, int recordSize, PooledListDestroy destroy);
// The base list's destroy callback: frees the label.
void FreeUndoStep(PooledListNode* node);

// Edit > Undo: the current step is applied and the one before it becomes current.
// Edit > Redo: the step after the current one (or the first, with none current) becomes
// current and is applied. False when there is no such step or it cannot be applied.
bool UndoLastStep(CDoc& document);
bool RedoNextStep(CDoc& document);

// The step Undo (Redo) would apply; null when there is none.
UndoStep* UndoStepOf(const CDoc& document);
UndoStep* RedoStepOf(const CDoc& document);

// The menu entries: "&Undo <label>\tCtrl+Z" / "&Redo <label>\tCtrl+Y" when enabled, else
// "Can't Undo\tCtrl+Z" / "Can't Redo\tCtrl+Y". `blocked` disables both (the circuit's view
// during its analysis, plot documents without a panel in use).
struct UndoMenuEntry {
  bool enabled = false;
  std::string text;
};
// The Edit menu's text for an undo (redo) step with the label: "&Undo label\tCtrl+Z", or
// "Can't Undo\tCtrl+Z" when there is none to take back.
std::string UndoMenuText(bool redo, const std::string& label, bool enabled);
UndoMenuEntry UndoMenuState(const CDoc& document, bool blocked);
UndoMenuEntry RedoMenuState(const CDoc& document, bool blocked);

}  // namespace qv
