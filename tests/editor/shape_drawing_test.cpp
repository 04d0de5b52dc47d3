// Drawing shapes: each primitive turned by the orientation and moved to the part, texts
// turned with their part, included shapes at their offsets, blocks with their pin marks,
// and the walk over packed primitives when the data are cut short.
#include <gtest/gtest.h>

#include "circuit/shape_library.h"
#include "editor/shape_drawing.h"
#include "tests/editor/editor_fixture.h"

namespace qv {
namespace {

using test::DrawCall;
using test::RecordingCanvas;

// Checks drawing by comparing the calls left on a recording canvas with coordinates worked out by
// hand. The helper here wraps packed primitives in a temporary shape, prepares a painter on a
// fresh canvas, draws the shape tree at a given orientation and position, and returns the recorded
// calls in drawing order, so tests can index them. Tests that need other painter settings, a
// placed part or a single character set up the painter themselves, calling InitShapePainter before
// they change or use it. The packed-data test needs no canvas and only counts visits.
std::vector<DrawCall> Draw(const std::vector<PackedPrimitive>& primitives, int orientation, int x, int y,
                           unsigned flags = kShapeDraw) {
  const auto shape = test::MakeShape("T", primitives, {0, 0, 40, 20});
  RecordingCanvas canvas;
  ShapePainter painter;
  InitShapePainter(painter, canvas, kShapeFullColor);
  DrawShapeTree(painter, *shape, orientation, x, y, flags);
  return canvas.calls;
}

TEST(ShapeDrawing, TwoPointPrimitivesTurnWithThePart) {
  struct Case {
    int orientation;
    GridRect rect;   // the rectangle (0,0)-(40,20) drawn at (100,200)
    GridPoint a, b;  // the line (0,0)-(40,0)
  };
  // Orientations 0 to 3 are quarter turns about the part's origin, and 4 and 6 are mirrored.
  // Orientation 1 takes (x, y) to (-y, x): the corner (40, 20) becomes (-20, 40), so at (100, 200)
  // the rectangle spans (80, 200) to (100, 240).
  const Case cases[] = {
      {0, {100, 200, 140, 220}, {100, 200}, {140, 200}}, {1, {80, 200, 100, 240}, {100, 200}, {100, 240}},
      {2, {60, 180, 100, 200}, {100, 200}, {60, 200}},   {3, {100, 160, 120, 200}, {100, 200}, {100, 160}},
      {4, {100, 180, 140, 200}, {100, 200}, {140, 200}}, {6, {60, 200, 100, 220}, {100, 200}, {60, 200}},
  };
  for (const Case& c : cases) {
    const auto calls = Draw({test::Prim(kPrimRectangle, MakeRectPayload({0, 0, 40, 20})),
                             test::Prim(kPrimLine, MakeRectPayload({0, 0, 40, 0}))},
                            c.orientation, 100, 200);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].what, "rect");
    // The expected rectangles have left below right and top below bottom, so a turn that swaps
    // corners must still give an ordered rectangle. The line keeps its direction instead: its
    // start stays first even when its end lies to the left or above.
    EXPECT_EQ(calls[0].rect, c.rect) << "orientation " << c.orientation;
    EXPECT_EQ(calls[1].points, (std::vector<GridPoint>{c.a, c.b})) << "orientation " << c.orientation;
  }
}

// A closed polygon becomes a polygon call only when filled; otherwise it is a polyline that has to
// close itself, so three corners give four points. An ellipse is the same call either way and
// differs only in whether its brush has a colour.
TEST(ShapeDrawing, FillsFollowTheSolidFlag) {
  const auto calls = Draw({test::Prim(kPrimPolyClosed, MakePolygonPayload({{0, 0}, {10, 0}, {5, 8}}), kPrimFilled),
                           test::Prim(kPrimPolyClosed, MakePolygonPayload({{0, 0}, {10, 0}, {5, 8}})),
                           test::Prim(kPrimPolyOpen, MakePolygonPayload({{0, 0}, {10, 0}, {5, 8}}), kPrimFilled),
                           test::Prim(kPrimEllipse, MakeRectPayload({0, 0, 8, 8}), kPrimFilled),
                           test::Prim(kPrimEllipse, MakeRectPayload({0, 0, 8, 8}))},
                          0, 0, 0);
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].what, "polygon");
  EXPECT_FALSE(calls[0].brush.color.None());
  EXPECT_EQ(calls[1].what, "polyline");
  EXPECT_EQ(calls[1].points.size(), 4u) << "closed: the first point repeated";
  EXPECT_EQ(calls[2].what, "polyline");
  EXPECT_EQ(calls[2].points.size(), 3u) << "an open polygon is never filled";
  EXPECT_FALSE(calls[3].brush.color.None());
  EXPECT_TRUE(calls[4].brush.color.None());
}

