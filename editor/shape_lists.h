#pragma once
// Shapes between their two forms: a shape's packed primitives built from an edit list
// (and its bounding rectangle computed), and an edit list loaded from a shape; the edit
// range of the shape editor drawn; and the small coordinate operations the shape editor,
// the schematic and the trackers share: scaling by a zoom, snapping to a step or to the
// grid of 8 units, and the primitive name table.
#include <string>
#include <string_view>

#include "circuit/grid_rect.h"
#include "circuit/shape_edit.h"
#include "editor/shape_drawing.h"

namespace qv {

// The list's primitives become the shape's packed data and rectangle (the list is
// emptied); with shift every primitive moves by (-32, -32) first. An empty list leaves
// the shape without primitives and a rectangle of 0.
void BuildShapeFromPrimitives(ShapeRecord& shape, ShapeEditList& list, bool shift);
// The list holds the shape's primitives moved by the offset (emptied first); the last
// node, null for none.
ShapeEditPrimitive* LoadShapePrimitives(ShapeEditList& list, const ShapeRecord& shape, GridPoint offset,
                                        unsigned nodeOptions);
// Draws the nodes from `start` up to, not including, `stop` at orientation 0; with
// useGiven their flags are the given ones with their own solid bit; a selected node is
// left out when `flags` has bit 8.
void DrawPrimitiveRange(ShapePainter& painter, ShapeEditList::iterator start, ShapeEditList::iterator stop,
                        unsigned flags, bool useGiven, std::uint16_t givenFlags);

// origin + step x ((step / 2 - origin + c) / step), truncating divisions.
int SnapToStep(int coordinate, int step, int origin);
GridRect RectFromPoints(GridPoint a, GridPoint b);

}  // namespace qv
