// Graphic objects in the schematic window (Qt's offscreen platform, the program's main
// window): a rectangle drawn from Options > Mode, resized by a handle, its fill changed
// in the Change Object dialog opened by a double click, restacked from the Edit menu,
// the Graphic Object Properties sheet (its sample in the text font being chosen), a picture drawn from a file, and Ctrl+Z back to
// the empty page; Step Box past the coordinate limit refused with the text it would have
// carried named. Each test checks the document.
#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <cstdlib>
#include <filesystem>

#include "circuit/selection_ops.h"
#include "core/undo_list.h"
#include "editor/box_operations.h"
#include "editor/graphic_object_edit.h"
#include "editor/ui/box_copy_dialogs.h"
#include "editor/graphic_objects.h"
#include "editor/picture_objects.h"
#include "editor/schematic_view_link.h"
#include "editor/ui/graphic_object_dialogs.h"
#include "circuit/ui/object_style_controls.h"
#include "editor/ui/picture_dialog.h"
#include "platform/color_chooser.h"
#include "platform/color_table.h"
#include "app/ui/font_page.h"
#include "tests/editor/ui/schematic_editing_fixture.h"
#include "tests/platform/dialog_controls.h"
#include "tests/platform/qt_input.h"

namespace qv::test_ui {
namespace {

// The first swatch of the Graphic Object Properties page's text colour.
constexpr int kControlTextColourFirst = 19930;

GridRect PointsOfObject(const CircuitElement& e) { return GridRect{e.x1, e.y1, e.x2, e.y2}; }

// The Options > Mode entry of a command, as the user picks it.
void PickMode(MainWindow* window, int id) {
  QMenu* options = window->Menu(kMenuOptions);
  ASSERT_NE(options, nullptr);
  emit options->aboutToShow();
  for (QAction* a : options->actions())
    if (QMenu* sub = a->menu(); sub && a->text() == "&Mode") {
      emit sub->aboutToShow();
      for (QAction* mode : sub->actions())
        if (mode->data().toInt() == id) {
          ASSERT_TRUE(mode->isEnabled()) << id;
          mode->trigger();
          return;
        }
    }
  FAIL() << "no mode entry " << id;
}

// An Edit menu command, as the user picks it (it must be enabled).
void PickEditCommand(MainWindow* window, int id) {
  QMenu* edit = window->Menu(kMenuEdit);
  ASSERT_NE(edit, nullptr);
  emit edit->aboutToShow();
  for (QAction* a : edit->actions())
    if (a->data().toInt() == id) {
      ASSERT_TRUE(a->isEnabled()) << id;
      a->trigger();
      return;
    }
  FAIL() << "no Edit entry " << id;
}

std::vector<CircuitElement*> GraphicsOf(CCirView* view) {
  std::vector<CircuitElement*> out;
  for (CircuitElement& e : view->Doc().circuit.elements)
    if (e.kind == kElementGraphic) out.push_back(&e);
  return out;
}

TEST_F(EditingWindowTest, ARectangleIsDrawnResizedFilledRestackedAndUndone) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  PickMode(window, 17570);
  EXPECT_EQ(view->Mode(), 17570);
  // The drag from the bottom right to the top left ends as a normalised rectangle.
  Press(view, {30, 20});
  EXPECT_EQ(view->Operation(), kOperationDrawObject);
  MoveTo(view, {20, 14});
  MoveTo(view, {12, 8});
  Release(view, {12, 8});
  ASSERT_EQ(GraphicsOf(view).size(), 1u);
  CircuitElement* rect = GraphicsOf(view)[0];
  EXPECT_EQ(rect->objectType, kObjectRectangle);
  EXPECT_EQ(PointsOfObject(*rect), (GridRect{12, 8, 30, 20}));
  EXPECT_TRUE(rect->style.IsSelected());
  EXPECT_STREQ(UndoStepOf(view->Doc())->label.c_str(), "Add Rectangle");
  // A click without a drag adds nothing (and, as any press of a drawing mode, deselects).
  PickMode(window, 17570);
  Press(view, {50, 50});
  Release(view, {50, 50});
  EXPECT_EQ(GraphicsOf(view).size(), 1u);
  EXPECT_FALSE(GraphicsOf(view)[0]->style.IsSelected());
  // In Select mode a click on its edge selects it; its bottom-right handle drags that
  // corner alone.
  view->SetMode(cirview::kModeSelect);
  Press(view, {20, 8});
  Release(view, {20, 8});
  ASSERT_TRUE(GraphicsOf(view)[0]->style.IsSelected());
  Drag(view, {30, 20}, {36, 26});
  ASSERT_EQ(GraphicsOf(view).size(), 1u);
  rect = GraphicsOf(view)[0];
  EXPECT_EQ(PointsOfObject(*rect), (GridRect{12, 8, 36, 26}));
  EXPECT_STREQ(UndoStepOf(view->Doc())->label.c_str(), "Resize Object");
  // A double click on its edge opens Change Object: a yellow fill with a hatch.
  bool shown = false;
  WhenModalShows([&](QWidget* dialog) {
    shown = true;
    EXPECT_EQ(dialog->windowTitle(), "Rectangle");
    auto* fill = dialog->findChild<ColorChooser*>("Fill");
    ASSERT_NE(fill, nullptr);
    QTest::mouseClick(fill->Swatch(14), Qt::LeftButton);
    auto* pattern = FindControlAs<StyleComboBox>(dialog, kControlFillPattern);
    ASSERT_NE(pattern, nullptr);
    EXPECT_EQ(pattern->Data(), 10) << "solid is the first entry";
    pattern->setCurrentIndex(pattern->findData(3));
    test::PressButton(dialog, kIdOk);
  });
  QTest::mouseDClick(view->Area(), Qt::LeftButton, {}, At(view, {12, 15}));
  EXPECT_TRUE(shown);
  rect = GraphicsOf(view)[0];
  EXPECT_EQ(rect->style.fillColour, 14);
  EXPECT_EQ(rect->style.fillPattern, 3);
  EXPECT_STREQ(UndoStepOf(view->Doc())->label.c_str(), "Change Object");
  EXPECT_EQ(view->Doc().styles.defaultObject.fillColor, 14) << "the next object is filled alike";
  // A wire drawn over it stands in front; Bring to Front puts the rectangle on top.
  view->SetMode(cirview::kModeWire);
  Drag(view, {5, 15}, {45, 15});
  view->SetMode(cirview::kModeSelect);
  SetSelection(view->Doc().circuit, kSelectElements, false);
  rect->style.flags |= kStyleSelected;
  PickEditCommand(window, kBringToFrontCommand);
  EXPECT_EQ(&view->Doc().circuit.elements.back(), GraphicsOf(view)[0]);
  EXPECT_STREQ(UndoStepOf(view->Doc())->label.c_str(), "To Front");
  PickEditCommand(window, kSendToBackCommand);
  EXPECT_EQ(&view->Doc().circuit.elements.front(), GraphicsOf(view)[0]);
  // Undo step by step: the wire goes, the fill, the old size, and the page is empty.
  for (int step = 0; step < 3; ++step) window->Command(cmd::kEditUndo);
  ASSERT_EQ(Elements(view, kElementWire).size(), 0u);
  ASSERT_EQ(GraphicsOf(view).size(), 1u);
  EXPECT_EQ(GraphicsOf(view)[0]->style.fillColour, 14);
  window->Command(cmd::kEditUndo);
  EXPECT_EQ(GraphicsOf(view)[0]->style.fillColour, kDefaultColour);
  window->Command(cmd::kEditUndo);
  EXPECT_EQ(PointsOfObject(*GraphicsOf(view)[0]), (GridRect{12, 8, 30, 20}));
  window->Command(cmd::kEditUndo);
  EXPECT_TRUE(view->Doc().circuit.elements.empty());
}

TEST_F(EditingWindowTest, EveryDrawingModeAddsItsShapeAndEscDropsOneUnderWay) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  const std::pair<int, int> modes[] = {{17568, kObjectLine},        {17569, kObjectEllipse},      {17571, kObjectDiamond},
                                       {17572, kObjectArc},         {17578, kObjectPie},          {17573, kObjectLeftBracket},
                                       {17574, kObjectRightBracket}, {17575, kObjectBothBrackets}};
  int y = 4;
  for (const auto& [mode, type] : modes) {
    PickMode(window, mode);
    Drag(view, {4, y}, {14, y + 6});
    ASSERT_FALSE(GraphicsOf(view).empty());
    EXPECT_EQ(GraphicsOf(view).front()->objectType, type) << mode;
    y += 8;
  }
  EXPECT_EQ(GraphicsOf(view).size(), std::size(modes));
  // Esc while drawing: nothing is added and Select mode returns.
  PickMode(window, 17570);
  Press(view, {40, 4});
  MoveTo(view, {48, 10});
  QTest::keyClick(view->Area(), Qt::Key_Escape);
  Release(view, {48, 10});
  EXPECT_EQ(GraphicsOf(view).size(), std::size(modes));
  EXPECT_EQ(view->Mode(), cirview::kModeSelect);
}

