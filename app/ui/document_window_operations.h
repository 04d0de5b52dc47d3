#pragma once
// Operations over every document window at once (a run hides the other windows, a reset
// closes the ones its flags mark, a colour change redraws them all). Each bit of the
// flags is an action; they apply in a fixed order, and a document that a close bit closed
// gets no further action.
namespace qv {

class CMDIView;

enum DocumentWindowAction : int {
  kRedrawInvalidate = 0x1,     // the view is redrawn at the next paint
  kShowFrame = 0x2,
  kHideFrame = 0x4,            // not the excepted window; a circuit window keeps its placement
  kRefreshSchematic = 0x8,     // schematics: their drawing state (the schematic editor's)
  kCloseAll = 0x10,
  kUpdateSchematic = 0x40,     // schematics: the view repainted
  kCloseFlagged08 = 0x200,     // documents whose flags have 0x08
  kCloseFlagged10 = 0x400,     // ... 0x10
  kCloseFlagged20 = 0x800,     // ... 0x20
  kRedrawNow = 0x1000,         // repainted at once, unless it is the excepted window
};

// Applies the actions to every document with a main view; exceptWindow (may be null) is
// spared hiding and the immediate redraw.
void ApplyToAllDocumentWindows(int flags, const CMDIView* exceptWindow);

}  // namespace qv