// Lays out a text primitive by hand: the rectangle at offset 0, the value 10 at offset 16, and the
// characters after the header. The buffer starts zeroed and is one byte longer than header and
// text, which leaves the text zero-terminated.
PrimitivePayload TextPayload(const GridRect& r, const std::string& text) {
  PrimitivePayload p(kTextHeaderSize + text.size() + 1, 0);
  WriteRect(p, 0, r);
  WriteInt16(p, 16, 10);
  for (std::size_t i = 0; i < text.size(); ++i) p[kTextHeaderSize + i] = static_cast<std::uint8_t>(text[i]);
  return p;
}

TEST(ShapeDrawing, TextsTurnWithThePartAndStayInItsRectangle) {
  struct Case {
    int orientation;
    GridPoint anchor;
    int rotation;
  };
  // The text rectangle (0,0)-(30,10) of a part at (100,100).
  const Case cases[] = {{0, {100, 100}, 0},   {1, {100, 100}, 0x20}, {2, {100, 100}, 0x40},
                        {3, {100, 100}, 0x10}, {4, {100, 90}, 0},     {5, {90, 100}, 0x10},
                        {6, {100, 110}, 0x40}, {7, {110, 100}, 0x20}};
  // Mirrored orientations reuse the same four rotation values, so letters are never reversed; the
  // anchor shifts by the text height of 10 instead. Orientation 4 mirrors the rectangle to (100,
  // 90)-(130, 100), and the unrotated text therefore starts at (100, 90).
  for (const Case& c : cases) {
    const auto calls = Draw({test::Prim(kPrimText, TextPayload({0, 0, 30, 10}, "Q1"))}, c.orientation, 100, 100);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Q1");
    EXPECT_EQ(calls[0].points[0], c.anchor) << "orientation " << c.orientation;
    EXPECT_EQ(calls[0].rotation, c.rotation) << "orientation " << c.orientation;
  }
}

TEST(ShapeDrawing, IncludedShapesDrawAtTheirOffset) {
  // A root reference at (50, 60) to a shape whose rectangle is (0,0)-(20,20), in a shape
  // drawn at (100, 100): the included shape is drawn at (150, 160).
  ShapeLibraryFile& library = ShapeLibraries().g_shapeLibraries.emplace_back();
  // The include payload holds only the name "Inner Box", so the shape has to be in the global
  // libraries, under exactly that name, before the outer shape is drawn.
  ShapeRecord& inner = library.shapes.emplace_back();
  inner.name = "Inner Box";
  inner.primitives = PackPrimitives({test::Prim(kPrimRectangle, MakeRectPayload({0, 0, 20, 20}))});
  inner.bounds = {0, 0, 20, 20};
  const auto calls = Draw({test::Prim(kPrimIncludedShape, MakeIncludePayload(50, 60, 0, "Inner Box"))}, 0, 100, 100);
  // Taken out before the assertion, because a failing ASSERT returns at once and would leave the
  // library behind for later tests. The references to the library and its shape are dead from here
  // on; the recorded calls are the test's own copy.
  ShapeLibraries().g_shapeLibraries.pop_back();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].rect, (GridRect{150, 160, 170, 180}));
}

TEST(ShapeDrawing, BlockPinMarks) {
  // A tall block with one mark on each side: a bubble on the left (kind 2), a clock
  // wedge on the right (kind 1); bubbles stop the pin line 8 before the edge.
  const auto calls = Draw({test::Prim(kPrimBlock, MakeBlockPayload({16, 0, 48, 64}, {kMarkInv, kMarkClock},
                                                                   {{0, 16}, {64, 16}}))},
                          0, 0, 0);
  // Only the first five calls are fixed, in this order: body, left pin line, bubble, right pin
  // line, wedge. The left line ends at 8 because the bubble fills 8 to 16, where the body begins;
  // the right line runs the whole way from 64 to the edge at 48.
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(calls[0].rect, (GridRect{16, 0, 48, 64}));
  EXPECT_EQ(calls[1].points, (std::vector<GridPoint>{{0, 16}, {8, 16}}));
  EXPECT_EQ(calls[2].what, "ellipse");
  EXPECT_EQ(calls[2].rect, (GridRect{8, 12, 16, 20}));
  EXPECT_EQ(calls[3].points, (std::vector<GridPoint>{{64, 16}, {48, 16}}));
  EXPECT_EQ(calls[4].what, "polyline");
  EXPECT_EQ(calls[4].points[1], (GridPoint{40, 16})) << "the wedge's tip 8 inside the edge";
}

