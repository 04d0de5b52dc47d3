#pragma once
// The Object Editor's view of one edited primitive as rows of X and Y numbers: the two
// corners of a box (or the two ends of a line), the points of a polygon, the pin lines of
// a block, the box and end points of an arc, the place of an included shape. Also the
// primitives its tool bar adds, with their starting geometry.
#include <optional>
#include <string>

#include "circuit/shape_edit.h"

namespace qv {

// Number of rows of X and Y fields the primitive has.
int ObjectFieldRows(const ShapeEditPrimitive& node);
// The value of a field (axis 0 x, 1 y); none for codes whose fields stay empty.
std::optional<int> ObjectFieldValue(const ShapeEditPrimitive& node, int row, int axis);

enum class FieldEdit { kUnchanged, kStored, kRefused };
// Takes a typed value when the primitive accepts it there: the corners of a box keep the
// first corner above and left of the second inside the 750-unit drawing (a line and a
// current arrow take anything); an included shape moves as a whole; polygon points, pin
// lines and arc values take anything.
FieldEdit SetObjectField(ShapeEditPrimitive& node, int row, int axis, int value);
// After fields changed: a polygon's box follows its points, an arc's box its first four
// values, a block keeps its box, anything else is set to its own box again.
void CommitObjectFields(ShapeEditPrimitive& node);

// A block pin line's kind (0 None .. 4 Line), and setting it; false out of range.
int BlockLineKind(const ShapeEditPrimitive& node, int row);
bool SetBlockLineKind(ShapeEditPrimitive& node, int row, int kind);

// The primitive code of a tool command of the primitive table, 0 when none.
int ToolCommandCode(int command);
// The payload a tool command adds with its starting geometry: boxes of a size that suits
// the primitive, polygons of `pointCount` points on the diagonal (2 to 32767, else none).
// Not for the included shape and text tools, which need a choice of the user.
std::optional<PrimitivePayload> DefaultObjectPayload(int command, int pointCount = 0);

}  // namespace qv
