// Shapes between their packed and edit forms, and the coordinate helpers of the shape
// editor and the trackers.
#include <gtest/gtest.h>

#include "editor/shape_lists.h"
#include "tests/editor/editor_fixture.h"

namespace qv {
namespace {

// Takes primitives through the edit list, the packed shape record and back, comparing bounds,
// payloads and flags at each end. Building a shape packs the nodes, sets the record's bounds and
// empties the list; loading fills the list again at a given offset. The remaining tests cover grid
// snapping, ordering two points into a rectangle, and drawing a range of edit nodes.
TEST(ShapeLists, ASingleLineGivesItsRectangleWithAWidthOfOne) {
  ShapeEditList list;
  AddEditPrimitive(list, MakeRectPayload({10, 10, 10, 40}), 0, 0, kPrimLine, 0, 0);
  ShapeRecord shape;
  BuildShapeFromPrimitives(shape, list, false);
  EXPECT_TRUE(list.empty());
  // The line is vertical, so its own rectangle has no width; the right side goes from 10 to 11 to
  // keep the shape's bounds from being empty. Only the bounds are widened: the packed payload
  // below still ends at x = 10.
  EXPECT_EQ(shape.bounds, (GridRect{10, 10, 11, 40}));
  const auto packed = UnpackPrimitives(shape.primitives);
  ASSERT_TRUE(packed);
  ASSERT_EQ(packed->size(), 1u);
  EXPECT_EQ(ReadRect((*packed)[0].payload, 0), (GridRect{10, 10, 10, 40}));
}

TEST(ShapeLists, BuildingWithShiftAndLoadingBackGiveTheSamePrimitives) {
  ShapeEditList list;
  AddEditPrimitive(list, MakeRectPayload({40, 40, 72, 48}), 0, 0, kPrimRectangle, kPrimSelected, 0);
  AddEditPrimitive(list, MakePolygonPayload({{40, 40}, {56, 60}, {72, 40}}), 0, 0, kPrimPolyClosed, kPrimFilled, 0);
  AddEditPrimitive(list, MakeArcPayload({40, 40, 60, 60}, {60, 50}, {50, 40}), 0, 0, kPrimArc, 0, 0);
  std::vector<std::pair<int, GridRect>> before;
  // Noted before the build, which empties the list.
  for (const ShapeEditPrimitive& node : list) before.emplace_back(node.code, node.bounds);
  ShapeRecord shape;
  BuildShapeFromPrimitives(shape, list, true);
  // Together the three primitives cover (40, 40)-(72, 60). The shift takes 32 from every
  // coordinate, leaving the shape's corner at (8, 8), and loading with the offset (32, 32) undoes
  // exactly that.
  EXPECT_EQ(shape.bounds, (GridRect{8, 8, 40, 28}));
  ASSERT_NE(LoadShapePrimitives(list, shape, {32, 32}, 0), nullptr);
  std::vector<std::pair<int, GridRect>> after;
  for (const ShapeEditPrimitive& node : list) {
    after.emplace_back(node.code, node.bounds);
    EXPECT_EQ(node.flags & kPrimSelected, 0) << "every selection bit cleared";
  }
  EXPECT_EQ(after, before);
  EXPECT_EQ(list.front().flags, 0);
  EXPECT_EQ(std::next(list.begin())->flags, kPrimFilled);
  // An empty list leaves the shape empty.
  ShapeEditList none;
  // The record still holds the three primitives from above, so this also shows that building
  // replaces old contents and bounds instead of adding to them.
  BuildShapeFromPrimitives(shape, none, false);
  EXPECT_TRUE(shape.primitives.empty());
  EXPECT_EQ(shape.bounds, GridRect{});
}

TEST(ShapeLists, CoordinateHelpers) {
  // With step 8 the nearest multiple wins: 13 is 3 from 16 and 5 from 8, while 11 is 3 from 8. An
  // offset of 3 moves the grid to 3, 11, 19, so 13 goes to 11.
  EXPECT_EQ(SnapToStep(13, 8, 0), 16);
  EXPECT_EQ(SnapToStep(11, 8, 0), 8);
  EXPECT_EQ(SnapToStep(13, 8, 3), 11);
  EXPECT_EQ(RectFromPoints({5, 1}, {2, 9}), (GridRect{2, 1, 5, 9}));
}

TEST(ShapeLists, TheEditRangeLeavesSelectedNodesOutOnRequest) {
  ShapeEditList list;
  AddEditPrimitive(list, MakeRectPayload({0, 0, 8, 8}), 0, 0, kPrimRectangle, kPrimSelected, 0);
  AddEditPrimitive(list, MakeRectPayload({0, 0, 16, 0}), 0, 0, kPrimLine, 0, 0);
  test::RecordingCanvas canvas;
  ShapePainter painter;
  InitShapePainter(painter, canvas, kShapeFullColor);
  // The bit 0x100 added to the draw flag is what leaves the selected rectangle out; the unselected
  // line is the only call that remains.
  DrawPrimitiveRange(painter, list.begin(), list.end(), kShapeDraw | 0x100, false, 0);
  EXPECT_EQ(canvas.calls.size(), 1u);
  EXPECT_EQ(canvas.calls[0].what, "line");
}

}  // namespace
}  // namespace qv