// All three flags are passed both times, so the highlighted field alone decides. Highlighting adds
// eight rectangles to the one of the shape itself, which makes nine.
TEST(ShapeDrawing, HandlesOnlyOnHighlightedShapes) {
  const auto shape = test::MakeShape("H", {test::Prim(kPrimRectangle, MakeRectPayload({0, 0, 40, 20}))}, {0, 0, 40, 20});
  for (bool highlighted : {false, true}) {
    RecordingCanvas canvas;
    ShapePainter painter;
    InitShapePainter(painter, canvas, kShapeFullColor);
    painter.highlighted = highlighted;
    DrawShapeTree(painter, *shape, 0, 0, 0, kShapeDraw | kShapeHandles | kShapePlacedPart);
    EXPECT_EQ(canvas.CountOf("rect"), highlighted ? 9 : 1);
  }
}

TEST(ShapeDrawing, CutDataStopTheWalk) {
  std::vector<std::uint8_t> data = PackPrimitives({test::Prim(kPrimLine, MakeRectPayload({0, 0, 8, 0})),
                                                   test::Prim(kPrimLine, MakeRectPayload({0, 0, 0, 8}))});
  int seen = 0;
  EXPECT_TRUE(ForEachPackedPrimitive(data, [&](int, std::uint16_t, std::span<const std::uint8_t>) { ++seen; }));
  EXPECT_EQ(seen, 2);
  // Cutting three bytes leaves the first line whole and the second one's payload short. The walk
  // reports failure, but only after the first has been visited, so a caller must expect to have
  // handled some primitives when it gets false.
  data.resize(data.size() - 3);
  seen = 0;
  EXPECT_FALSE(ForEachPackedPrimitive(data, [&](int, std::uint16_t, std::span<const std::uint8_t>) { ++seen; }));
  EXPECT_EQ(seen, 1);
  std::vector<std::uint8_t> huge = data;
  // Changes the first primitive, which was still whole in the shortened data. No visit at all
  // shows that the size is checked against the remaining bytes before the callback gets its span.
  huge[6] = 0xFF;
  huge[7] = 0x7F;  // a payload size beyond the data
  seen = 0;
  EXPECT_FALSE(ForEachPackedPrimitive(huge, [&](int, std::uint16_t, std::span<const std::uint8_t>) { ++seen; }));
  EXPECT_EQ(seen, 0);
}

TEST(ShapeDrawing, PartsWithoutShapesReportIt) {
  test::Drawing d;
  RecordingCanvas canvas;
  ShapePainter painter;
  InitShapePainter(painter, canvas, kShapeFullColor);
  // Both parts draw on the same canvas, so the counts below cover the two together: the return
  // value 0 goes with no drawing, and the one rectangle and two lines belong to the resistor.
  EXPECT_EQ(DrawComponentShape(painter, d.Part(*d.lib.ground, 1, 1)), 0);
  EXPECT_EQ(DrawComponentShape(painter, d.Part(*d.lib.resistor, 1, 1)), 1);
  EXPECT_EQ(canvas.CountOf("rect"), 1);
  EXPECT_EQ(canvas.CountOf("line"), 2);
}

TEST(ShapeDrawing, SevenSegmentCharacters) {
  struct Case {
    char c;
    int segments;
  };
  // Each lit segment is one polygon, so the count tells how many are on: all seven for 8, only one
  // for the minus sign. A character with no segment pattern, such as x, draws none and is not
  // replaced by another sign.
  for (const Case& c : {Case{'8', 7}, Case{'1', 2}, Case{'-', 1}, Case{'E', 5}, Case{'x', 0}, Case{'7', 3}}) {
    RecordingCanvas canvas;
    ShapePainter painter;
    InitShapePainter(painter, canvas, kShapeFullColor);
    DrawSevenSegmentChar(painter, 0, 0, 32, 64, c.c);
    EXPECT_EQ(canvas.CountOf("polygon"), c.segments) << c.c;
  }
}

}  // namespace
}  // namespace qv