TEST_F(EditingWindowTest, ThePropertiesSheetSetsTheStyleOfNewObjects) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  WhenModalShows([&](QWidget* sheet) {
    auto* lineStyle = FindControlAs<StyleComboBox>(sheet, kControlLineStyle);
    auto* weight = FindControlAs<QComboBox>(sheet, kControlWeight);
    ASSERT_NE(lineStyle, nullptr);
    ASSERT_NE(weight, nullptr);
    lineStyle->setCurrentIndex(2);
    weight->setCurrentIndex(3);
    auto* border = sheet->findChild<ColorChooser*>("Border");
    ASSERT_NE(border, nullptr);
    QTest::mouseClick(border->Swatch(12), Qt::LeftButton);
    // The font group: bold italic 16 points in colour 9 for the texts of new measures and tags.
    ASSERT_NE(sheet->findChild<QWidget*>("TextFont"), nullptr);
    FindControlAs<QComboBox>(sheet, kFontStyleCombo)->setCurrentIndex(3);
    FindControlAs<QComboBox>(sheet, kFontSizeCombo)->setEditText("16");
    test::ClickControl(sheet, kControlTextColourFirst + 9);
    static_cast<QDialog*>(sheet)->accept();
  });
  PickEditCommand(window, kGraphicObjectPropertiesCommand);
  const FontSpec textFont = view->Doc().styles.defaultObjectFont;
  EXPECT_EQ(textFont.height, PointSizeToFontHeight(16));
  EXPECT_EQ(textFont.style & (kFontBold | kFontItalic), kFontBold | kFontItalic);
  EXPECT_EQ(textFont.colour, 9);
  EXPECT_EQ(view->Doc().styles.defaultObject.pattern, 2);
  EXPECT_EQ(view->Doc().styles.defaultObject.width, 4);
  EXPECT_EQ(view->Doc().styles.defaultObject.color, 12);
  PickMode(window, 17569);
  Drag(view, {10, 10}, {20, 16});
  ASSERT_EQ(GraphicsOf(view).size(), 1u);
  EXPECT_EQ(GraphicsOf(view)[0]->style.linePattern, 2);
  EXPECT_EQ(GraphicsOf(view)[0]->style.weight, 4);
  EXPECT_EQ(GraphicsOf(view)[0]->style.colour, 12);
  // Cancel leaves the defaults as they were.
  WhenModalShows([&](QWidget* sheet) {
    FindControlAs<QComboBox>(sheet, kControlWeight)->setCurrentIndex(0);
    FindControlAs<QComboBox>(sheet, kFontSizeCombo)->setEditText("30");
    test::ClickControl(sheet, kControlTextColourFirst + 2);
    static_cast<QDialog*>(sheet)->reject();
  });
  PickEditCommand(window, kGraphicObjectPropertiesCommand);
  EXPECT_EQ(view->Doc().styles.defaultObject.width, 4);
  EXPECT_EQ(view->Doc().styles.defaultObjectFont, textFont);
}

