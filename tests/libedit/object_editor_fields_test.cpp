// The Object Editor's numbers: which typed corner values a box takes, the rows of
// polygons, blocks and arcs, the starting geometry of added primitives; and the Shape
// Editor's restacking, next object, fill style and resize undo on the edited list.
#include <gtest/gtest.h>

#include <vector>

#include "circuit/shape_primitives.h"
#include "core/state_registry.h"
#include "libedit/object_editor_fields.h"
#include "libedit/shape_edit_steps.h"

namespace qv {
namespace {

// Each test edits one shared list and one undo step. The helpers append to the list and return
// references into it; tests go on using an earlier reference after adding more primitives, so the
// list must not move its elements.
class ObjectFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAllState(); }
  void TearDown() override {
    // The undo step has a list of its own beside the edited one, so both are emptied before the
    // global state is reset.
    FreeEditPrimitiveList(list);
    FreeEditPrimitiveList(undo.list);
    ResetAllState();
  }
  // The corners are packed as given, so a line may run up or to the left. With the default flags
  // the primitive is not selected.
  ShapeEditPrimitive& AddBox(int code, GridRect box, std::uint16_t flags = 0) {
    return *AddEditPrimitive(list, MakeRectPayload(box), 0, 0, code, flags, 0);
  }
  // One menu command supplies both the starting geometry and the primitive code, so the two cannot
  // disagree. The point count matters to the polygon commands; the others are called with 0.
  ShapeEditPrimitive& AddDefault(int command, int points = 0) {
    const auto payload = DefaultObjectPayload(command, points);
    EXPECT_TRUE(payload.has_value()) << command;
    return *AddEditPrimitive(list, *payload, 0, 0, ToolCommandCode(command), 0, 0);
  }
  // Gives the stacking order as codes, which is why a restacking test needs a different code for
  // each primitive.
  std::vector<int> Codes() const {
    std::vector<int> out;
    for (const ShapeEditPrimitive& n : list) out.push_back(n.code);
    return out;
  }
  ShapeEditList list;
  ShapeUndoStep undo;
};

// Row 0 is the first corner and row 1 the second; axis 0 is x and axis 1 is y. The whole box is
// compared afterwards, so a refused value must leave the other three numbers alone too.
struct CornerCase {
  int row, axis, value;
  FieldEdit result;
  GridRect after;
};

TEST_F(ObjectFieldsTest, ABoxKeepsItsFirstCornerAboveAndLeftOfItsSecondInsideTheDrawing) {
  const GridRect start{10, 10, 40, 30};
  const CornerCase cases[] = {
      {0, 0, 50, FieldEdit::kRefused, start},             // first x right of the second
      {0, 0, 40, FieldEdit::kRefused, start},             // first x on the second
      {0, 0, -1, FieldEdit::kRefused, start},             // outside the drawing
      {0, 0, 0, FieldEdit::kStored, {0, 10, 40, 30}},
      {1, 0, 760, FieldEdit::kRefused, start},            // beyond 750
      {1, 0, 750, FieldEdit::kStored, {10, 10, 750, 30}},
      {1, 1, 40, FieldEdit::kStored, {10, 10, 40, 40}},
      {1, 1, 10, FieldEdit::kRefused, start},             // second y on the first
      {0, 1, 10, FieldEdit::kUnchanged, start},
  };
  // A fresh box for each case, since a stored value would change the start of the next one. The
  // earlier boxes stay in the list unused.
  for (const CornerCase& c : cases) {
    ShapeEditPrimitive& box = AddBox(kPrimRectangle, start);
    EXPECT_EQ(SetObjectField(box, c.row, c.axis, c.value), c.result) << c.row << "," << c.axis << "=" << c.value;
    // No commit comes first: a box's bounds change as soon as the value is stored.
    EXPECT_EQ(box.bounds, c.after) << c.row << "," << c.axis << "=" << c.value;
  }
}

TEST_F(ObjectFieldsTest, ALineAndACurrentArrowTakeAnyEndPoints) {
  for (int code : {kPrimLine, kPrimCurrent}) {
    ShapeEditPrimitive& line = AddBox(code, {10, 10, 40, 30});
    EXPECT_EQ(SetObjectField(line, 0, 0, 60), FieldEdit::kStored);
    // 900 lies beyond the 750 limit of a box, and the 60 above is right of the second x of 40; a
    // line takes both.
    EXPECT_EQ(SetObjectField(line, 0, 1, 900), FieldEdit::kStored);
    CommitObjectFields(line);
    // The commit must not sort the corners: left 60 stays greater than right 40, because the order
    // tells where the line starts.
    EXPECT_EQ(line.bounds, (GridRect{60, 900, 40, 30})) << "the direction stays";
  }
}

