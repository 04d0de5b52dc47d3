// The Shape Editor's editing steps: clipboard placement, clearing, turns, flips and mirrored
// copies with their geometry worked out by hand, and the one undo step (a second Undo redoes).
#include <gtest/gtest.h>

#include <vector>

#include "circuit/shape_primitives.h"
#include "core/state_registry.h"
#include "libedit/shape_edit_steps.h"

namespace qv {
namespace {

struct StepsPrimitive {
  int code;
  GridRect box;
};

class ShapeEditStepsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override {
    FreeEditPrimitiveList(list);
    FreeEditPrimitiveList(undo.list);
    ResetAllState();
  }
  ShapeEditPrimitive& Add(int code, GridRect box, bool selected = true) {
    return *AddEditPrimitive(list, MakeRectPayload(box), 0, 0, code, selected ? kPrimSelected : 0, 0);
  }
  ShapeEditPrimitive& AddPolygon(const std::vector<GridPoint>& points) {
    return *AddEditPrimitive(list, MakePolygonPayload(points), 0, 0, kPrimPolyClosed, kPrimSelected, 0);
  }
  // Every primitive packed, in list order: what the shape file would hold.
  std::vector<std::pair<int, PrimitivePayload>> Packed() const {
    std::vector<std::pair<int, PrimitivePayload>> out;
    for (const ShapeEditPrimitive& n : list) out.emplace_back(n.code, PackEditPrimitive(n));
    return out;
  }
  std::vector<GridRect> Boxes() const {
    std::vector<GridRect> out;
    for (const ShapeEditPrimitive& n : list) out.push_back(n.bounds);
    return out;
  }
  ShapeEditList list;
  ShapeUndoStep undo;
};

bool SameRect(const GridRect& a, const GridRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(ShapeEditStepsTest, CutAndCopyPasteAtAClickedPointAsTheirBoundsWereKept) {
  // A press at pixel (80, 120) at zoom 4 is drawing point (20, 30); nothing selected.
  struct Case {
    bool cut;
    GridPoint expectedTopLeft;
  };
  for (const Case c : {Case{true, {26, 36}}, Case{false, {20, 30}}}) {
    FreeEditPrimitiveList(list);
    Add(kPrimRectangle, {40, 48, 64, 56});
    ShapeEditList& clipboard = ShapeClipboard();
    if (c.cut) {
      ASSERT_TRUE(CutShapeSelection(list, clipboard, undo));
      EXPECT_TRUE(list.empty());
      EXPECT_EQ(undo.kind, kShapeUndoCut);
    } else {
      CopyShapeSelection(list, clipboard, undo);
      EXPECT_EQ(undo.kind, kShapeUndoNone);
      list.front().flags = 0;
    }
    ShapePasteState paste{{80, 120}, 0, {}};
    const GridPoint at = NextPasteTarget(paste, list, 4, false, false);
    ASSERT_TRUE(PasteShapeClipboard(list, clipboard, at, undo));
    const ShapeEditPrimitive& pasted = list.back();
    EXPECT_TRUE(pasted.IsSelected());
    EXPECT_TRUE(SameRect(pasted.bounds, {c.expectedTopLeft.x, c.expectedTopLeft.y, c.expectedTopLeft.x + 24,
                                          c.expectedTopLeft.y + 8}))
        << (c.cut ? "cut" : "copy");
    EXPECT_EQ(undo.kind, kShapeUndoPasted);
  }
}

TEST_F(ShapeEditStepsTest, PasteTargetsFollowTheSelectionAndSnapToTheNearestGridLine) {
  Add(kPrimRectangle, {40, 48, 64, 56});
  ShapePasteState paste{{0, 0}, 0, {}};
  // With a selection: just inside it (bounds with their margin of 3, plus 5), then 8 pixels on.
  EXPECT_EQ(NextPasteTarget(paste, list, 2, false, false), (GridPoint{42, 50}));
  EXPECT_EQ(NextPasteTarget(paste, list, 2, false, false), (GridPoint{46, 54}));
  // Snapped: 42 - 4 = 38 -> 32 + 8 = 40; 50 -> 48.
  paste = ShapePasteState{};
  EXPECT_EQ(NextPasteTarget(paste, list, 2, false, true), (GridPoint{40, 48}));
  // A button held: the press point, 8 pixels on per earlier paste.
  paste = ShapePasteState{{40, 40}, 0, {}};
  EXPECT_EQ(NextPasteTarget(paste, list, 4, true, false), (GridPoint{10, 10}));
  EXPECT_EQ(NextPasteTarget(paste, list, 4, true, false), (GridPoint{12, 12}));
  EXPECT_EQ(paste.count, 2);
  struct Snap {
    int pixel;
    int expected;
  };
  for (const Snap s : {Snap{11, 8}, Snap{12, 16}, Snap{16, 16}, Snap{19, 16}, Snap{20, 24}, Snap{0, 8}}) {
    FreeEditPrimitiveList(list);
    ShapePasteState at{{s.pixel, s.pixel}, 0, {}};
    EXPECT_EQ(NextPasteTarget(at, list, 1, false, true).x, s.expected) << s.pixel;
  }
}

TEST_F(ShapeEditStepsTest, ClearIsUndoneAndRedone) {
  Add(kPrimLine, {8, 8, 40, 8}, false);
  Add(kPrimEllipse, {16, 16, 32, 40});
  Add(kPrimRectangle, {48, 16, 56, 24});
  const auto before = Packed();
  ASSERT_TRUE(ClearShapeSelection(list, undo));
  EXPECT_EQ(list.size(), 1u);
  ASSERT_TRUE(UndoShapeEdit(list, ShapeClipboard(), undo));
  EXPECT_EQ(Packed(), before);  // back in place (appended after the line, as they were)
  EXPECT_EQ(undo.kind, kShapeUndoAdded);
  ASSERT_TRUE(UndoShapeEdit(list, ShapeClipboard(), undo));
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front().code, kPrimLine);
}

TEST_F(ShapeEditStepsTest, TurnsAndFlipsAboutTheSelectionCentre) {
  struct Case {
    int command;
    int code;
    GridRect box;
    GridRect expected;
  };
  // A line's hit box is widened by 2 across it, so a horizontal line turns about its middle.
  const Case cases[] = {
      {kShapeRotateCommand, kPrimLine, {0, 0, 16, 0}, {8, 8, 8, -8}},
      {kShapeRotateCommand, kPrimRectangle, {10, 10, 30, 20}, {15, 5, 25, 25}},
      {kShapeFlipXCommand, kPrimLine, {0, 0, 16, 8}, {0, 8, 16, 0}},
      {kShapeFlipYCommand, kPrimLine, {0, 0, 16, 8}, {16, 0, 0, 8}},
      {kShapeFlipYCommand, kPrimRectangle, {10, 10, 30, 20}, {10, 10, 30, 20}},
  };
  for (const Case& c : cases) {
    FreeEditPrimitiveList(list);
    Add(c.code, c.box);
    const auto before = Packed();
    ASSERT_TRUE(TurnShapeSelection(list, c.command, undo));
    EXPECT_TRUE(SameRect(list.front().bounds, c.expected)) << c.command << " code " << c.code;
    const auto turned = Packed();
    ASSERT_TRUE(UndoShapeEdit(list, ShapeClipboard(), undo));
    EXPECT_EQ(Packed(), before) << c.command;
    ASSERT_TRUE(UndoShapeEdit(list, ShapeClipboard(), undo));
    EXPECT_EQ(Packed(), turned) << c.command;
  }
}

TEST_F(ShapeEditStepsTest, AHalfUnitCentreTurnsBackExactlyAndFourTurnsComeHome) {
  // Width 21 and height 10: the centre lies on a half unit in x only.
  Add(kPrimRectangle, {10, 10, 31, 20});
  AddPolygon({{10, 10}, {31, 14}, {20, 20}});
  const auto before = Packed();
  ASSERT_TRUE(TurnShapeSelection(list, kShapeRotateCommand, undo));
  ASSERT_TRUE(UndoShapeEdit(list, ShapeClipboard(), undo));
  EXPECT_EQ(Packed(), before);
  // Flipping twice is the identity.
  for (int command : {kShapeFlipXCommand, kShapeFlipYCommand}) {
    TurnShapeSelection(list, command, undo);
    TurnShapeSelection(list, command, undo);
    EXPECT_EQ(Packed(), before) << command;
  }
  // The polygon keeps its shape: its points turn with it.
  TurnShapeSelection(list, kShapeRotateCommand, undo);
  const PrimitivePayload& poly = list.back().payload;
  const GridPoint p0{ReadInt32(poly, kPolygonHeaderSize), ReadInt32(poly, kPolygonHeaderSize + 4)};
  const GridPoint p1{ReadInt32(poly, kPolygonHeaderSize + 8), ReadInt32(poly, kPolygonHeaderSize + 12)};
  EXPECT_EQ(p1.x - p0.x, 4);    // (21, 4) turned is (4, -21)
  EXPECT_EQ(p1.y - p0.y, -21);
}

TEST_F(ShapeEditStepsTest, MirrorCopiesBesideTheSelectionAndUndoRemovesThem) {
  Add(kPrimRectangle, {10, 10, 30, 20});
  Add(kPrimLine, {30, 12, 40, 16});
  for (const bool horizontal : {true, false}) {
    ASSERT_TRUE(MirrorShapeSelection(list, horizontal, undo));
    ASSERT_EQ(list.size(), 4u);
    const std::vector<GridRect> boxes = Boxes();
    if (horizontal) {  // about x = 40
      EXPECT_TRUE(SameRect(boxes[2], {50, 10, 70, 20}));
      EXPECT_TRUE(SameRect(boxes[3], {50, 12, 40, 16}));
    } else {  // about y = 20
      EXPECT_TRUE(SameRect(boxes[2], {10, 20, 30, 30}));
      EXPECT_TRUE(SameRect(boxes[3], {30, 28, 40, 24}));
    }
    EXPECT_FALSE(list.front().IsSelected());
    EXPECT_TRUE(list.back().IsSelected());
    ASSERT_TRUE(UndoShapeEdit(list, ShapeClipboard(), undo));
    ASSERT_EQ(list.size(), 2u);
    for (ShapeEditPrimitive& node : list) node.flags |= kPrimSelected;
  }
}

TEST_F(ShapeEditStepsTest, AMoveIsUndoneAndRedone) {
  Add(kPrimRectangle, {10, 10, 30, 20});
  OffsetShapePrimitive(list.front(), 8, -8);
  RecordShapeMove(undo, 8, -8);
  UndoShapeEdit(list, ShapeClipboard(), undo);
  EXPECT_TRUE(SameRect(list.front().bounds, {10, 10, 30, 20}));
  UndoShapeEdit(list, ShapeClipboard(), undo);
  EXPECT_TRUE(SameRect(list.front().bounds, {18, 2, 38, 12}));
  // Select All drops the step: nothing left to undo.
  list.front().flags = 0;
  SelectAllShapePrimitives(list, undo);
  EXPECT_EQ(undo.kind, kShapeUndoNone);
  EXPECT_FALSE(UndoShapeEdit(list, ShapeClipboard(), undo));
}

TEST_F(ShapeEditStepsTest, AnArcEndPointMoveIsUndoneAndRedoneAndABoxResizeAfterItKeepsItsOwnUndo) {
  const PrimitivePayload drawn = MakeArcPayload({40, 40, 104, 72}, {104, 56}, {40, 56});
  ShapeEditPrimitive& arc = *AddEditPrimitive(list, drawn, 0, 0, kPrimArc, kPrimSelected, 0);
  // The end point dragged below the left end: payload offsets 24 and 28 hold it.
  ASSERT_TRUE(MoveArcEndPoint(arc, kArcEndHandle, {48, 72}));
  EXPECT_EQ(ReadInt32(arc.payload, 16), 104);
  EXPECT_EQ(ReadInt32(arc.payload, 24), 48);
  EXPECT_EQ(ReadInt32(arc.payload, 28), 72);
  RecordArcEndMove(undo, drawn);
  const PrimitivePayload moved = arc.payload;
  ASSERT_TRUE(UndoShapeEdit(list, ShapeClipboard(), undo));
  EXPECT_EQ(arc.payload, drawn);
  ASSERT_TRUE(UndoShapeEdit(list, ShapeClipboard(), undo));
  EXPECT_EQ(arc.payload, moved);
  EXPECT_TRUE(SameRect(arc.bounds, {40, 40, 104, 72}));
  // A box resize recorded afterwards undoes the box, keeping the moved end point.
  ASSERT_TRUE(SetPrimitiveRect(arc, {40, 40, 120, 80}));
  RecordShapeResize(undo, {40, 40, 104, 72});
  ASSERT_TRUE(UndoShapeEdit(list, ShapeClipboard(), undo));
  EXPECT_TRUE(SameRect(arc.bounds, {40, 40, 104, 72}));
  EXPECT_EQ(ReadInt32(arc.payload, 24), 48);
  // Only an arc has end points to move.
  ShapeEditPrimitive& box = Add(kPrimRectangle, {0, 0, 8, 8});
  EXPECT_FALSE(MoveArcEndPoint(box, kArcStartHandle, {1, 1}));
  EXPECT_FALSE(MoveArcEndPoint(arc, 0x01, {1, 1}));
}

TEST(ShapePolygonClicks, ClosingNearTheFirstPointAndIgnoringARepeatedFirstPoint) {
  std::vector<GridPoint> points;
  EXPECT_EQ(AddPolygonPoint(points, {10, 10}), PolygonClick::kAdded);
  EXPECT_EQ(AddPolygonPoint(points, {10, 10}), PolygonClick::kIgnored);  // the second click on the first point
  EXPECT_EQ(AddPolygonPoint(points, {40, 10}), PolygonClick::kAdded);
  EXPECT_EQ(AddPolygonPoint(points, {40, 30}), PolygonClick::kAdded);
  EXPECT_EQ(AddPolygonPoint(points, {12, 11}), PolygonClick::kAdded);  // two units off: not closing
  points.pop_back();
  EXPECT_EQ(AddPolygonPoint(points, {11, 11}), PolygonClick::kCloses);
  EXPECT_EQ(points.size(), 3u);
}

}  // namespace
}  // namespace qv
