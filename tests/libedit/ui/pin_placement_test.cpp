// The component editor's placement view on Qt's offscreen platform: zoom limits, pins
// added, renamed and deleted through the "Pin Name" prompt, PINDLY paths as pin pairs,
// pin-name texts dragged, attribute texts placed in the turned view, a component of a
// read-only file left alone.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>

#include "circuit/cir_sections_compdef.h"
#include "circuit/component_library_file.h"
#include "circuit/electrical_types.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/state_registry.h"
#include "libedit/component_pins.h"
#include "libedit/library_groups.h"
#include "libedit/ui/component_editor.h"
#include "libedit/ui/pin_placement_view.h"
#include "tests/platform/qt_test_support.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Fixture for the tests below. Global state is reset on both sides of a test, the two libraries
// are loaded from copies in a temporary home, and a visible editor is opened over them, with its
// placement view in Pins mode.
class PinPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    fs::copy_file(QV_PROGRAM_DATA_DIR "/Standard.shp", home.path() / "Standard.shp");
    fs::copy_file(QV_PROGRAM_DATA_DIR "/Demo.cmp", home.path() / "Demo.cmp");
    // The returned index leads to the new library entry, and its stamp already holds the path that
    // the read takes.
    const int s = AddShapeLibrary((home.path() / "Standard.shp").string());
    ShapeLibraryFile& shapes = ShapeLibraries().g_shapeLibraries[static_cast<std::size_t>(s)];
    ASSERT_EQ(ReadShapeLibrary(shapes, shapes.stamp.path, false), kMsgOk);
    ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.emplace_back();
    ASSERT_EQ(ReadComponentLibrary(library, (home.path() / "Demo.cmp").string(), false), kMsgOk);
    // The stamp gets its path before UpdateFileWritable, which is handed the stamp alone. The
    // read-only test overrides the result later.
    library.stamp.path = (home.path() / "Demo.cmp").string();
    UpdateFileWritable(library.stamp);
    // The editor is built once both libraries are loaded, so it opens on their contents.
    editor = std::make_unique<CComponentEditorDlg>(nullptr);
    editor->resize(1000, 700);
    editor->show();
    view = editor->Placement();
    // ViewMode() is static, so the mode does not belong to one view. Setting it here keeps a test
    // from starting in the mode another one left.
    view->SetMode(PinPlacementView::kModePins);
  }
  // No is queued beforehand for the question about unsaved changes. GoogleTest runs TearDown even
  // when an ASSERT in SetUp fails, hence the check for a missing editor. The editor goes before
  // the state is reset, because its selected definition lives in the global libraries.
  void TearDown() override {
    ui.buttonsToPress = {kButtonNo};
    if (editor) editor->CloseEditor();
    editor.reset();
    ResetAllState();
  }
  // A new component of the type without pins, current in the editor.
  ComponentDefinition& NewPart(int type) {
    ComponentLibraryFile& library = ComponentLibraries().g_componentLibraries.front();
    // The part goes into the first child group of the library's root, so the library must have at
    // least one. Type and pins are set before the selection, so the editor first shows the part
    // without pins.
    ComponentDefinition* d = AddNewPart(library, nullptr, library.groupRoot->children.front()->id);
    d->type = type;
    d->pins.clear();
    editor->SelectDefinition(d);
    return *d;
  }
  // Pins are placed in grid steps of 8 world units: GridPixel(2, 3) is the pixel of world point
  // (16, 24), where a new pin gets x 2 and y 3.
  QPoint GridPixel(int gx, int gy) const { return view->WorldToPixel(GridPoint{gx * 8, gy * 8}); }
  QCheckBox* PinNamesBox() const { return editor->findChild<QCheckBox*>("Display Pin Names"); }
  // Ticks "Display Pin Names" with a click, as the user does.
  void ShowPinNames() {
    // An ASSERT that fails here ends this helper but not the test that called it.
    QCheckBox* box = PinNamesBox();
    ASSERT_NE(box, nullptr);
    ASSERT_FALSE(box->isChecked());
    // The click lands near the left end of the widget, on the check mark's square, since a click
    // at the middle could miss the clickable part of a wide box.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    ASSERT_TRUE(box->isChecked());
  }
  // The pixels of the view's pin-name colour (dark green) inside a pin's name box.
  int NameInk(int n) const {
    // The widget is rendered to an image and read with widget coordinates, which match image
    // pixels at a device pixel ratio of 1.
    const QImage image = view->grab().toImage();
    const GridRect r = view->PinTextRect(n);
    // Two more pixels on each side catch strokes that smoothing spreads past the text box.
    const QRect box = QRect(view->WorldToPixel({r.left, r.top}), view->WorldToPixel({r.right, r.bottom})).adjusted(-2, -2, 2, 2);
    int ink = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Green must lead both red and blue by more than 40. A pixel of (0, 128, 0) counts; black,
        // white and greys have equal channels and do not.
        ink += c.green() > c.red() + 40 && c.green() > c.blue() + 40;
      }
    return ink;
  }

  // Members are destroyed in reverse order, so the folder and the recording user interface outlive
  // the editor.
  test::TempHome home;
  test::RecordingUi ui;
  std::unique_ptr<CComponentEditorDlg> editor;
  // Borrowed from the editor, and not to be used once TearDown has dropped it.
  PinPlacementView* view = nullptr;
};