TEST_F(ObjectFieldsTest, PolygonPointsAreRowsAndTheBoxFollowsThemOnCommit) {
  ShapeEditPrimitive& poly = AddDefault(17588, 3);
  ASSERT_EQ(ObjectFieldRows(poly), 3);
  for (int i = 0; i < 3; ++i) {
    // Point i starts at 5 * (i + 1) on both axes, giving (5,5), (10,10) and (15,15), which is why
    // the box below is 5 to 15.
    EXPECT_EQ(ObjectFieldValue(poly, i, 0), 5 * (i + 1));
    EXPECT_EQ(ObjectFieldValue(poly, i, 1), 5 * (i + 1));
  }
  EXPECT_EQ(poly.bounds, (GridRect{5, 5, 15, 15}));
  EXPECT_EQ(SetObjectField(poly, 1, 0, -20), FieldEdit::kStored);
  EXPECT_EQ(SetObjectField(poly, 2, 1, 800), FieldEdit::kStored);
  CommitObjectFields(poly);
  // The points are now (5,5), (-20,10) and (15,800). The box takes the smallest and largest of
  // each axis: x from -20 to 15, y from 5 to 800.
  EXPECT_EQ(poly.bounds, (GridRect{-20, 5, 15, 800}));
  // Counts the payload cannot hold add nothing.
  EXPECT_FALSE(DefaultObjectPayload(17588, 1).has_value());
  // 32768 is one more than a signed 16-bit number can hold.
  EXPECT_FALSE(DefaultObjectPayload(17589, 32768).has_value());
  EXPECT_TRUE(DefaultObjectPayload(17589, 2).has_value());
}

TEST_F(ObjectFieldsTest, AnArcHasFourRowsAndItsBoxFollowsTheFirstTwoOnCommit) {
  ShapeEditPrimitive& arc = AddDefault(17572);
  ASSERT_EQ(ObjectFieldRows(arc), 4);
  const std::vector<int> expected{5, 5, 20, 20, 0, 0, 0, 0};
  // Index i is row i / 2 and axis i % 2, so i = 3 reads the y of the second corner, 20. Rows 2 and
  // 3 are the end points and start at zero.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ObjectFieldValue(arc, i / 2, i % 2), expected[static_cast<std::size_t>(i)]);
  EXPECT_EQ(SetObjectField(arc, 1, 0, 60), FieldEdit::kStored);
  EXPECT_EQ(SetObjectField(arc, 2, 1, -3), FieldEdit::kStored);  // the start point takes anything
  CommitObjectFields(arc);
  // Only the 60 typed in row 1 reaches the box; the -3 of the start point does not stretch it
  // upwards.
  EXPECT_EQ(arc.bounds, (GridRect{5, 5, 60, 20}));
  EXPECT_EQ(ObjectFieldValue(arc, 2, 1), -3);
}

TEST_F(ObjectFieldsTest, ABlocksPinLinesAreRowsWithKinds) {
  // The block is 16 wide and 80 high, so the vertical sides are the long ones and carry the lines,
  // numbered 0 to 9.
  ShapeEditPrimitive& block = *AddEditPrimitive(list, *CreateBlockPayload({16, 16, 32, 96}, nullptr, 16, -1), 0, 0,
                                                kPrimBlock, 0, 0);
  const int rows = ObjectFieldRows(block);
  ASSERT_EQ(rows, 10) << "five lines on each long side of an 80-unit block";
  EXPECT_EQ(BlockLineKind(block, 9), kMarkLine);
  EXPECT_TRUE(SetBlockLineKind(block, 9, kMarkInvClock));
  EXPECT_EQ(BlockLineKind(block, 9), kMarkInvClock);
  EXPECT_FALSE(SetBlockLineKind(block, 10, kMarkInv));
  // Row 0 exists, so it is the kind 5 that is refused here, while the call before fails on its
  // row.
  EXPECT_FALSE(SetBlockLineKind(block, 0, 5));
  // The position is read first and then shifted, so the test does not depend on where the block
  // places its lines.
  const int x = *ObjectFieldValue(block, 3, 0);
  EXPECT_EQ(SetObjectField(block, 3, 0, x - 8), FieldEdit::kStored);
  EXPECT_EQ(ObjectFieldValue(block, 3, 0), x - 8);
}

TEST_F(ObjectFieldsTest, AMotorAndCodesWithoutFieldsTakeNoValues) {
  ShapeEditPrimitive& motor = AddDefault(17605);
  EXPECT_EQ(motor.bounds, (GridRect{32, 32, 80, 72}));
  EXPECT_EQ(SetObjectField(motor, 0, 0, 8), FieldEdit::kRefused);
  EXPECT_EQ(motor.bounds, (GridRect{32, 32, 80, 72}));
  ShapeEditPrimitive odd;
  odd.code = kPrimUnused7;
  // The row count alone does not show that there are values: this code reports two rows, yet each
  // read comes back empty and each store is refused.
  EXPECT_EQ(ObjectFieldRows(odd), 2);
  EXPECT_FALSE(ObjectFieldValue(odd, 0, 0).has_value());
  EXPECT_EQ(SetObjectField(odd, 0, 0, 3), FieldEdit::kRefused);
}