// The pixels of the sample's texts in a colour: the right part of the sample, where the
// measure's value and the boxed text stand.
int SampleTextInk(QWidget* sheet, int colour) {
  auto* sample = sheet->findChild<QLabel*>("Sample");
  if (!sample) return -1;
  const QImage picture = sample->pixmap().toImage();
  const QRgb wanted = ColorTable::Get().Color(colour).rgb();
  int count = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 104; x < picture.width(); ++x) count += (picture.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF);
  return count;
}

TEST_F(EditingWindowTest, ThePropertiesSampleShowsTheTextFontAsItIsChosen) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  const FontSpec opened = view->Doc().styles.defaultObjectFont;
  int plain = 0, larger = 0, bold = 0;
  WhenModalShows([&](QWidget* sheet) {
    FindControlAs<QComboBox>(sheet, kFontSizeCombo)->setEditText("10");
    FindControlAs<QComboBox>(sheet, kFontStyleCombo)->setCurrentIndex(0);
    test::ClickControl(sheet, kControlTextColourFirst + 9);
    plain = SampleTextInk(sheet, 9);
    FindControlAs<QComboBox>(sheet, kFontSizeCombo)->setEditText("20");
    larger = SampleTextInk(sheet, 9);
    FindControlAs<QComboBox>(sheet, kFontStyleCombo)->setCurrentIndex(1);
    bold = SampleTextInk(sheet, 9);
    if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
      sheet->grab().save(QString::fromStdString((std::filesystem::path(shots) / "graphic-object-sample.png").string()));
    static_cast<QDialog*>(sheet)->reject();
  });
  PickEditCommand(window, kGraphicObjectPropertiesCommand);
  EXPECT_GT(plain, 0) << "the texts in the text colour";
  EXPECT_GT(larger, plain * 3 / 2) << "twice the size";
  EXPECT_GT(bold, larger);
  // Cancelled: the drawing's text font is as it was.
  EXPECT_EQ(view->Doc().styles.defaultObjectFont, opened);
}

