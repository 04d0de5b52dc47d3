/*
 * Maps rows of X and Y numbers onto the place where each primitive keeps its geometry: the payload
 * bytes for polygons, blocks and arcs, the bounds for plain boxes, and both for text. Reading and
 * writing share the same offset helpers, and a write first reads the old value to learn whether
 * the field exists. Writing a polygon or arc field leaves the bounds behind, so CommitObjectFields
 * has to run after the edits to bring the box up to date.
 */
#include "libedit/object_editor_fields.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

constexpr int kDrawingSize = 750;
constexpr std::size_t kPointsAt = 20;  // polygon points and block lines follow a 20-byte header
constexpr std::size_t kLineKindAt = 0, kLineXAt = 4;

bool HasNoFields(int code) {
  return code == kPrimUnused7 || code == kPrimUnused8 || code == kPrimUnused11 || code == kPrimUnused18;
}
bool IsPolygon(int code) { return code == kPrimPolyClosed || code == kPrimPolyOpen; }
// The count is a 16-bit number at the start of the payload. A payload too short to hold it, or a
// negative count, gives 0 and so no rows.
int PayloadCount(const ShapeEditPrimitive& node) {
  return node.payload.size() >= 2 ? std::max<int>(0, ReadInt16(node.payload, 0)) : 0;
}
// A point is two 32-bit numbers, x then y: row 2, axis 1 lies at 20 + 16 + 4 = 40.
std::size_t PolygonField(int row, int axis) { return kPointsAt + 8 * static_cast<std::size_t>(row) + 4 * axis; }
std::size_t BlockLine(int row) { return kPointsAt + kBlockMarkSize * static_cast<std::size_t>(row); }

// The box corner field: 0 left, 1 top, 2 right, 3 bottom.
int& BoxField(GridRect& r, int row, int axis) {
  if (row == 0) return axis == 0 ? r.left : r.top;
  return axis == 0 ? r.right : r.bottom;
}

}  // namespace

int ObjectFieldRows(const ShapeEditPrimitive& node) {
  if (node.code == kPrimIncludedShape) return 1;
  if (IsPolygon(node.code) || node.code == kPrimBlock) return PayloadCount(node);
  if (node.code == kPrimArc) return 4;
  return 2;
}

std::optional<int> ObjectFieldValue(const ShapeEditPrimitive& node, int row, int axis) {
  // Codes without fields still report two rows from ObjectFieldRows; this test is what keeps those
  // rows empty.
  if (row < 0 || row >= ObjectFieldRows(node) || axis < 0 || axis > 1 || HasNoFields(node.code)) return std::nullopt;
  GridRect box = node.bounds;
  switch (node.code) {
    case kPrimIncludedShape: return axis == 0 ? node.bounds.left : node.bounds.top;
    case kPrimPolyClosed:
    case kPrimPolyOpen: return ReadInt32(node.payload, PolygonField(row, axis));
    case kPrimBlock: return ReadInt32(node.payload, BlockLine(row) + kLineXAt + 4 * static_cast<std::size_t>(axis));
    case kPrimArc: return ReadInt32(node.payload, 8 * static_cast<std::size_t>(row) + 4 * static_cast<std::size_t>(axis));
    case kPrimText: box = ReadRect(node.payload, 0); break;
    default: break;
  }
  return BoxField(box, row, axis);
}

FieldEdit SetObjectField(ShapeEditPrimitive& node, int row, int axis, int value) {
  const std::optional<int> old = ObjectFieldValue(node, row, axis);
  // A motor's fields can be read but not changed, so even typing the value already shown is
  // refused.
  if (!old || node.code == kPrimMotor) return FieldEdit::kRefused;
  if (*old == value) return FieldEdit::kUnchanged;
  switch (node.code) {
    case kPrimIncludedShape:
      // Only the difference is applied, along one axis: a left of 40 changed to 55 moves the shape
      // by 15, 0.
      OffsetShapePrimitive(node, axis == 0 ? value - *old : 0, axis == 1 ? value - *old : 0);
      return FieldEdit::kStored;
    case kPrimPolyClosed:
    case kPrimPolyOpen: WriteInt32(node.payload, PolygonField(row, axis), value); return FieldEdit::kStored;
    case kPrimBlock:
      WriteInt32(node.payload, BlockLine(row) + kLineXAt + 4 * static_cast<std::size_t>(axis), value);
      return FieldEdit::kStored;
    case kPrimArc:
      WriteInt32(node.payload, 8 * static_cast<std::size_t>(row) + 4 * static_cast<std::size_t>(axis), value);
      return FieldEdit::kStored;
    default: break;
  }
  GridRect box = node.code == kPrimText ? ReadRect(node.payload, 0) : node.bounds;
  // The ends of a line or current arrow may lie in either order, so they skip the corner check.
  if (node.code != kPrimLine && node.code != kPrimCurrent) {
    // The first corner stays above and left of the second, both inside the drawing.
    const int first = axis == 0 ? box.left : box.top, second = axis == 0 ? box.right : box.bottom;
    // With left 100 and right 200, the first corner takes 0 to 199 and the second 101 to 750, so a
    // box cannot become empty or inverted.
    const bool ok = row == 0 ? (value >= 0 && value < second) : (value > first && value <= kDrawingSize);
    if (!ok) return FieldEdit::kRefused;
  }
  BoxField(box, row, axis) = value;
  // Text keeps its box in the payload, where ObjectFieldValue reads it; the bounds are written as
  // well so that the two agree.
  if (node.code == kPrimText) WriteRect(node.payload, 0, box);
  node.bounds = box;
  return FieldEdit::kStored;
}