// Zoom is in pixels per world unit: 8 shows an eighth of a unit per pixel, 0.5 shows two units per
// pixel.
TEST_F(PinPlacementTest, ZoomStopsAtAnEighthAndAtTwoWorldUnitsPerPixel) {
  editor->SelectGroup(ComponentLibraries().g_componentLibraries.front().groupRoot.get());
  editor->DispatchCommand(kCmdZoomIn);
  EXPECT_EQ(view->Zoom(), 2);  // nothing without a component
  editor->SelectDefinition(&ComponentLibraries().g_componentLibraries.front().definitions.front());
  // From 2, two steps reach 4 and 8; the other three must change nothing.
  for (int i = 0; i < 5; ++i) editor->DispatchCommand(kCmdZoomIn);
  EXPECT_EQ(view->Zoom(), 8);
  // Halving from 8 passes 4, 2 and 1 to reach 0.5 in four steps, which leaves two steps to press
  // against the lower limit.
  for (int i = 0; i < 6; ++i) editor->DispatchCommand(kCmdZoomOut);
  EXPECT_EQ(view->Zoom(), 0.5);
}

TEST_F(PinPlacementTest, APressOnEmptySpaceAddsASubcircuitPinButNotAResistorPin) {
  ComponentDefinition& resistor = NewPart(kTypeResistor);
  SetDefinitionPinCount(resistor, 2);
  // The pins were changed directly in the data, behind the editor's back, so it has to be told to
  // refresh.
  editor->UpdateControls();
  // (A prompt here would wait for an answer that never comes.)
  QTest::mouseClick(view, Qt::LeftButton, {}, GridPixel(5, 5));
  EXPECT_EQ(resistor.PinCount(), 2);
  EXPECT_FALSE(editor->Modified());
  // A double click on a resistor's pin: its names are fixed.
  QTest::mouseDClick(view, Qt::LeftButton, {}, view->PinPoint(0));
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().messageId, kMsgPinNamesFixed);

  ComponentDefinition& sub = NewPart(kTypeSubckt);
  // Starts false, so the check after the click also proves that the prompt appeared.
  bool analog = false;
  // The handler is set up before the click, because the click does not return until the modal
  // prompt has closed.
  test::WhenModalShows([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Pin Name");
    analog = dialog->findChild<QRadioButton*>("Analog")->isChecked();
    dialog->findChild<QLineEdit*>("Name")->setText("IN");
    dialog->findChild<QPushButton*>("OK")->click();
  });
  QTest::mouseClick(view, Qt::LeftButton, {}, GridPixel(2, 3));
  EXPECT_TRUE(analog);
  ASSERT_EQ(sub.PinCount(), 1);
  EXPECT_EQ(sub.pins[0].name, "IN");
  EXPECT_EQ(sub.pins[0].x, 2);
  EXPECT_EQ(sub.pins[0].y, 3);
  EXPECT_TRUE(editor->Modified());
  // A double click renames it, with a hidden node.
  test::WhenModalShows([&](QWidget* dialog) {
    EXPECT_EQ(dialog->findChild<QLineEdit*>("Name")->text(), "IN");
    dialog->findChild<QLineEdit*>("Name")->setText("VDD");
    dialog->findChild<QCheckBox*>("Hidden pin")->setChecked(true);
    // The blanks around the node name are there to be trimmed: "VCC" is what must be stored.
    dialog->findChild<QLineEdit*>("Second")->setText("  VCC ");
    dialog->findChild<QPushButton*>("OK")->click();
  });
  QTest::mouseDClick(view, Qt::LeftButton, {}, view->PinPoint(0));
  EXPECT_EQ(sub.pins[0].name, "VDD");
  EXPECT_TRUE(sub.pins[0].hasAttachedText);
  EXPECT_EQ(sub.pins[0].attachedText, "VCC");
}