TEST_F(ObjectFieldsTest, AddedPrimitivesStartWithTheirOwnSizes) {
  const struct {
    int command;
    GridRect box;
  } cases[] = {{17568, {5, 5, 20, 20}},    {17570, {5, 5, 20, 20}},   {17606, {5, 5, 20, 20}},
               {17594, {32, 40, 96, 152}}, {17603, {32, 40, 96, 152}}, {17595, {24, 24, 40, 40}},
               {17604, {24, 24, 40, 40}},  {17596, {16, 16, 64, 64}}, {17599, {16, 16, 64, 64}}};
  // The table holds four sizes: 15 by 15, 64 by 112, 16 by 16 and 48 by 48.
  for (const auto& c : cases) EXPECT_EQ(AddDefault(c.command).bounds, c.box) << c.command;
  EXPECT_FALSE(DefaultObjectPayload(17593).has_value()) << "a text needs its text";
  EXPECT_FALSE(DefaultObjectPayload(17590).has_value()) << "an included shape needs its shape";
}

TEST_F(ObjectFieldsTest, SendToBackReversesTheSelectionAtTheStartAndBringToFrontKeepsItsOrder) {
  AddBox(kPrimRectangle, {0, 0, 8, 8}, kPrimSelected);   // A
  AddBox(kPrimEllipse, {0, 0, 8, 8});                    // C
  AddBox(kPrimDiamond, {0, 0, 8, 8}, kPrimSelected);     // B
  // The selected ones go to the start one after the other: A first, then B in front of it, so A,
  // C, B becomes B, A, C.
  EXPECT_TRUE(RestackShapeSelection(list, false));
  EXPECT_EQ(Codes(), (std::vector<int>{kPrimDiamond, kPrimRectangle, kPrimEllipse}));
  // From B, A, C the selected B and A move behind C in the order they have, giving C, B, A.
  EXPECT_TRUE(RestackShapeSelection(list, true));
  EXPECT_EQ(Codes(), (std::vector<int>{kPrimEllipse, kPrimDiamond, kPrimRectangle}));
}

TEST_F(ObjectFieldsTest, NextObjectWalksTheListAndWrapsAround) {
  AddBox(kPrimRectangle, {0, 0, 8, 8});
  AddBox(kPrimEllipse, {0, 0, 8, 8}, kPrimSelected);
  AddBox(kPrimDiamond, {0, 0, 8, 8});
  EXPECT_EQ(SelectNextShapePrimitive(list)->code, kPrimDiamond);
  // The diamond was last in the list, so the walk starts again at the first primitive.
  EXPECT_EQ(SelectNextShapePrimitive(list)->code, kPrimRectangle);
  int selected = 0;
  for (const ShapeEditPrimitive& n : list) selected += n.IsSelected();
  // Each step must also clear the selection it leaves, or the count would grow with every call.
  EXPECT_EQ(selected, 1);
}

TEST_F(ObjectFieldsTest, SolidFillReachesBoxesButNotLinesTextsOrOpenPolygons) {
  ShapeEditPrimitive& box = AddBox(kPrimRectangle, {0, 0, 8, 8}, kPrimSelected);
  ShapeEditPrimitive& line = AddBox(kPrimLine, {0, 0, 8, 8}, kPrimSelected);
  ShapeEditPrimitive& open = AddDefault(17589, 3);
  // AddDefault adds primitives unselected, so the flag is set here; otherwise the open polygon
  // would be skipped for the wrong reason.
  open.flags = kPrimSelected;
  ShapeEditPrimitive& plain = AddBox(kPrimEllipse, {0, 0, 8, 8});
  // The result tells whether a primitive changed, so the box alone makes it true although the line
  // and the polygon are passed over.
  EXPECT_TRUE(ApplyShapeFillStyle(list, kShapeSolidCommand));
  EXPECT_TRUE(box.flags & kPrimFilled);
  EXPECT_FALSE(line.flags & kPrimFilled);
  EXPECT_FALSE(open.flags & kPrimFilled);
  EXPECT_FALSE(plain.flags & kPrimFilled) << "not selected";
  EXPECT_FALSE(ApplyShapeFillStyle(list, kShapeSolidCommand)) << "nothing changes twice";
  EXPECT_TRUE(ApplyShapeFillStyle(list, kShapeOutlineCommand));
  EXPECT_FALSE(box.flags & kPrimFilled);
}

TEST_F(ObjectFieldsTest, UndoOfAResizeSwapsTheBoxesSoASecondUndoRedoes) {
  ShapeEditPrimitive& box = AddBox(kPrimRectangle, {8, 8, 24, 24}, kPrimSelected);
  ASSERT_TRUE(SetPrimitiveRect(box, {8, 8, 48, 40}));
  // The step is given the box from before the resize. Undo puts it back and keeps the 48, 40
  // corner in its place, which the second call then restores.
  RecordShapeResize(undo, {8, 8, 24, 24});
  EXPECT_TRUE(UndoShapeEdit(list, ShapeClipboard(), undo));
  EXPECT_EQ(box.bounds, (GridRect{8, 8, 24, 24}));
  EXPECT_TRUE(UndoShapeEdit(list, ShapeClipboard(), undo));
  EXPECT_EQ(box.bounds, (GridRect{8, 8, 48, 40}));
}

}  // namespace
}  // namespace qv
