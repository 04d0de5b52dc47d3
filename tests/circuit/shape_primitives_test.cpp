/*
 * Tests the circuit shape code at three levels: the eight orientation codes, the packed byte form
 * of primitives, and the editable lists built from those bytes. Most edit tests follow one path: a
 * Make or Create function builds a payload, AddEditPrimitive turns it into a list node, an edit
 * function changes the node, and the result is read back from its bounds or from raw payload
 * offsets. The byte offsets used here therefore restate the payload layout and must change along
 * with it. Orientation results are checked against a small independent model, which the
 * composition and arc tests build on. Tests of included shapes also put a library into the shared
 * shape library list for as long as they run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "circuit/pin_geometry.h"
#include "circuit/shape_edit.h"
#include "circuit/shape_primitives.h"
#include "circuit/shape_library.h"

namespace qv {
namespace {

// The point (3, 7) has eight different images under the eight codes, so a mixed-up code cannot
// pass by coincidence. The others add a negative coordinate, a point on an axis and one on a
// diagonal.
const GridPoint kProbePoints[] = {{3, 7}, {-5, 2}, {0, -9}, {11, 11}};

// Orientation by its definition: bits 0-1 quarter turns, bit 2 mirrors the result's y.
GridPoint ByDefinition(int code, GridPoint p) {
  // One quarter turn maps (x, y) to (-y, x). The mirror has to come after the turns: code 5 takes
  // (2, 5) to (-5, 2) and then to (-5, -2), while mirroring first would give (5, 2).
  for (int i = 0; i < (code & 3); ++i) p = {-p.y, p.x};
  if (code & 4) p.y = -p.y;
  return p;
}

TEST(Orientation, CodesMatchTheirDefinition) {
  for (int code = 0; code < 8; ++code)
    for (GridPoint p : kProbePoints) EXPECT_EQ(OrientPinOffset(code, p.x, p.y), ByDefinition(code, p));
  // Fixed results guard against the model and the real function sharing the same mistake.
  EXPECT_EQ(OrientPinOffset(1, 2, 5), (GridPoint{-5, 2}));
  EXPECT_EQ(OrientPinOffset(3, 2, 5), (GridPoint{5, -2}));
  EXPECT_EQ(OrientPinOffset(5, 2, 5), (GridPoint{-5, -2}));
}

TEST(Orientation, CompositionTableEqualsApplyingInTurn) {
  for (int a = 0; a < 8; ++a)
    for (int c = 0; c < 8; ++c)
      for (GridPoint p : kProbePoints) {
        // The second argument of ComposeOrientation is applied first. Order matters once a mirror
        // is involved, so swapping a and c would fail for some pairs.
        const GridPoint inTurn = ByDefinition(a, ByDefinition(c, p));
        const GridPoint composed = OrientPinOffset(ComposeOrientation(a, c), p.x, p.y);
        EXPECT_EQ(composed, inTurn) << a << " after " << c;
      }
  // One quarter turn after three makes a full turn, and a mirror undoes itself, so both give the
  // identity code 0.
  EXPECT_EQ(ComposeOrientation(1, 3), 0);
  EXPECT_EQ(ComposeOrientation(4, 4), 0);
}

TEST(Orientation, TransformRectAndOffsetPoint) {
  // The point is turned first and moved second: (2, 5) becomes (-5, 2), then adding (10, 20) gives
  // (5, 22).
  EXPECT_EQ(OrientAndOffsetPoint(1, 2, 5, 10, 20), (GridPoint{5, 22}));
  // Each corner is transformed on its own and the result is not sorted, so left may end up greater
  // than right: 100 - 1 = 99 and 100 - 3 = 97.
  EXPECT_EQ(TransformRect(2, 100, 0, GridRect{1, 2, 3, 4}), (GridRect{99, -2, 97, -4}));
}

TEST(PackedPrimitives, SizesAndRecords) {
  const PackedPrimitive rect{kPrimRectangle, kPrimFilled, MakeRectPayload({0, 0, 8, 8})};
  const PackedPrimitive poly{kPrimPolyClosed, 0, MakePolygonPayload({{0, 0}, {8, 0}, {4, 8}})};
  const auto packed = PackPrimitives({rect, poly});
  // The packed form is a 2-byte count followed by an 8-byte header and a payload for each record.
  // A rectangle payload takes 16 bytes; a polygon takes 20 plus 8 per point, so three points give
  // 44.
  EXPECT_EQ(packed.size(), 2u + (8 + 16) + (8 + 44));
  int counter = 0;
  // When a counter is passed, it goes up by one and the returned size includes the 8-byte record
  // header: 24 is 8 + 16. The polygon's size depends on its point count, so that call needs the
  // payload as well.
  EXPECT_EQ(PrimitivePayloadSize(kPrimRectangle, &counter, nullptr), 24u);
  EXPECT_EQ(PrimitivePayloadSize(kPrimPolyClosed, &counter, &poly.payload), 52u);
  EXPECT_EQ(counter, 2);
  const auto back = UnpackPrimitives(packed);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), 2u);
  EXPECT_EQ((*back)[0].flags, kPrimFilled);
  EXPECT_EQ((*back)[1].payload, poly.payload);
  // A polygon payload holds its point count at offset 0 and its bounding box at offset 4, worked
  // out from the points.
  EXPECT_EQ(ReadRect((*back)[1].payload, 4), (GridRect{0, 0, 8, 8}));
}

TEST(PackedPrimitives, UnknownCodesAndDamagedData) {
  const struct {
    int code;
    std::size_t size;
  } sizes[] = {{kPrimLine, 16},  {kPrimMotor, 16}, {kPrimUnused7, 16}, {kPrimArc, 32},
               {kPrimUnused11, 32}, {-6, 0},        {2, 0},             {-35, 0}};
  // Without a counter the size is that of the payload alone, so a line gives 16 here, not 24.
  // Codes that are not known give 0.
  for (const auto& s : sizes) EXPECT_EQ(PrimitivePayloadSize(s.code, nullptr, nullptr), s.size) << s.code;
  std::vector<std::uint8_t> out;
  const PrimitivePayload payload(16, 1);
  // An unknown code must write nothing, not even a header, although the payload itself has a
  // plausible size.
  EXPECT_EQ(AppendPackedPrimitive(out, &payload, -6, 0), 0u);
  EXPECT_TRUE(out.empty());
  // The size of a text varies with its content, so without a payload it is reported as 0.
  EXPECT_EQ(PrimitivePayloadSize(kPrimText, nullptr, nullptr), 0u);

  auto packed = PackPrimitives({{kPrimLine, 0, MakeRectPayload({0, 0, 1, 1})}});
  auto truncated = packed;
  truncated.pop_back();
  EXPECT_FALSE(UnpackPrimitives(truncated).has_value());
  auto wrongSize = packed;
  // Byte 6 is the low byte of the first record's size field: 2 bytes of count, then 4 bytes into
  // the header. A line must have exactly 16.
  wrongSize[6] = 12;  // a line claiming 12 bytes
  EXPECT_FALSE(UnpackPrimitives(wrongSize).has_value());
  auto tooMany = packed;
  // The count now promises two records while the data holds only one.
  tooMany[0] = 2;
  EXPECT_FALSE(UnpackPrimitives(tooMany).has_value());
  // A single byte cannot even hold the 2-byte count.
  EXPECT_FALSE(UnpackPrimitives(std::vector<std::uint8_t>{1}).has_value());
}

TEST(PackedPrimitives, NamesAndFill) {
  EXPECT_EQ(PrimitiveDisplayName(kPrimPolyClosed, ""), "POLY CLOSED");
  EXPECT_EQ(PrimitiveDisplayName(kPrimAnalogLed, ""), "ANIMATED ANALOG LED");
  EXPECT_EQ(PrimitiveDisplayName(kPrimIncludedShape, ""), "Shape not Found");
  EXPECT_EQ(PrimitiveDisplayName(kPrimIncludedShape, "NPN"), "NPN");
  EXPECT_TRUE(IsAlwaysFilledPrimitive(kPrimMeter));
  EXPECT_FALSE(IsAlwaysFilledPrimitive(kPrimPolyOpen));
  EXPECT_TRUE(IsTwoPointPrimitive(kPrimDiamond));
  // An arc stores a start and an end point after its rectangle, so it is not treated as a
  // two-point primitive.
  EXPECT_FALSE(IsTwoPointPrimitive(kPrimArc));
}

// ---- Edit lists ----

std::vector<GridPoint> PolygonPoints(const ShapeEditPrimitive& node) {
  std::vector<GridPoint> points;
  // Points start at offset 20, after the count and the bounding box, and take 8 bytes each, x
  // before y.
  for (int i = 0; i < ReadInt16(node.payload, 0); ++i)
    points.push_back({ReadInt32(node.payload, 20 + 8 * i), ReadInt32(node.payload, 24 + 8 * i)});
  return points;
}

// Both routes use the same pivot, (7, -2); with different pivots the composed code alone would not
// describe the result. The node pointers are used after further adds, so the list must not move
// its nodes as it grows.
TEST(ShapeEdit, TransformingTwiceEqualsTheComposedTransform) {
  const PrimitivePayload poly = MakePolygonPayload({{0, 0}, {16, 0}, {16, 8}, {4, 24}});
  for (int a = 1; a < 8; ++a)
    for (int c = 1; c < 8; ++c) {
      ShapeEditList list;
      ShapeEditPrimitive* inTurn = AddEditPrimitive(list, poly, 5, 3, kPrimPolyClosed, 0, 0);
      ShapeEditPrimitive* once = AddEditPrimitive(list, poly, 5, 3, kPrimPolyClosed, 0, 0);
      ShapeEditPrimitive* line = AddEditPrimitive(list, MakeRectPayload({1, 2, 9, 4}), 0, 0, kPrimLine, 0, 0);
      ShapeEditPrimitive* line2 = AddEditPrimitive(list, MakeRectPayload({1, 2, 9, 4}), 0, 0, kPrimLine, 0, 0);
      TransformPrimitive(*inTurn, c, 7, -2);
      TransformPrimitive(*inTurn, a, 7, -2);
      TransformPrimitive(*once, ComposeOrientation(a, c), 7, -2);
      EXPECT_EQ(PolygonPoints(*inTurn), PolygonPoints(*once)) << a << "," << c;
      EXPECT_EQ(inTurn->bounds, once->bounds);
      TransformPrimitive(*line, c, 7, -2);
      TransformPrimitive(*line, a, 7, -2);
      TransformPrimitive(*line2, ComposeOrientation(a, c), 7, -2);
      EXPECT_EQ(line->bounds, line2->bounds);
    }
}

TEST(ShapeEdit, LinesKeepTheirDirection) {
  ShapeEditList list;
  ShapeEditPrimitive* line = AddEditPrimitive(list, MakeRectPayload({0, 0, 10, 4}), 0, 0, kPrimLine, 0, 0);
  TransformPrimitive(*line, 2, 0, 0);
  EXPECT_EQ(line->bounds, (GridRect{0, 0, -10, -4}));  // start stays the start
}

// Is the screen angle of p inside the counter-clockwise sweep from s to e about c?
bool SweepContains(GridPoint c, GridPoint s, GridPoint e, GridPoint p) {
  // Screen y grows downwards, so it is negated to make angles increase counter-clockwise as seen
  // on the screen.
  auto angle = [&](GridPoint q) { return std::atan2(-(q.y - c.y), q.x - c.x); };
  // The difference of two atan2 results lies between -2 pi and 2 pi. Adding 4 pi makes it positive
  // before fmod, which would otherwise keep a negative sign, and the result falls in the range
  // from 0 up to 2 pi.
  auto norm = [](double a) { return std::fmod(a + 4 * std::numbers::pi, 2 * std::numbers::pi); };
  return norm(angle(p) - angle(s)) <= norm(angle(e) - angle(s));
}

// A mirror reverses the direction of the sweep, so start and end must trade places for codes 4 to
// 7. Under code 4 the ends land at east and south and the middle at 315 degrees; without the trade
// the sweep would run from 0 to 270 degrees and miss it.
TEST(ShapeEdit, ArcsKeepTheirSweepUnderEveryTransform) {
  // A quarter arc from east to north on the screen; its middle lies to the north-east.
  const GridRect ellipse{-100, -100, 100, 100};
  const GridPoint start{100, 0}, end{0, -100}, middle{71, -71};
  ASSERT_TRUE(SweepContains({0, 0}, start, end, middle));
  for (int code = 1; code < 8; ++code) {
    ShapeEditList list;
    ShapeEditPrimitive* arc =
        AddEditPrimitive(list, MakeArcPayload(ellipse, start, end), 0, 0, kPrimArc, 0, 0);
    ASSERT_NE(arc, nullptr);
    TransformPrimitive(*arc, code, 0, 0);
    // In an arc payload the ellipse's rectangle fills the first 16 bytes, followed by the start
    // point at 16 and the end point at 24.
    const GridPoint s{ReadInt32(arc->payload, 16), ReadInt32(arc->payload, 20)};
    const GridPoint e{ReadInt32(arc->payload, 24), ReadInt32(arc->payload, 28)};
    EXPECT_TRUE(SweepContains({0, 0}, s, e, OrientPinOffset(code, middle.x, middle.y))) << code;
    // The ellipse is centred on the pivot, so no code may change its box. Unlike a line's bounds,
    // it has to come back with its edges in sorted order.
    EXPECT_EQ(arc->bounds, ellipse);
  }
}

// The marks of a block split by side: first holds the left or top half, second the right or bottom
// half.
struct MarkSide {
  std::vector<GridPoint> first, second;
};

MarkSide BlockSides(const ShapeEditPrimitive& block) {
  MarkSide sides;
  const int n = ReadInt16(block.payload, 0);
  for (int i = 0; i < n; ++i) {
    // Marks start at offset 20 and take 12 bytes each: a 16-bit kind at 0, x at 4 and y at 8. The
    // payload has no side field; a mark's side follows only from whether its index is in the first
    // or second half.
    const GridPoint m{ReadInt32(block.payload, 24 + 12 * i), ReadInt32(block.payload, 28 + 12 * i)};
    (i < n / 2 ? sides.first : sides.second).push_back(m);
  }
  return sides;
}

TEST(ShapeEdit, BlockMarksStayLeftOrTopFirstInOrder) {
  const auto payload = CreateBlockPayload({0, 0, 32, 64}, nullptr, 16, -1);
  ASSERT_TRUE(payload.has_value());
  for (int code = 1; code < 8; ++code) {
    ShapeEditList list;
    ShapeEditPrimitive* block = AddEditPrimitive(list, *payload, 0, 0, kPrimBlock, 0, 0);
    ASSERT_NE(block, nullptr);
    TransformPrimitive(*block, code, 16, 32);
    const MarkSide sides = BlockSides(*block);
    ASSERT_EQ(sides.first.size(), 4u);
    // Two neighbouring marks of one side share x when the sides are left and right, and share y
    // when they are top and bottom.
    const bool leftRight = sides.first[0].x == sides.first[1].x;
    for (std::size_t i = 0; i < 4; ++i) {
      if (leftRight) {
        EXPECT_LT(sides.first[i].x, sides.second[i].x) << code;
        if (i) {
          EXPECT_GT(sides.first[i].y, sides.first[i - 1].y) << code;
        }
      } else {
        EXPECT_LT(sides.first[i].y, sides.second[i].y) << code;
        if (i) {
          EXPECT_GT(sides.first[i].x, sides.first[i - 1].x) << code;
        }
      }
    }
    // An odd number of quarter turns moves left and right marks to top and bottom; half turns and
    // mirrors alone keep them at the sides.
    EXPECT_EQ(leftRight, (code & 1) == 0) << code;
  }
}

TEST(ShapeEdit, FlippingALeftRightBlockReversesEachSide) {
  std::vector<std::int16_t> kinds{1, 2, 3, 4, 0, 2};
  std::vector<GridPoint> marks{{-16, 8}, {-16, 24}, {-16, 40}, {48, 8}, {48, 24}, {48, 40}};
  ShapeEditList list;
  ShapeEditPrimitive* block =
      AddEditPrimitive(list, MakeBlockPayload({0, 0, 32, 48}, kinds, marks), 0, 0, kPrimBlock, 0, 0);
  // Mirroring y about 24 swaps heights 8 and 40 and leaves x alone. Each side is then put back in
  // top-to-bottom order, so kinds 1, 2, 3 become 3, 2, 1 and kinds 4, 0, 2 become 2, 0, 4.
  TransformPrimitive(*block, 4, 16, 24);
  const std::int16_t expected[] = {3, 2, 1, 2, 0, 4};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ReadInt16(block->payload, 20 + 12 * i), expected[i]) << i;
  EXPECT_EQ(ReadInt32(block->payload, 24), -16);  // the left side is still first
}

TEST(ShapeEdit, BlockPayloadLayoutAndTemplateKinds) {
  const auto tall = CreateBlockPayload({0, 0, 32, 64}, nullptr, 16, -1);
  ASSERT_TRUE(tall);
  EXPECT_EQ(ReadInt16(*tall, 0), 8);
  EXPECT_EQ(ReadInt32(*tall, 24), -16);  // 12 outside, on the grid of 8
  // Index 4 is the first mark of the right side: 32 + 12 = 44, which moves outwards to 48 on the
  // grid.
  EXPECT_EQ(ReadInt32(*tall, 24 + 12 * 4), 48);
  EXPECT_EQ(ReadInt16(*tall, 20), kMarkLine);
  const auto wide = CreateBlockPayload({0, 0, 64, 32}, &*tall, 16, 2);
  ASSERT_TRUE(wide);
  EXPECT_EQ(ReadInt16(*wide, 0), 4);
  EXPECT_EQ(ReadInt32(*wide, 28), -16);  // marks above and below
  EXPECT_FALSE(CreateBlockPayload({0, 0, 4, 8}, nullptr, 16, -1).has_value());
  ShapeEditList list;
  ShapeEditPrimitive* node = AddEditPrimitive(list, *tall, 0, 0, kPrimBlock, 0, 0);
  // The node's bounds take in the marks, so they reach from -16 to 48 although the box itself
  // spans 0 to 32.
  EXPECT_EQ(node->bounds, (GridRect{-16, 0, 48, 64}));
}

TEST(ShapeEdit, HitTests) {
  ShapeEditList list;
  AddEditPrimitive(list, MakeRectPayload({0, 0, 40, 40}), 0, 0, kPrimLine, 0, 0);
  // A point 2 units off the line is a hit and one 3 units off is not. The point (41, 41) lies on
  // the line's extension but past its end, so it misses.
  struct Case {
    GridPoint p;
    bool hit;
  } cases[] = {{{20, 22}, true}, {{20, 23}, false}, {{22, 20}, true}, {{23, 20}, false},
               {{41, 41}, false}};
  for (const Case& c : cases) EXPECT_EQ(HitTestPrimitives(list, c.p, nullptr) != nullptr, c.hit) << c.p.x << "," << c.p.y;
  ShapeEditList vertical;
  // A vertical line has no finite slope, so it gets its own check with the same reach of 2 units.
  AddEditPrimitive(vertical, MakeRectPayload({10, 0, 10, 40}), 0, 0, kPrimLine, 0, 0);
  EXPECT_NE(HitTestPrimitives(vertical, {12, 20}, nullptr), nullptr);
  EXPECT_EQ(HitTestPrimitives(vertical, {13, 20}, nullptr), nullptr);
  // A selected line reports its end handles.
  list.front().flags |= kPrimSelected;
  int handle = 0;
  EXPECT_NE(HitTestPrimitives(list, {41, 40}, &handle), nullptr);
  EXPECT_EQ(handle, 0x80);
  ShapeEditList shapes;
  ShapeEditPrimitive* rect = AddEditPrimitive(shapes, MakeRectPayload({0, 0, 16, 16}), 0, 0, kPrimRectangle, 0, 0);
  EXPECT_EQ(HitTestPrimitives(shapes, {8, 8}, &handle), rect);
  // The handle still holds 0x80 from the call before, so a hit on the body must actively reset it
  // to 0.
  EXPECT_EQ(handle, 0);
  rect->flags |= kPrimSelected;
  // Selection widens the reach: (17, 8) is one unit outside the right edge and now hits a handle,
  // while (19, 8) is too far away.
  EXPECT_EQ(HitTestPrimitives(shapes, {17, 8}, &handle), rect);
  EXPECT_EQ(handle, 0x10);
  EXPECT_EQ(HitTestPrimitives(shapes, {19, 8}, &handle), nullptr);
}

TEST(ShapeEdit, BoundsOfAllAndOfTheSelected) {
  ShapeEditList list;
  GridRect r;
  EXPECT_EQ(GetPrimitiveListBounds(list, &r, 1), 0);
  // With nothing to measure, the count is 0 and the rectangle is still filled in, with 1000 on all
  // four sides.
  EXPECT_EQ(r, (GridRect{1000, 1000, 1000, 1000}));
  AddEditPrimitive(list, MakeRectPayload({0, 10, 20, 10}), 0, 0, kPrimLine, 0, 0);
  AddEditPrimitive(list, MakeRectPayload({30, 30, 40, 50}), 0, 0, kPrimRectangle, 0, 0);
  // A flag mask of 0 accepts every primitive. The flat line at y = 10 is given some thickness,
  // which puts the top at 8.
  EXPECT_EQ(GetPrimitiveListBounds(list, &r, 0), 2);
  EXPECT_EQ(r, (GridRect{0, 8, 40, 50}));
  list.front().flags |= kPrimSelected;
  EXPECT_EQ(GetPrimitiveListBounds(list, &r, kPrimSelected), 1);
  // The selected line needs room for its handles: the left edge goes from 0 to -3 and the top from
  // 8 to 5.
  EXPECT_EQ(r, (GridRect{-3, 5, 24, 16}));
}

TEST(ShapeEdit, CopyWithinOneListLeavesOnlyTheCopiesSelected) {
  ShapeEditList list;
  AddEditPrimitive(list, MakeRectPayload({0, 0, 8, 8}), 0, 0, kPrimRectangle, kPrimSelected, 0);
  AddEditPrimitive(list, MakePolygonPayload({{0, 0}, {8, 0}, {8, 8}}), 0, 0, kPrimPolyOpen, kPrimSelected, 0);
  AddEditPrimitive(list, MakeRectPayload({50, 50, 60, 60}), 0, 0, kPrimEllipse, 0, 0);
  // Source and target are the same list here, so the copy must not go on to copy the nodes it has
  // just appended. Two of the three are selected, giving five.
  CopySelectedPrimitives(list, list, 16, 0, 0);
  ASSERT_EQ(list.size(), 5u);
  auto it = list.begin();
  EXPECT_FALSE(it->IsSelected());
  EXPECT_FALSE((++it)->IsSelected());
  EXPECT_FALSE((++it)->IsSelected());
  EXPECT_TRUE((++it)->IsSelected());
  EXPECT_EQ(it->bounds, (GridRect{16, 0, 24, 8}));
  EXPECT_TRUE((++it)->IsSelected());
  EXPECT_EQ(PolygonPoints(*it)[2], (GridPoint{24, 8}));
  ShapeEditList target;
  // Only the two copies are selected at this point, so cutting them takes the source back from
  // five nodes to three.
  CopySelectedPrimitives(list, target, 0, 0, kCopyClearTarget | kCopyCut);
  EXPECT_EQ(target.size(), 2u);
  EXPECT_EQ(list.size(), 3u);
}

TEST(ShapeEdit, ResizeAndOffset) {
  ShapeEditList list;
  ShapeEditPrimitive* poly =
      AddEditPrimitive(list, MakePolygonPayload({{0, 0}, {10, 0}, {10, 20}}), 0, 0, kPrimPolyClosed, 0, 0);
  // Points scale with the box from 10 by 20 to 20 by 10: x doubles and y halves, so (10, 20)
  // becomes (20, 10).
  EXPECT_TRUE(SetPrimitiveRect(*poly, {0, 0, 20, 10}));
  EXPECT_EQ(PolygonPoints(*poly), (std::vector<GridPoint>{{0, 0}, {20, 0}, {20, 10}}));
  // A box without width is refused, and the offset check below shows that the points were left as
  // they were.
  EXPECT_FALSE(SetPrimitiveRect(*poly, {0, 0, 0, 10}));
  OffsetShapePrimitive(*poly, 3, 4);
  EXPECT_EQ(PolygonPoints(*poly)[1], (GridPoint{23, 4}));
  EXPECT_EQ(poly->bounds, (GridRect{3, 4, 23, 14}));
  // Ten bytes are too few for the 20 that come before a polygon's first point, so no node is made.
  EXPECT_EQ(AddEditPrimitive(list, PrimitivePayload(10, 0), 0, 0, kPrimPolyOpen, 0, 0), nullptr);
  EXPECT_EQ(AddEditPrimitive(list, MakeRectPayload({0, 0, 1, 1}), 0, 0, -6, 0, 0), nullptr);
}

// Included shapes are found by name in the loaded shape libraries; the tests load one.
class LoadedShapes {
 public:
  explicit LoadedShapes(ShapeRecord shape) {
    ShapeLibraryFile library;
    library.shapes.push_back(std::move(shape));
    ShapeLibraries().g_shapeLibraries.push_back(std::move(library));
  }
  ~LoadedShapes() { ShapeLibraries().g_shapeLibraries.pop_back(); }
};

TEST(ShapeEdit, IncludedShapesExpandTurnAndCopyInPlace) {
  LoadedShapes loaded(ShapeRecord{"RES", PackPrimitives({{kPrimLine, 0, MakeRectPayload({0, 0, 32, 0})},
                                                         {kPrimRectangle, 0, MakeRectPayload({8, -4, 24, 4})}}),
                                  GridRect{0, -4, 32, 4}, false, {}});
  ShapeEditList list;
  EXPECT_EQ(AddEditPrimitive(list, MakeIncludePayload(0, 0, 0, "NONE"), 0, 0, kPrimIncludedShape, 0, 0), nullptr);
  ShapeEditPrimitive* inc =
      AddEditPrimitive(list, MakeIncludePayload(100, 100, 1, "RES"), 0, 0, kPrimIncludedShape, 0, 0);
  ASSERT_NE(inc, nullptr);
  EXPECT_EQ(inc->included->primitives.size(), 2u);
  EXPECT_EQ(inc->bounds.Width(), 8);  // turned a quarter about its centre
  EXPECT_EQ(inc->bounds.Height(), 32);
  // Lines keep their direction when turned, so top may be greater than bottom; the rectangle is
  // sorted before it is compared with the bounds.
  const GridRect line = NormalizeRect(inc->included->primitives.front().bounds);
  EXPECT_EQ(line.Width(), 0);
  EXPECT_GE(line.top, inc->bounds.top);
  EXPECT_LE(line.bottom, inc->bounds.bottom);
  // Three quarter turns after the first one compose to code 0. The pivot (116, 104) is the centre
  // of a 32 by 8 box whose top left corner is at (100, 100).
  TransformPrimitive(*inc, 3, 116, 104);
  EXPECT_EQ(inc->included->orientation, 0);
  // Copying rebuilds the same placement from the include record.
  inc->flags |= kPrimSelected;
  TransformPrimitive(*inc, 1, 116, 104);
  ShapeEditList copy;
  CopySelectedPrimitives(list, copy, 0, 0, 0);
  ASSERT_EQ(copy.size(), 1u);
  EXPECT_EQ(copy.front().bounds, inc->bounds);
  EXPECT_EQ(copy.front().included->primitives.front().bounds, inc->included->primitives.front().bounds);
}

// Expanding this shape meets its own name again, so the expansion has to end by itself. The outer
// node must still be created, and freeing the list must cope with whatever was nested in it.
TEST(ShapeEdit, AShapeIncludingItselfStops) {
  LoadedShapes loaded(ShapeRecord{"LOOP", PackPrimitives({{kPrimIncludedShape, 0, MakeIncludePayload(0, 0, 0, "LOOP")},
                                                          {kPrimLine, 0, MakeRectPayload({0, 0, 8, 0})}}),
                                  GridRect{0, 0, 8, 0}, false, {}});
  ShapeEditList list;
  EXPECT_NE(AddEditPrimitive(list, MakeIncludePayload(0, 0, 0, "LOOP"), 0, 0, kPrimIncludedShape, 0, 0), nullptr);
  FreeEditPrimitiveList(list);
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace qv