TEST_F(EditingWindowTest, APictureShowsItsImageAndOneWithoutAFileIsNotKept) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  test::TempHome home;
  const std::string image = (home.path() / "red.png").string();
  QImage red(40, 40, QImage::Format_RGB32);
  red.fill(QColor(255, 0, 0));
  ASSERT_TRUE(red.save(QString::fromStdString(image)));
  PickMode(window, 17587);
  // The dialog cancelled: the picture goes again.
  WhenModalShows([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
  Drag(view, {10, 10}, {20, 20});
  EXPECT_TRUE(GraphicsOf(view).empty());
  EXPECT_EQ(UndoStepOf(view->Doc()), nullptr);
  // With a file typed into the dialog the picture stays and shows the image.
  PickMode(window, 17587);
  WhenModalShows([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Picture");
    test::TypeIntoControl(dialog, kControlPictureFile, image.c_str());
    test::PressButton(dialog, kIdOk);
  });
  Drag(view, {10, 10}, {20, 20});
  ASSERT_EQ(GraphicsOf(view).size(), 1u);
  EXPECT_EQ(PictureEditOf(*GraphicsOf(view)[0]).file, image);
  EXPECT_STREQ(UndoStepOf(view->Doc())->label.c_str(), "Add Picture");
  // The middle of the picture on screen is red.
  const QImage& pane = view->PaneImage(view->ActivePane());
  const QPoint middle = At(view, {15, 15}) - QPoint(view->PaneRect(view->ActivePane()).left, view->PaneRect(view->ActivePane()).top);
  EXPECT_EQ(pane.pixelColor(middle * pane.devicePixelRatio()), QColor(255, 0, 0));
}

TEST_F(EditingWindowTest, StepBoxAndMirrorBoxCopyTheBoxedObjectsFromTheEditMenu) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  PickMode(window, 17568);
  Drag(view, {10, 10}, {16, 14});
  view->SetMode(cirview::kModeSelect);
  // A box dragged around the line.
  Drag(view, {8, 8}, {18, 16});
  ASSERT_TRUE(HasBox(view->Doc()));
  WhenModalShows([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Step box");
    dialog->findChild<QSpinBox*>("TimesHorizontal")->setValue(2);
    dialog->findChild<QSpinBox*>("TimesVertical")->setValue(0);
    test::PressButton(dialog, kIdOk);
  });
  PickEditCommand(window, kStepBoxCommand);
  ASSERT_EQ(GraphicsOf(view).size(), 3u);
  std::vector<int> lefts;
  for (const CircuitElement* e : GraphicsOf(view)) lefts.push_back(e->x1);
  std::sort(lefts.begin(), lefts.end());
  EXPECT_EQ(lefts, (std::vector<int>{10, 20, 30})) << "copies a box width apart";
  EXPECT_EQ(BoxRect(view->Doc()), (GridRect{8, 8, 38, 16}));
  // Mirror below the grown box.
  WhenModalShows([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Mirror");
    dialog->findChild<QRadioButton*>()->setChecked(false);
    FindControlAs<QRadioButton>(dialog, kReflectionVertical)->setChecked(true);
    test::PressButton(dialog, kIdOk);
  });
  PickEditCommand(window, kMirrorBoxCommand);
  EXPECT_EQ(GraphicsOf(view).size(), 6u);
  EXPECT_STREQ(UndoStepOf(view->Doc())->label.c_str(), "Mirror");
  window->Command(cmd::kEditUndo);
  window->Command(cmd::kEditUndo);
  EXPECT_EQ(GraphicsOf(view).size(), 1u);
}

