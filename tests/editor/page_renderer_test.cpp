// Drawing a schematic page: what is drawn in which order and colour, the grid's dots,
// culling by the visible rectangle, class colours kept off the background, node dots,
// missing shapes, graphic objects and the printed-page borders with their title blocks.
#include <gtest/gtest.h>

#include "circuit/electrical_types.h"
#include "editor/editor_settings.h"
#include "editor/graphic_objects.h"
#include "editor/page_renderer.h"
#include "editor/view_coordinates.h"
#include "tests/editor/editor_fixture.h"

namespace qv {
namespace {

using test::Drawing;
using test::RecordingCanvas;

// Draws a page onto a recording canvas and lets the tests read back the calls in drawing order. A
// test fills a Drawing, sets styles and flags on its document, builds a Render over it, adjusts
// the context if needed, calls Draw and then searches the canvas. The context points at the
// document and at the canvas and cache beside it, so a Render stays where it was built and the
// Drawing must outlive it. Placements are in grid units of 8, recorded points in drawing units.
// Editor preferences and the service table are global, so tests that change them set them back.
struct Render {
  explicit Render(Drawing& d, double zoom = 1, GridRect visible = {0, 0, 2000, 2000}) : canvas(zoom) {
    context.document = &d.doc;
    context.canvas = &canvas;
    context.textCache = &cache;
    context.visible = visible;
    SetDrawMode(context, 3);
  }
  void Draw() { DrawCircuitPage(context); }
  RecordingCanvas canvas;
  AttributeTextCache cache;
  PageRenderContext context;
};

TEST(PageRendering, GridDotsOnlyUpToZoomTwo) {
  Drawing d;
  d.doc.gridKind = kGridStyleDots;
  struct Case {
    double zoom;
    bool grid;
  };
  // The limit itself still counts: 2.0 shows dots, while 8/3, just above it, doesn't.
  for (const Case& c : {Case{0.25, true}, Case{1, true}, Case{2.0, true}, Case{8.0 / 3, false}, Case{4, false}}) {
    Render r(d, c.zoom);
    r.Draw();
    EXPECT_EQ(r.canvas.grids.size(), c.grid ? 1u : 0u) << c.zoom;
  }
  d.doc.gridKind = kGridStyleNone;
  Render none(d);
  none.Draw();
  EXPECT_TRUE(none.canvas.grids.empty());
}

TEST(PageRendering, GridDotsColourAndBoldPoints) {
  Drawing d;
  d.doc.gridKind = kGridStyleBold5;
  d.doc.styles.backgroundColor = 15;  // white: black dots
  GridDots dots = ComputeGridDots(d.doc, {0, 0, 800, 400}, 1, 1);
  EXPECT_EQ(dots.color, CanvasColor::FromRgb(Rgb(0, 0, 0)));
  EXPECT_EQ(dots.step, 8);
  EXPECT_EQ(dots.boldEvery, 5);
  EXPECT_EQ(dots.boldSize, 2);
  // The range of dots is larger than the 800 by 400 view: it starts one step of 8 above it and
  // ends 40, five steps, past its right and lower edges.
  EXPECT_EQ(dots.first, (GridPoint{0, -8}));
  EXPECT_EQ(dots.last, (GridPoint{840, 440}));
  d.doc.styles.backgroundColor = 0;  // black: white dots
  EXPECT_EQ(ComputeGridDots(d.doc, {0, 0, 800, 400}, 1, 1).color, CanvasColor::FromRgb(Rgb(255, 255, 255)));
  // The same view with a third argument of 0.25 instead of 1 gives bold points of 3 instead of 2.
  EXPECT_EQ(ComputeGridDots(d.doc, {0, 0, 800, 400}, 0.25, 1).boldSize, 3);
  d.doc.gridKind = kGridStyleBoldUser;
  d.doc.gridUser = 0;
  EXPECT_EQ(ComputeGridDots(d.doc, {0, 0, 800, 400}, 1, 1).boldEvery, 0) << "user interval 0: no bold points";
}

TEST(PageRendering, WiresPartsAndTextsInTheirClassColours) {
  Drawing d;
  d.doc.styles.wireColor = 1;
  d.doc.styles.componentColor = 4;
  d.Wire(0, 0, 10, 0);
  CircuitElement& own = d.Wire(0, 5, 10, 5);
  // A wire's own colour wins over the class colour, so this one is expected in 9 while the wire
  // above falls back to wireColor.
  own.style.colour = 9;
  d.Part(*d.lib.resistor, 2, 10);
  Render r(d);
  r.Draw();
  std::vector<int> wireColors;
  // Grid row 5 lies at y = 5 x 8 = 40, so the filter picks the horizontal lines of the two wires
  // and leaves out the resistor at row 10, y = 80. The colours are collected in drawing order,
  // which makes the comparison below check the order too.
  for (const auto& c : r.canvas.calls)
    if (c.what == "line" && c.points[0].y == c.points[1].y && (c.points[0].y == 0 || c.points[0].y == 40))
      wireColors.push_back(c.pen.color.index);
  EXPECT_EQ(wireColors, (std::vector<int>{1, 9}));
  int partLines = 0;
  for (const auto& c : r.canvas.calls)
    if ((c.what == "rect" || c.what == "line") && c.pen.color.index == 4) ++partLines;
  EXPECT_EQ(partLines, 3) << "the resistor's body and two leads in the component colour";
}

TEST(PageRendering, OnlyWhatIsVisibleIsDrawn) {
  Drawing d;
  for (int i = 0; i < 50; ++i) d.Wire(10 * i, 0, 10 * i + 5, 0);
  // The right edge 400 is grid x = 400 / 8 = 50. The wire that starts exactly there only touches
  // the edge and is still drawn, so culling has to include the border: i = 0 to 5 gives six lines.
  Render r(d, 1, GridRect{0, -50, 400, 50});  // world x up to 50
  r.Draw();
  EXPECT_EQ(r.canvas.CountOf("line"), 6) << "wires starting at 0, 10 .. 50";
}

TEST(PageRendering, ColoursEqualToTheBackgroundAreComplemented) {
  Drawing d;
  d.doc.styles.backgroundColor = 15;
  d.doc.styles.wireColor = 15;
  d.Wire(0, 0, 4, 0);
  Render r(d);
  r.Draw();
  ASSERT_EQ(r.canvas.CountOf("line"), 1);
  EXPECT_EQ(r.canvas.calls.back().pen.color.index, 0);
  // Drawing writes to the document here: wire colour 15 on background 15 becomes 0 and stays 0. A
  // later drawing finds two different colours and has nothing left to change.
  EXPECT_EQ(d.doc.styles.wireColor, 0) << "the document keeps the changed index";
  std::uint8_t other = 3;
  // The colour is passed by reference and the result tells whether it was replaced; 3 differs from
  // 15, so it stays.
  EXPECT_FALSE(AvoidBackgroundColor(15, other));
}

TEST(PageRendering, SelectedWiresGetAHaloInBlockSelectMode) {
  Drawing d;
  CircuitElement& w = d.Wire(0, 0, 10, 0);
  w.style.weight = 3;
  w.style.flags |= kStyleSelected;
  // The preference is global, so the test sets it for both halves instead of relying on what an
  // earlier test left.
  EditorPrefs().blockSelect = true;
  Render r(d);
  r.Draw();
  ASSERT_EQ(r.canvas.CountOf("line"), 2);
  // The halo must come first, or it would cover the wire: call 0 has width 3 + 2 = 5, call 1 has
  // the wire's own 3 and lies on top.
  EXPECT_EQ(r.canvas.calls[0].pen.width, 5) << "the highlight pass draws the wire 2 wider";
  EXPECT_EQ(r.canvas.calls[0].pen.color.index, d.doc.styles.blockSelectColor);
  EXPECT_EQ(r.canvas.calls[1].pen.width, 3);
  EditorPrefs().blockSelect = false;
  Render plain(d);
  plain.Draw();
  ASSERT_EQ(plain.canvas.CountOf("line"), 1);
  // Without block select there is no second pass; the one line takes the selection colour itself.
  EXPECT_EQ(plain.canvas.calls[0].pen.color.index, d.doc.styles.selectColor);
  // Leaves the preference on for tests that run later in the same process.
  EditorPrefs().blockSelect = true;
}

TEST(PageRendering, AMissingShapeIsNamed) {
  Drawing d;
  d.Part(*d.lib.ground, 3, 3);  // its shape "Missing Shape" is in no library
  Render r(d);
  r.Draw();
  const test::DrawCall* text = r.canvas.FindText("Shape 'Missing Shape' not Found");
  ASSERT_NE(text, nullptr);
  // The message stands where the part was placed: grid (3, 3) x 8 = (24, 24).
  EXPECT_EQ(text->points[0], (GridPoint{24, 24}));
  EXPECT_EQ(r.canvas.CountOf("rect"), 1) << "framed";
}

TEST(PageRendering, AttributeTextsFollowTheirDisplayFlag) {
  Drawing d;
  CircuitElement& part = d.Part(*d.lib.resistor, 4, 4);
  AttributeRecord& name = *d.doc.circuit.NewAttribute(part);
  SetAttributeNodeKeyValue(&name, kAttrPart, "R1");
  // Only the value is shown, so the text is R1 without a name; the second attribute sets both
  // flags and reads VALUE=1K.
  name.displayFlags = kAttrShowValue;
  name.offsetX = 8;
  name.offsetY = -12;
  AttributeRecord& value = *d.doc.circuit.NewAttribute(part);
  SetAttributeNodeKeyValue(&value, kAttrValue, "1K");
  value.displayFlags = kAttrShowName | kAttrShowValue;
  value.offsetX = 8;
  value.offsetY = 12;
  Render r(d);
  r.Draw();
  ASSERT_NE(r.canvas.FindText("R1"), nullptr);
  // Attribute offsets are in drawing units, not grid units: the part at (4, 4) lies at (32, 32),
  // and adding (8, -12) gives (40, 20).
  EXPECT_EQ(r.canvas.FindText("R1")->points[0], (GridPoint{40, 20}));
  ASSERT_NE(r.canvas.FindText("VALUE=1K"), nullptr);
  // The view flag overrules the display flags of the single attributes, which are still set here.
  d.doc.circuit.viewFlags &= ~kShowAttributeText;
  Render hidden(d);
  hidden.Draw();
  EXPECT_EQ(hidden.canvas.CountOf("text"), 0);
}

TEST(PageRendering, ConnectionDotsByTheirKind) {
  Drawing d;
  // The values are grid x and y, node number, kind, page and a last one that is 1 where a node
  // label can stand. The checks below ask for a page and a highlighted node, with -1 for no
  // highlight.
  NodeJunctionEntry junction{2, 2, 1, kJunctionDot, 0, 0};
  NodeJunctionEntry plain{5, 5, 2, kJunctionPlain, 0, 0};
  NodeJunctionEntry labelled{8, 8, 3, kJunctionDot, 0, 1};
  EXPECT_TRUE(IsConnectionDotShown(d.doc, junction, 0, -1));
  EXPECT_FALSE(IsConnectionDotShown(d.doc, junction, 1, -1)) << "another page";
  EXPECT_FALSE(IsConnectionDotShown(d.doc, plain, 0, -1));
  // View flags stay set once added, so the order of these checks matters: plain points count as
  // shown from here on, and node numbers join in further down.
  d.doc.circuit.viewFlags |= kShowPinConnections;
  EXPECT_TRUE(IsConnectionDotShown(d.doc, plain, 0, -1));
  EXPECT_FALSE(IsConnectionDotShown(d.doc, junction, 0, 1)) << "the highlighted node";
  EXPECT_TRUE(IsConnectionDotShown(d.doc, labelled, 0, -1));
  d.doc.circuit.viewFlags |= kShowNodeNumbers;
  EXPECT_FALSE(IsConnectionDotShown(d.doc, labelled, 0, -1)) << "a node label sits there";
  d.doc.circuit.junctions = {junction, plain};
  Render r(d);
  r.Draw();
  // Both dots appear because pin connections are still switched on. The node numbers, also on by
  // now, hide neither, since both entries end in 0.
  EXPECT_EQ(r.canvas.CountOf("ellipse"), 2);
  for (const auto& c : r.canvas.calls)
    if (c.what == "ellipse" && c.rect.left == 14) {
      // Grid 2 is 16 in drawing units; the dot reaches 2 to the left and 3 to the right of it, so
      // it is 5 wide. The other dot begins at 38 and is passed over by the filter.
      EXPECT_EQ(c.rect, (GridRect{14, 14, 19, 19}));
    }
}

TEST(PageRendering, OtherPagesAndProtectedCircuitsDrawNothing) {
  Drawing d;
  d.Wire(0, 0, 5, 0, 0);
  Render other(d);
  // The wire lies on page 0. The page is read when Draw runs, so it can be changed after the
  // Render is built.
  other.context.page = 1;
  other.Draw();
  EXPECT_EQ(other.canvas.CountOf("line"), 0);
  // The new Render shows page 0 again, so only the protection can account for the missing line.
  d.doc.protectedCircuit = true;
  Render hidden(d);
  hidden.Draw();
  EXPECT_EQ(hidden.canvas.CountOf("line"), 0);
}

TEST(PageRendering, GraphicObjects) {
  Drawing d;
  CircuitElement& line = d.Graphic(kObjectLine, 0, 0, 10, 0);
  line.style.weight = 1;
  line.style.colour = 2;
  line.styleFlags = 0x0001;  // a filled arrow at the end
  CircuitElement& diamond = d.Graphic(kObjectDiamond, 20, 0, 30, 10);
  diamond.style.colour = 2;
  diamond.style.fillColour = kDefaultColour;
  Render r(d);
  r.Draw();
  ASSERT_EQ(r.canvas.CountOf("polygon"), 1) << "the arrow head";
  // An unfilled diamond is recorded as a polyline, so the single polygon counted above can only be
  // the arrow head.
  EXPECT_EQ(r.canvas.CountOf("polyline"), 1) << "a diamond without fill is an outline";
  // The arrow of a width-1 line has size 4: its base 8 back from the tip.
  for (const auto& c : r.canvas.calls)
    if (c.what == "polygon") {
      EXPECT_EQ(c.points, (std::vector<GridPoint>{{80, 0}, {72, 4}, {72, -4}}));
    }
  EXPECT_EQ(SchematicArrowSize(1), 4);
  EXPECT_EQ(SchematicArrowSize(2), 5);
}

TEST(PageRendering, ArcCentres) {
  // The centre is the corner of the rectangle beside the arc, and the sign of the height picks it:
  // with bottom -10 it is (right, top), with bottom 10 it is (left, bottom). Both lie 10 from (0,
  // 0) and from the opposite corner.
  EXPECT_EQ(ArcOfRect({0, 0, 10, -10}).centre, (GridPoint{10, 0}));
  EXPECT_EQ(ArcOfRect({0, 0, 10, 10}).centre, (GridPoint{0, 10}));
  EXPECT_EQ(ArcOfRect({0, 0, 10, 10}).radiusX, 10);
}

// Stands in for the service that expands title fields and prints its arguments into the text, so a
// test can read which numbers the renderer passed. Page counts from 0 and is printed plus one;
// sheet is printed as it comes, so -1 stays visible.
std::string ExpandPlain(const CCirDoc& d, int field, int page, int pages, int sheet, int sheets) {
  return d.titleBlockFields[field] + (field == 4 ? " " + std::to_string(sheet) + "/" + std::to_string(sheets) : "") +
         (field == 1 ? " p" + std::to_string(page + 1) + "/" + std::to_string(pages) : "");
}

TEST(PageRendering, BordersAndOneTitleBlock) {
  Drawing d;
  d.doc.titleBlockBorder = 1;
  d.doc.titleBlock = 1;
  d.doc.titleBlockOneTitle = 1;
  d.doc.titleBlockFields[0] = "RC";
  d.doc.titleBlockFields[4] = "Sheet";
  // 250 x 120 grid units are 2000 x 960 drawing units. On 800 x 600 pages that is 2.5 across and
  // 1.6 down, rounded up to 3 x 2 = 6 tiles.
  d.doc.circuit.pages[0].extent = {0, 0, 250, 120};  // three pages across, two down
  EditorServiceTable().expandTitleField = ExpandPlain;
  // The view takes in all 2400 x 1200 units of the tiles, so culling can't lower the count.
  Render r(d, 1, GridRect{0, 0, 3000, 2000});
  r.context.printedPageWidth = 800;
  r.context.printedPageHeight = 600;
  r.Draw();
  int tiles = 0;
  for (const auto& c : r.canvas.calls)
    if (c.what == "rect" && c.rect.right - c.rect.left == 800 && c.rect.bottom - c.rect.top == 600) ++tiles;
  EXPECT_EQ(tiles, 6);
  const test::DrawCall* title = r.canvas.FindText("RC");
  ASSERT_NE(title, nullptr);
  // The last column starts at 2 x 800 = 1600 and the lower row at 600.
  EXPECT_GT(title->points[0].x, 1600) << "only in the bottom-right tile";
  EXPECT_GT(title->points[0].y, 600);
  ASSERT_NE(r.canvas.FindText("Sheet -1/-1"), nullptr) << "one title: no sheet numbers";
  d.doc.titleBlockOneTitle = 0;
  Render every(d, 1, GridRect{0, 0, 3000, 2000});
  every.context.printedPageWidth = 800;
  every.context.printedPageHeight = 600;
  every.Draw();
  // Each block writes five texts, so six tiles give 30.
  EXPECT_EQ(every.canvas.CountOf("text") / 5, 6) << "a title block in every tile";
  EXPECT_NE(every.canvas.FindText("Sheet 6/6"), nullptr);
  // The table is global; without this reset later tests would draw their titles through the stub.
  EditorServiceTable().expandTitleField = nullptr;
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Every animated display draws its outline in the part's colour; a meter's own colour
// fills its housing.
TEST(PageRendering, DisplayPrimitivesOutlineInThePartColour) {
  struct Case {
    int code;
    const char* type;
  };
  for (const Case& k : {Case{kPrimMeter, "ANIMATED METER"}, Case{kPrimTrafficLight, "ANIMATED TRAFFIC LIGHT"},
                        Case{kPrimAnalogBar, "ANIMATED ANALOG BAR"}, Case{kPrimRelay, "ANIMATED RELAY"},
                        Case{kPrimMotor, "ANIMATED DC MOTOR"}, Case{kPrimSevenSegment, "SEVEN SEGMENT"}}) {
    Drawing d;
    d.doc.styles.componentColor = 4;
    // Wide enough for the meter's labels in the fixed-width measure of the test surface.
    auto shape = test::MakeShape("Display", {test::Prim(k.code, MakeRectPayload({8, -8, 208, 120}))}, {8, -8, 208, 120});
    auto def = test::Fixture::MakeComponent(FindElectricalTypeByName(k.type), "Display", shape.get(), {{0, 0}});
    // A misspelt type name would give a negative type; stopping here keeps that from showing up as
    // a drawing failure.
    ASSERT_GE(def->type, 0) << k.type;
    CircuitElement& part = d.Part(*def, 2, 2);
    // On a wire an own colour replaces the class colour. On a meter it goes to the housing's fill
    // only, and the lines must stay in colour 4.
    if (k.code == kPrimMeter) part.style.colour = 56;  // a new meter's own colour
    Render r(d);
    r.Draw();
    int outline = 0, other = 0;
    for (const auto& c : r.canvas.calls) {
      if (c.what == "text" || c.what == "grid") continue;
      // Lines and rectangles in other pens are counted for every display but checked only for the
      // meter.
      if (c.pen.color.index == 4) ++outline;
      else if (c.what == "rect" || c.what == "line") ++other;
    }
    EXPECT_GT(outline, 0) << k.type;
    if (k.code == kPrimMeter) {
      EXPECT_EQ(other, 0) << "the meter's lines keep the class colour";
      ASSERT_GE(r.canvas.CountOf("rect"), 2);
      std::vector<int> fills;
      for (const auto& c : r.canvas.calls)
        if (c.what == "rect") fills.push_back(c.brush.color.index);
      // Fills are listed in drawing order: the housing comes first and the display is painted over
      // it.
      EXPECT_EQ(fills[0], 56) << "the housing in the meter's own colour";
      EXPECT_EQ(fills[1], 15) << "a white display";
      for (const char* label : {"Analog", "Volts", "Digital", "Amps", "Autoscale", "0", "20"})
        EXPECT_NE(r.canvas.FindText(label), nullptr) << label;
    }
  }
}

}  // namespace
}  // namespace qv
