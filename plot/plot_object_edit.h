#pragma once
// Editing the objects of a plot window after they were placed: the undo history of object
// edits, the object clipboard (cut, copy, paste), resizing by the handles of a selected
// object, and a polygon built point by point with the mouse.
#include <string>
#include <vector>

#include "plot/plot_objects.h"

namespace qv {

// ---- Undo
// Records the objects of the window's analysis kind before an edit ("Add Line", "Move" ...);
// the redo steps are dropped.
void SaveObjectUndo(CG2DDoc& doc, const std::string& label);
// Records the ranges of every panel before a zoom ("Scale"); undoing it puts them back.
void SaveScaleUndo(CG2DDoc& doc);
// Exchanges the objects (or a Scale step's ranges) with the last undo (next redo) step; false when there is none.
bool UndoObjectEdit(CG2DDoc& doc);
bool RedoObjectEdit(CG2DDoc& doc);
// The label of the step Undo (Redo) would apply; empty when there is none.
std::string ObjectUndoLabel(const CG2DDoc& doc, bool redo);
// Withdraws the last step (an edit that changed nothing).
void DropLastObjectUndo(CG2DDoc& doc);

// ---- Clipboard (shared by every plot window while the program runs)
const std::vector<PlotObject>& PlotObjectClipboard();
// Copies the selected objects (hidden ones excepted); their count.
int CopySelectedObjects(CG2DDoc& doc);
// Copies, then removes the selected objects as one undo step "Cut".
int CutSelectedObjects(CG2DDoc& doc);
// Appends copies of the clipboard's objects as one undo step "Paste"; they become the
// selection. An object tied to a curve goes to the curve of the same alias; when that
// curve is not in this window the object is left out (its values mean nothing here).
int PasteObjects(CG2DDoc& doc);

// ---- Handles of a selected object: the corners of a box, the ends of a line, a measure
// or a tag, the points of a polygon. A Text has none (it is moved, not sized).
std::vector<PointValue> ObjectHandles(const CAPDoc& doc, const PlotObject& object, const RectValue& drawRect,
                                      const PlotTextMeasure& text);
// The handle within 4 units of the point; -1 when none.
int ObjectHandleAt(const CAPDoc& doc, const PlotObject& object, PointValue point, const RectValue& drawRect,
                   const PlotTextMeasure& text);
// Moves one handle to a device point; measures and tags snap the moved end to the curves.
void MoveObjectHandle(const CAPDoc& doc, PlotObject& object, int handle, PointValue point, const RectValue& drawRect,
                      const PlotTextMeasure& text);

// ---- Polygons drawn with the mouse
// A polygon point at a device point (a value of the panel, or of the window for -1).
PlotObjectPoint PolyPointFromDevice(const CAPDoc& doc, int panel, PointValue point, const RectValue& drawRect);
// Starts a polygon at a point: its first point and the point that follows the mouse.
// Records the undo step "Add Poly".
PlotObject& BeginPolyObject(CG2DDoc& doc, int panel, PointValue point, const RectValue& drawRect);
// The point that follows the mouse moves; a click fixes it and adds the next one.
void MoveLastPolyPoint(const CAPDoc& doc, PlotObject& poly, PointValue point, const RectValue& drawRect);
void AddPolyPoint(const CAPDoc& doc, PlotObject& poly, PointValue point, const RectValue& drawRect);
// Ends the polygon: the point following the mouse goes and the first point is repeated
// to close the figure. A polygon of fewer than two points is removed (false).
bool FinishPolyObject(CG2DDoc& doc, std::size_t index);

// ---- Change Object
// Whether an edited copy differs from the object in anything the Change Object dialog
// edits (style, style bits, font, anchoring, coordinates, points, the background flag).
bool ObjectEditDiffers(const PlotObject& object, const PlotObject& edited);
// Puts the edited copy in the object's place as the undo step "Change Object", keeping
// the object's selection; the style becomes the circuit's default for new objects (the
// fill only from closed figures; measures and tags also give their font and text colour)
// and the circuit is marked changed. False, and nothing done, when nothing differs.
bool ChangeObject(CG2DDoc& doc, std::size_t index, const PlotObject& edited);

}  // namespace qv