// A step that would carry a grid text past the coordinate limit is refused: the message
// names the text, and the drawing and the undo list stay as they were.
TEST_F(EditingWindowTest, AStepPastTheCoordinateLimitNamesTheGridTextAndChangesNothing) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  GridTextRecord& note = *view->Doc().circuit.NewGridText();
  note.text = "VOUT";
  note.x = 12;
  note.y = 11;
  note.page = view->ActiveSchematicPage();
  view->UpdateView(kViewUpdateFull);
  // A box dragged around the text: 72 units wide, so 500 steps reach 36,000.
  Drag(view, {8, 8}, {80, 16});
  ASSERT_TRUE(HasBox(view->Doc()));
  const UndoStep* before = UndoStepOf(view->Doc());
  WhenModalShows([](QWidget* dialog) {
    auto* horizontal = dialog->findChild<QSpinBox*>("TimesHorizontal");
    test::FocusForInput(horizontal);
    test::PressKey(horizontal, Qt::Key_A, Qt::ControlModifier);
    test::TypeText(horizontal, "500");
    auto* copyText = dialog->findChild<QAbstractButton*>("CopyText");
    test::FocusForInput(copyText);
    if (!copyText->isChecked()) test::PressKey(copyText, Qt::Key_Space);
    EXPECT_TRUE(copyText->isChecked());
    EXPECT_EQ(horizontal->value(), 500);
    test::PressButton(dialog, kIdOk);
  });
  BoxAnswerer answer(kIdOk);
  PickEditCommand(window, kStepBoxCommand);
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return answer.count > 0; }, 60000));
  ASSERT_EQ(answer.count, 1);
  EXPECT_NE(answer.texts[0].find("Coordinates out of range"), std::string::npos) << answer.texts[0];
  EXPECT_NE(answer.texts[0].find("VOUT"), std::string::npos) << "the text that would pass the limit: " << answer.texts[0];
  ASSERT_EQ(view->Doc().circuit.gridTexts.size(), 1u);
  EXPECT_EQ(view->Doc().circuit.gridTexts.front().x, 12);
  EXPECT_EQ(UndoStepOf(view->Doc()), before) << "the step is withdrawn";
}

}  // namespace
}  // namespace qv::test_ui
