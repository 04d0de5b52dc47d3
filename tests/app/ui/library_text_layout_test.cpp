// Where the attribute texts (part name, value, model) of the shipped components land when
// they are placed: beside the body in every orientation, clear of the neighbours of a row
// of parts, and, on the screen, where the schematic draws nothing else.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QToolBar>
#include <algorithm>
#include <set>

#include "app/component_search.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/component_library_file.h"
#include "circuit/electrical_types.h"
#include "circuit/part_naming.h"
#include "circuit/selection_ops.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "circuit/shape_primitives.h"
#include "editor/element_geometry.h"
#include "editor/page_renderer.h"
#include "editor/part_placement.h"
#include "editor/part_renaming.h"
#include "editor/ui/qt_schematic_canvas.h"
#include "editor/ui/schematic_area.h"
#include "editor/ui/schematic_view.h"
#include "editor/ui/view_option_commands.h"
#include "editor/view_options.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/support/recording_ui.h"

namespace qv::test_ui {
namespace {

// The program's own measure of a text in a font, as the schematic draws it.
TextExtent ProgramMeasure(const FontSpec& font, std::string_view text) { return QtSchematicCanvas::Measure(font, text); }

void Remove(CCirDoc& doc, CircuitElement* part) {
  doc.circuit.elements.remove_if([part](const CircuitElement& e) { return &e == part; });
  RecountPartNames(doc.circuit);
}

bool Overlap(const GridRect& a, const GridRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string Show(const GridRect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// The shipped shape and component libraries read as the program reads them at start-up.
class LibraryTextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    const std::string shapes = QV_PROGRAM_DATA_DIR "/Standard.shp";
    ASSERT_EQ(AddShapeLibrary(shapes), 0);
    ASSERT_EQ(ReadShapeLibrary(ShapeLibraries().g_shapeLibraries[0], shapes, false), kMsgOk);
    ASSERT_EQ(ReadComponentLibrary(components, QV_PROGRAM_DATA_DIR "/Demo.cmp", false), kMsgOk);
  }
  void TearDown() override { ResetAllState(); }

  // The component placed at the grid point in the orientation, named as the editor names
  // it, with every shown attribute that has no value given `value`, and its texts laid out
  // in the program's font. Null for components whose parts show no texts.
  CircuitElement* Place(const ComponentDefinition& d, int rotation, GridPoint at, const std::string& value) {
    CircuitElement* part = AddPartAt(doc, &d, 0, at);
    if (!part) return nullptr;
    part->rotation = static_cast<std::int16_t>(rotation);
    if (!PlaceNewPart(doc, *part, nullptr, ProgramMeasure)) return nullptr;
    for (AttributeRecord& a : part->attributes)
      if ((a.displayFlags & (kAttrShowName | kAttrShowValue)) && a.value.empty()) a.value = value;
    LayoutAttributeTexts(*part, ProgramMeasure);
    return part;
  }
  static std::vector<GridRect> TextRects(const CircuitElement& part) {
    std::vector<GridRect> rects;
    for (const AttributeRecord& a : part.attributes)
      if (a.displayFlags & (kAttrShowName | kAttrShowValue)) {
        const GridRect r = MeasureAttributeText(part, a, ProgramMeasure);
        if (r.right > r.left) rects.push_back(r);
      }
    return rects;
  }
  // The rectangle the part's symbol covers on the page (fine units).
  static GridRect Body(const CircuitElement& part) {
    return NormalizeRect(TransformRect(part.rotation & 7, part.x1 * 8, part.y1 * 8, part.definition->shape->bounds));
  }
  static bool TwoTerminalAxial(const ComponentDefinition& d) {
    return d.PinCount() == 2 && d.pins[0].x == 0 && d.pins[0].y == 0 && d.pins[1].x == 4 && d.pins[1].y == 0;
  }

  test::TempHome home;
  test::RecordingUi ui;
  ComponentLibraryFile components;
  CCirDoc doc;
};

// Every component in every orientation: no text of a placed part meets the rectangle its
// symbol is drawn in, and its texts do not overlap one another. A long model name stands
// for the values (its width is the worst case of the texts that run away from the body).
TEST_F(LibraryTextLayoutTest, EveryComponentsTextsSitClearOfItsSymbolInEveryOrientation) {
  int checked = 0;
  for (const ComponentDefinition& d : components.definitions) {
    ASSERT_TRUE(d.shape) << d.name;
    for (int rotation = 0; rotation < 8; ++rotation) {
      CircuitElement* part = Place(d, rotation, {40, 40}, "2N2222A");
      ASSERT_TRUE(part) << d.name << " rotation " << rotation;
      const std::vector<GridRect> texts = TextRects(*part);
      const GridRect body = Body(*part);
      for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_FALSE(Overlap(texts[i], body))
            << d.name << " rotation " << rotation << ": text " << i << " " << Show(texts[i]) << " on the symbol " << Show(body);
        for (std::size_t j = i + 1; j < texts.size(); ++j)
          EXPECT_FALSE(Overlap(texts[i], texts[j])) << d.name << " rotation " << rotation << ": texts " << i << ", " << j;
      }
      checked += static_cast<int>(texts.size());
      Remove(doc, part);
    }
  }
  EXPECT_GT(checked, 8 * 100) << "nearly every component shows a name and a value";
}

// A horizontal part shows its texts under its body, a vertical one to its right, both
// with room between text and symbol (a quarter of a grid step at least).
TEST_F(LibraryTextLayoutTest, AResistorsTextsGoUnderItOrToItsRight) {
  const ComponentDefinition* resistor = nullptr;
  for (const ComponentDefinition& d : components.definitions)
    if (d.name == "Resistor") resistor = &d;
  ASSERT_TRUE(resistor);
  CircuitElement* across = Place(*resistor, 0, {20, 20}, "100K");
  CircuitElement* down = Place(*resistor, 1, {40, 20}, "100K");
  ASSERT_TRUE(across && down);
  const GridRect acrossBody = Body(*across), downBody = Body(*down);
  for (const GridRect& r : TextRects(*across)) {
    EXPECT_GE(r.top, acrossBody.bottom + 2) << Show(r);
    EXPECT_GE(r.left, acrossBody.left) << Show(r);
    EXPECT_LT(r.left, acrossBody.right) << "under the body, not beyond its end " << Show(r);
  }
  for (const GridRect& r : TextRects(*down)) {
    EXPECT_GE(r.left, downBody.right + 2) << Show(r);
    EXPECT_GE(r.top, downBody.top) << Show(r);
    EXPECT_LE(r.bottom, downBody.bottom + 4) << "beside the body " << Show(r);
  }
}

// Rows of two-terminal parts as schematics draw them: across the page joined by wires of
// three grid steps, and down the page side by side eight grid steps apart. No text meets a
// neighbour's symbol or texts.
TEST_F(LibraryTextLayoutTest, TextsOfNeighbouringPartsInARowDoNotMeet) {
  int rows = 0;
  for (const ComponentDefinition& d : components.definitions) {
    if (!TwoTerminalAxial(d)) continue;
    for (int rotation : {0, 1, 2, 3}) {
      const bool across = rotation % 2 == 0;
      std::vector<CircuitElement*> row;
      for (int i = 0; i < 3; ++i) {
        const GridPoint at = across ? GridPoint{20 + (rotation == 2 ? 4 : 0) + 7 * i, 30}
                                    : GridPoint{20 + 8 * i, 30 + (rotation == 3 ? 4 : 0)};
        CircuitElement* part = Place(d, rotation, at, "100K");
        ASSERT_TRUE(part) << d.name;
        row.push_back(part);
      }
      for (std::size_t i = 0; i < row.size(); ++i)
        for (std::size_t j = 0; j < row.size(); ++j) {
          if (i == j) continue;
          const GridRect other = Body(*row[j]);
          const std::vector<GridRect> others = TextRects(*row[j]);
          for (const GridRect& r : TextRects(*row[i])) {
            EXPECT_FALSE(Overlap(r, other)) << d.name << " rotation " << rotation << ": a text of part " << i
                                            << " on part " << j;
            for (const GridRect& o : others)
              EXPECT_FALSE(Overlap(r, o)) << d.name << " rotation " << rotation << ": texts of parts " << i << ", " << j;
          }
        }
      for (CircuitElement* part : row) Remove(doc, part);
      ++rows;
    }
  }
  EXPECT_GE(rows, 4 * 20);
}

// With QV_SCREENSHOT_DIR set: a sheet of every component as drawn and turned by a quarter,
// with its texts, to look at.
TEST_F(LibraryTextLayoutTest, DrawsASheetOfTheComponentsWhenAsked) {
  const char* folder = std::getenv("QV_SCREENSHOT_DIR");
  if (!folder) GTEST_SKIP() << "QV_SCREENSHOT_DIR not set";
  int n = 0;
  for (const ComponentDefinition& d : components.definitions) {
    const GridPoint at{6 + 22 * (n % 12), 8 + 18 * (n / 12)};
    ASSERT_TRUE(Place(d, 0, at, "100K"));
    ASSERT_TRUE(Place(d, 1, {at.x + 12, at.y}, "100K"));
    ++n;
  }
  SetSelection(doc.circuit, kSelectElements, false);
  const int rows = (n + 11) / 12;
  // Two pixels to a fine unit.
  QImage picture(2 * (22 * 12 * 8 + 40), 2 * (18 * rows * 8 + 40), QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    QPainter painter(&picture);
    QtSchematicCanvas canvas(painter, GridPoint{0, 0}, 0.5, QPointF(0, 0));
    AttributeTextCache texts;
    PageRenderContext context;
    context.document = &doc;
    context.canvas = &canvas;
    context.textCache = &texts;
    context.page = 0;
    context.visible = GridRect{0, 0, 2 * picture.width(), 2 * picture.height()};
    SetDrawMode(context, 3);
    DrawCircuitPage(context);
  }
  // In pieces of six columns and three rows, each small enough to look at.
  const int tileW = 2 * 22 * 8 * 6, tileH = 2 * 18 * 8 * 3;
  for (int y = 0, k = 0; y < picture.height(); y += tileH)
    for (int x = 0; x < picture.width(); x += tileW, ++k)
      EXPECT_TRUE(picture.copy(x, y, tileW, tileH).save(QString(folder) + QString("/component_texts_%1.png").arg(k)));
}

// ---- on the screen ----

class SchematicTextPixelsTest : public MainWindowTest {
 protected:
  void SetUp() override { StartWithShippedLibraries(); }
  const ComponentDefinition* Component(const std::string& name) {
    for (const ComponentDefinition& d : ComponentLibraries().g_componentLibraries[0].definitions)
      if (d.name == name) return &d;
    return nullptr;
  }
  // The schematic area as it shows now.
  QImage Grab(CCirView* view) {
    view->Area()->update();
    QApplication::processEvents();
    return view->Area()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
};

// The example schematic with library parts added, two of them placed with the mouse as a
// user places them and others turned: where a part's text is drawn the schematic without
// its texts has no ink, and the ink the texts add lies within their rectangles.
TEST_F(SchematicTextPixelsTest, AttributeTextsAreDrawnWhereNothingElseIs) {
  CCirView* view = OpenExampleSchematic();
  ASSERT_TRUE(view);
  CCirDoc& d = view->Doc();
  const int pane = view->ActivePane();
  // A resistor from its tool button and a capacitor from the Analog palette, each placed
  // with a click and its value typed in the attribute dialog.
  QToolBar* bar = window->MainToolBars()[kGroupComponent];
  QWidget* resistorButton = bar->widgetForAction(bar->findChild<QAction*>("TCOMP02"));
  ASSERT_TRUE(resistorButton);
  QTest::mouseClick(resistorButton, Qt::LeftButton);
  QApplication::processEvents();
  WhenModalShows([](QWidget* dialog) {
    QTest::keyClicks(dialog->focusWidget(), "2.2K");
    QTest::keyClick(dialog, Qt::Key_Return);
  });
  QTest::mouseClick(view->Area(), Qt::LeftButton, {}, view->WorldToClient(GridPoint{24, 16}, pane));
  QApplication::processEvents();
  auto* analog = window->ComponentPalettes()[0]->findChild<QComboBox*>("components");
  ASSERT_TRUE(analog);
  emit analog->activated(analog->findText("Capacitor"));
  QApplication::processEvents();
  WhenModalShows([](QWidget* dialog) {
    QTest::keyClicks(dialog->focusWidget(), "47N");
    QTest::keyClick(dialog, Qt::Key_Return);
  });
  QTest::mouseClick(view->Area(), Qt::LeftButton, {}, view->WorldToClient(GridPoint{24, 22}, pane));
  QApplication::processEvents();
  view->HandleCommand(cirview::kModeSelect);
  // Turned parts and a transistor and an amplifier, through the placement the editor uses.
  struct Added {
    const char* name;
    int rotation;
    GridPoint at;
    const char* value;
  } added[] = {{"Resistor", 1, {32, 12}, "10K"}, {"Diode", 3, {46, 16}, "1N4148"}, {"NPN", 0, {36, 24}, "2N3904"},
               {"Opamp", 0, {24, 28}, "LF411"}, {"Inductor", 2, {44, 32}, "1M"}};
  for (const Added& a : added) {
    const ComponentDefinition* component = Component(a.name);
    ASSERT_TRUE(component) << a.name;
    CircuitElement* part = AddPartAt(d, component, 0, a.at);
    ASSERT_TRUE(part) << a.name;
    part->rotation = static_cast<std::int16_t>(a.rotation);
    ASSERT_TRUE(PlaceNewPart(d, *part, [&](CircuitElement& p) {
      for (AttributeRecord& attribute : p.attributes)
        if ((attribute.displayFlags & (kAttrShowName | kAttrShowValue)) && attribute.keyId != kAttrPart)
          attribute.value = a.value;
      return true;
    }, view->Measure())) << a.name;
  }
  SetSelection(d.circuit, kSelectElements, false);
  // Fine units to the area's pixels.
  const QPoint origin = view->WorldToClient(GridPoint{0, 0}, pane), far = view->WorldToClient(GridPoint{100, 100}, pane);
  const double sx = (far.x() - origin.x()) / 800.0, sy = (far.y() - origin.y()) / 800.0;
  auto toPixels = [&](const GridRect& r) {
    return QRect(QPoint(static_cast<int>(origin.x() + r.left * sx), static_cast<int>(origin.y() + r.top * sy)),
                 QPoint(static_cast<int>(origin.x() + r.right * sx) - 1, static_cast<int>(origin.y() + r.bottom * sy) - 1));
  };
  const QImage withTexts = Grab(view);
  // The View menu's Attribute Text command hides the texts and shows them again.
  ASSERT_TRUE(HandleViewOptionCommand(*view, viewcmd::kAttributeText));
  ASSERT_FALSE(d.circuit.viewFlags & kShowAttributeText);
  const QImage without = Grab(view);
  ASSERT_TRUE(HandleViewOptionCommand(*view, viewcmd::kAttributeText));
  ASSERT_EQ(withTexts.size(), without.size());
  const QRgb background = without.pixel(2, 2);
  std::vector<QRect> texts;
  int parts = 0;
  for (const CircuitElement& e : d.circuit.elements) {
    if (e.kind != kElementPart || e.page != 0) continue;
    ++parts;
    for (const AttributeRecord& a : e.attributes) {
      if (!(a.displayFlags & (kAttrShowName | kAttrShowValue))) continue;
      const GridRect r = MeasureAttributeText(e, a, view->Measure());
      if (r.right > r.left) texts.push_back(toPixels(r));
    }
  }
  ASSERT_EQ(parts, 4 + 2 + 5) << "the example's four parts and the seven added";
  ASSERT_GE(texts.size(), 2u * 9);
  const QRect area = withTexts.rect();
  for (const QRect& t : texts) {
    ASSERT_TRUE(area.contains(t)) << "on the screen";
    int symbolInk = 0, textInk = 0;
    for (int y = t.top(); y <= t.bottom(); ++y)
      for (int x = t.left(); x <= t.right(); ++x) {
        if (without.pixel(x, y) != background) ++symbolInk;
        if (withTexts.pixel(x, y) != without.pixel(x, y)) ++textInk;
      }
    // Grid dots are the only other ink a text may cover.
    EXPECT_LE(symbolInk, t.width() * t.height() / 50)
        << "ink of the schematic under the text at " << t.x() << "," << t.y() << " " << t.width() << "x" << t.height();
    EXPECT_GT(textInk, 5) << "the text is drawn in its rectangle at " << t.x() << "," << t.y();
  }
  // Every pixel the texts changed lies in a text's rectangle (one pixel of antialiasing
  // round it): no text is drawn above or beside where the layout put it.
  int stray = 0;
  for (int y = 0; y < area.height(); ++y)
    for (int x = 0; x < area.width(); ++x) {
      if (withTexts.pixel(x, y) == without.pixel(x, y)) continue;
      const bool inside = std::any_of(texts.begin(), texts.end(), [&](const QRect& t) {
        return t.adjusted(-1, -1, 1, 1).contains(x, y);
      });
      if (!inside) ++stray;
    }
  EXPECT_EQ(stray, 0);
  if (const char* shots = std::getenv("QV_SCREENSHOT_DIR")) withTexts.save(QString(shots) + "/schematic_texts.png");
}

}  // namespace
}  // namespace qv::test_ui