void CommitObjectFields(ShapeEditPrimitive& node) {
  if (IsPolygon(node.code)) {
    const int n = PayloadCount(node);
    if (n == 0) return;
    // Starts inside out so that the first point sets all four sides: points (10, 40) and (30, 20)
    // give 10, 20, 30, 40. The return above keeps these extremes from being stored for a polygon
    // without points.
    GridRect r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int i = 0; i < n; ++i) {
      const int x = ReadInt32(node.payload, PolygonField(i, 0)), y = ReadInt32(node.payload, PolygonField(i, 1));
      r = GridRect{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
    }
    // The box fills bytes 4 to 19, between the count and the first point at 20.
    WriteRect(node.payload, 4, r);
    node.bounds = r;
  } else if (node.code == kPrimArc) {
    SetPrimitiveRect(node, ReadRect(node.payload, 0));
  } else if (node.code != kPrimBlock && node.code != kPrimIncludedShape && !HasNoFields(node.code)) {
    SetPrimitiveRect(node, node.code == kPrimText ? ReadRect(node.payload, 0) : node.bounds);
  }
}

int BlockLineKind(const ShapeEditPrimitive& node, int row) {
  if (node.code != kPrimBlock || row < 0 || row >= PayloadCount(node)) return -1;
  return ReadInt16(node.payload, BlockLine(row) + kLineKindAt);
}

bool SetBlockLineKind(ShapeEditPrimitive& node, int row, int kind) {
  // BlockLineKind returns -1 for a node that is not a block and for a row out of range, so it also
  // serves as the check before the write.
  if (BlockLineKind(node, row) < 0 || kind < kMarkNone || kind > kMarkLine) return false;
  WriteInt16(node.payload, BlockLine(row) + kLineKindAt, static_cast<std::int16_t>(kind));
  return true;
}

int ToolCommandCode(int command) {
  for (const ShapePrimitiveRow& row : ShapePrimitiveTable)
    if (row.toolCommand == command) return row.code;
  return 0;
}

std::optional<PrimitivePayload> DefaultObjectPayload(int command, int pointCount) {
  const int code = ToolCommandCode(command);
  switch (code) {
    case kPrimLine: case kPrimEllipse: case kPrimRectangle: case kPrimDiamond: case kPrimCurrent:
      return MakeRectPayload({5, 5, 20, 20});
    case kPrimArc: return MakeArcPayload({5, 5, 20, 20}, {0, 0}, {0, 0});
    case kPrimPolyClosed:
    case kPrimPolyOpen: {
      // The upper limit is the largest count the 16-bit field can hold. A count of 3 gives the
      // points (5, 5), (10, 10) and (15, 15).
      if (pointCount < 2 || pointCount > 32767) return std::nullopt;
      std::vector<GridPoint> points;
      for (int i = 1; i <= pointCount; ++i) points.push_back({5 * i, 5 * i});
      return MakePolygonPayload(points);
    }
    case kPrimBlock: return CreateBlockPayload({16, 16, 32, 32}, nullptr, 16, -1);
    case kPrimSevenSegment: case kPrimTrafficLight: case kPrimMeter: case kPrimAnalogBar: case kPrimRelay:
      return MakeRectPayload({32, 40, 96, 152});
    case kPrimLed: case kPrimAnalogLed: return MakeRectPayload({24, 24, 40, 40});
    case kPrimSwitch: case kPrimSpstSwitch: case kPrimSpdtSwitch: case kPrimDpstSwitch:
      return MakeRectPayload({16, 16, 64, 64});
    case kPrimMotor: return MakeRectPayload({32, 32, 80, 72});
    default: return std::nullopt;
  }
}

}  // namespace qv