TEST_F(PinPlacementTest, APindlyPathIsAddedAndDeletedAsAPair) {
  ComponentDefinition& delay = NewPart(kTypePinDelay);
  test::WhenModalShows([&](QWidget* dialog) {
    dialog->findChild<QRadioButton*>("Path")->click();
    dialog->findChild<QLineEdit*>("Name")->setText("A");
    dialog->findChild<QLineEdit*>("Second")->setText("Y");
    dialog->findChild<QPushButton*>("OK")->click();
  });
  QTest::mouseClick(view, Qt::LeftButton, {}, GridPixel(0, 0));
  ASSERT_EQ(delay.PinCount(), 2);
  EXPECT_EQ(delay.pins[0].name, "A");
  EXPECT_EQ(delay.pins[0].kind, 'i');
  EXPECT_EQ(delay.pins[1].name, "Y");
  EXPECT_EQ(delay.pins[1].kind, 'o');
  // The output is put one grid step below its input, so a single click places both.
  EXPECT_EQ(delay.pins[1].y, delay.pins[0].y + 1);
  EXPECT_EQ(delay.data1, 1);
  EXPECT_EQ(delay.data2, 1);
  // An enable pin goes between inputs and outputs.
  test::WhenModalShows([&](QWidget* dialog) {
    dialog->findChild<QRadioButton*>("Enable")->click();
    dialog->findChild<QLineEdit*>("Name")->setText("EN");
    dialog->findChild<QPushButton*>("OK")->click();
  });
  QTest::mouseClick(view, Qt::LeftButton, {}, GridPixel(4, 4));
  ASSERT_EQ(delay.PinCount(), 3);
  // The enable pin takes index 1 and pushes "Y" to index 2, so an index noted before the insertion
  // now means another pin.
  EXPECT_EQ(delay.pins[1].name, "EN");
  EXPECT_EQ(delay.pins[2].name, "Y");
  // Deleting the path's output removes its input too.
  test::WhenModalShows([&](QWidget* dialog) {
    EXPECT_EQ(dialog->findChild<QLineEdit*>("Name")->text(), "A");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("Second")->text(), "Y");
    dialog->findChild<QPushButton*>("Delete")->click();
  });
  // Pin 2 is the output "Y", yet the prompt shows the whole path with the input's name first. With
  // both gone, "EN" moves down to index 0.
  QTest::mouseDClick(view, Qt::LeftButton, {}, view->PinPoint(2));
  ASSERT_EQ(delay.PinCount(), 1);
  EXPECT_EQ(delay.pins[0].name, "EN");
}

TEST_F(PinPlacementTest, PinNameTextsFollowTheMouseWithTheirGrab) {
  ComponentDefinition& sub = NewPart(kTypeSubckt);
  SetDefinitionPinCount(sub, 1);
  SetDefinitionPin(sub, 0, 'a', "OUT", "");
  sub.pins[0].x = 0;
  sub.pins[0].y = 0;
  // The name's offset x2, y2 is in world units, unlike the pin's own x, y in grid steps.
  sub.pins[0].x2 = 6;
  sub.pins[0].y2 = -2;
  editor->UpdateControls();
  ShowPinNames();
  const GridRect r = view->PinTextRect(0);
  // A point just inside the lower left corner of the name, not its middle, so that a text jumping
  // to the mouse would show in the result.
  const QPoint press = view->WorldToPixel(GridPoint{r.left + 4, r.bottom - 2});
  QTest::mousePress(view, Qt::LeftButton, {}, press);
  QTest::mouseMove(view, press + QPoint(20, 10));
  QTest::mouseRelease(view, Qt::LeftButton, {}, press + QPoint(20, 10));
  // World units per pixel. At zoom 2 the drag of (20, 10) pixels is (10, 5) units, so the offset
  // goes from (6, -2) to (16, 3).
  const double units = 1 / view->Zoom();
  EXPECT_EQ(sub.pins[0].x2, 6 + static_cast<int>(20 * units));
  EXPECT_EQ(sub.pins[0].y2, -2 + static_cast<int>(10 * units));
  EXPECT_EQ(sub.pins[0].x, 0);  // the pin stays
}

// The Pins view shows a component as a placed part shows it: its pin names only with
// "Display Pin Names" ticked, and a name that is not shown is not dragged. (A resistor:
// a press beside a subcircuit's pins would add a pin.)
TEST_F(PinPlacementTest, PinNamesShowAndMoveOnlyWithDisplayPinNames) {
  ComponentDefinition& resistor = NewPart(kTypeResistor);
  SetDefinitionPinCount(resistor, 2);
  // Default pins discard the positions that SetDefinitionPinCount gave. The second pin then moves
  // 6 steps, or 48 units, to the right, away from the first one's name.
  resistor.pins[0] = ComponentPin{};
  resistor.pins[1] = ComponentPin{};
  resistor.pins[1].x = 6;
  resistor.pins[0].x2 = -30;  // "Plus" left of its pin, clear of it
  resistor.pins[0].y2 = -4;
  editor->UpdateControls();
  ASSERT_EQ(resistor.mask & kMaskShowPinNames, 0);  // a new component shows no pin names
  EXPECT_FALSE(view->ShowsPinName(0));
  EXPECT_EQ(NameInk(0), 0);
  // The text box is available for a hidden name too, so the same press point serves before and
  // after ticking.
  const GridRect r = view->PinTextRect(0);
  const QPoint press = view->WorldToPixel(GridPoint{(r.left + r.right) / 2, r.bottom - 2});
  // One gesture run twice, so that the check box is the difference between the two results.
  const auto drag = [&] {
    QTest::mousePress(view, Qt::LeftButton, {}, press);
    QTest::mouseMove(view, press + QPoint(-20, -10));
    QTest::mouseRelease(view, Qt::LeftButton, {}, press + QPoint(-20, -10));
  };
  drag();
  EXPECT_EQ(resistor.pins[0].x2, -30);  // nothing there to drag
  EXPECT_EQ(resistor.pins[0].y2, -4);

  ShowPinNames();
  EXPECT_NE(resistor.mask & kMaskShowPinNames, 0);
  // A low threshold rather than an exact count, as the number of coloured pixels depends on the
  // font.
  EXPECT_GT(NameInk(0), 10);  // "Plus" is written
  drag();
  // The direction is checked here; the test above checks exact distances.
  EXPECT_LT(resistor.pins[0].x2, -30);
  EXPECT_LT(resistor.pins[0].y2, -4);

  // Unticked again: the names go from the view.
  QCheckBox* box = PinNamesBox();
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  EXPECT_EQ(resistor.mask & kMaskShowPinNames, 0);
  EXPECT_EQ(NameInk(0), 0);
  EXPECT_EQ(NameInk(1), 0);
}

TEST_F(PinPlacementTest, TheTurnedViewStoresTheSecondAttributeTextPosition) {
  ComponentDefinition& part = ComponentLibraries().g_componentLibraries.front().definitions.front();
  editor->SelectDefinition(&part);
  editor->findChild<QRadioButton*>("Attribute Text Orientation 2")->click();
  EXPECT_EQ(PinPlacementView::ViewMode(), PinPlacementView::kModeText2);
  // Both coordinates are multiples of 8, so the point lies on the grid.
  const QPoint at = view->WorldToPixel(GridPoint{24, -16});
  QTest::mouseClick(view, Qt::LeftButton, {}, at);
  EXPECT_EQ(part.labelOffset[2], 24);
  EXPECT_EQ(part.labelOffset[3], -16);
  EXPECT_TRUE(editor->Modified());
  editor->DispatchCommand(kCmdUndo);
  // Folds the pair into one number, 23984 for (24, -16), to check that undo took the placed
  // position away.
  EXPECT_NE(part.labelOffset[2] * 1000 + part.labelOffset[3], 24 * 1000 - 16);
  // Puts the shared mode back to Pins, since it outlasts this view.
  editor->findChild<QRadioButton*>("Pins")->click();
}

TEST_F(PinPlacementTest, AReadOnlyComponentIsNeitherEditedNorPanned) {
  // Overrides what SetUp found for the file, before the component is selected.
  ComponentLibraries().g_componentLibraries.front().stamp.writable = 0;
  ComponentDefinition& part = ComponentLibraries().g_componentLibraries.front().definitions.front();
  editor->SelectDefinition(&part);
  ASSERT_GT(part.PinCount(), 0);
  const int x = part.pins[0].x;
  const QPoint from = view->PinPoint(0);
  QTest::mousePress(view, Qt::LeftButton, {}, from);
  // At zoom 2, 40 pixels are 20 units or two and a half grid steps, enough to change the pin's x
  // if the drag were accepted.
  QTest::mouseMove(view, from + QPoint(40, 0));
  QTest::mouseRelease(view, Qt::LeftButton, {}, from + QPoint(40, 0));
  EXPECT_EQ(part.pins[0].x, x);
  QTest::mousePress(view, Qt::RightButton, {}, from);
  QTest::mouseMove(view, from + QPoint(30, 30));
  QTest::mouseRelease(view, Qt::RightButton, {}, from + QPoint(30, 30));
  // The same pixel for the same pin shows that the right-button drag did not scroll the view.
  EXPECT_EQ(view->PinPoint(0), from);
  editor->DispatchCommand(kCmdZoomIn);
  EXPECT_EQ(view->Zoom(), 4);  // zoom still works
  EXPECT_FALSE(editor->Modified());
}

}  // namespace
}  // namespace qv
