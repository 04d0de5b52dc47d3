// The schematic window's view options and small edit commands through the program's own
// menus, tool bar and keys (Qt's offscreen platform): Options > View switches and grid
// styles change the drawing's pixels, the window bar's Grid button and Rubberbanding,
// Edit > Clear Cut Wire, Color and Reset Node Positions, Ctrl+B (Move Text), Enter, the
// placement outline under the pointer and the mode pointers.
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "app/preferences.h"
#include "app/ui/document_views.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "editor/box_operations.h"
#include "editor/editor_settings.h"
#include "editor/ui/view_option_commands.h"
#include "editor/schematic_view_link.h"
#include "editor/view_options.h"
#include "tests/editor/ui/schematic_editing_fixture.h"

namespace qv::test_ui {
namespace {

// The row of Options > View (or its Grid popup) for a command.
QAction* ViewMenuRow(MainWindow* window, int id) {
  auto* menu = window->Menu(kMenuOptions)->findChild<QMenu*>("ViewMenu");
  if (!menu) return nullptr;
  emit menu->aboutToShow();
  if (auto* grids = menu->findChild<QMenu*>("GridMenu")) emit grids->aboutToShow();
  return menu->findChild<QAction*>(QString("View%1").arg(id));
}

// The pixels of the view's area as they are on the screen now.
QImage AreaPixels(CCirView* view) {
  QApplication::processEvents();
  return view->Area()->grab().toImage();
}

int PixelsThatDiffer(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// A window bar button of the view by its row name.
QAction* WindowBarButton(CCirView* view, const char* name) {
  auto* bar = view->findChild<QToolBar*>("WindowToolBar");
  return bar ? bar->findChild<QAction*>(name) : nullptr;
}

TEST_F(EditingWindowTest, ViewMenuSwitchesChangeTheDrawing) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  GridTextRecord& note = *view->Doc().circuit.NewGridText();
  note.text = "A NOTE OF SOME LENGTH";
  note.x = 10;
  note.y = 10;
  note.page = view->ActiveSchematicPage();
  view->UpdateView(kViewUpdateFull);
  QAction* gridText = ViewMenuRow(window, 17402);
  ASSERT_NE(gridText, nullptr);
  EXPECT_TRUE(gridText->isEnabled());
  EXPECT_TRUE(gridText->isChecked()) << "a new drawing shows its grid texts";
  const QImage shown = AreaPixels(view);
  gridText->trigger();
  EXPECT_FALSE(view->Doc().circuit.viewFlags & 16);
  const QImage hidden = AreaPixels(view);
  EXPECT_GT(PixelsThatDiffer(shown, hidden), 50) << "the grid text left the drawing";
  EXPECT_FALSE(ViewMenuRow(window, 17402)->isChecked());
  EXPECT_TRUE(view->Doc().edited) << "the switch is kept with the drawing";
  ViewMenuRow(window, 17402)->trigger();
  EXPECT_EQ(PixelsThatDiffer(shown, AreaPixels(view)), 0) << "and comes back";

  // The other switches flip their own flags through the same menu.
  for (int id : {17400, 17403, 17405, 17408, 17406, 17407}) {
    const int before = DisplayOptionChecked(view->Doc(), id);
    QAction* row = ViewMenuRow(window, id);
    ASSERT_NE(row, nullptr) << id;
    EXPECT_EQ(row->isChecked(), before == 1) << id;
    row->trigger();
    EXPECT_EQ(DisplayOptionChecked(view->Doc(), id), 1 - before) << id;
    ViewMenuRow(window, id)->trigger();
  }
}

TEST_F(EditingWindowTest, GridStylesFromTheMenuAndTheWindowBarsGridButton) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  view->Doc().gridKind = 17421;
  view->UpdateView(kViewUpdateFull);
  const QImage none = AreaPixels(view);
  QAction* grids = ViewMenuRow(window, 17422);
  ASSERT_NE(grids, nullptr);
  EXPECT_EQ(grids->text(), "Grids");
  EXPECT_EQ(ViewMenuRow(window, 17425)->text(), QString("Bold Grids User (%1)").arg(view->Doc().gridUser));
  grids->trigger();
  EXPECT_EQ(view->Doc().gridKind, 17422);
  const QImage dots = AreaPixels(view);
  EXPECT_GT(PixelsThatDiffer(none, dots), 100) << "the grid's dots are drawn";
  ViewMenuRow(window, 17423)->trigger();
  const QImage bold = AreaPixels(view);
  EXPECT_GT(PixelsThatDiffer(dots, bold), 10) << "every fifth dot is bold";
  // The window bar's Grid button is down while a grid shows; its arrow lists the styles.
  QAction* button = WindowBarButton(view, "GRID");
  ASSERT_NE(button, nullptr);
  UpdateWindowToolBar(*view);
  EXPECT_TRUE(button->isCheckable());
  EXPECT_TRUE(button->isChecked());
  auto* tool = qobject_cast<QToolButton*>(view->findChild<QToolBar*>("WindowToolBar")->widgetForAction(button));
  ASSERT_TRUE(tool && tool->menu());
  emit tool->menu()->aboutToShow();
  const QList<QAction*> rows = tool->menu()->actions();
  ASSERT_EQ(rows.size(), 5);
  EXPECT_TRUE(rows[2]->isChecked()) << "Bold Grids 5 is the style";
  // Choosing the style already set turns the grid off: the drawing is as without one.
  rows[2]->trigger();
  EXPECT_EQ(view->Doc().gridKind, 17421);
  EXPECT_EQ(PixelsThatDiffer(none, AreaPixels(view)), 0);
  UpdateWindowToolBar(*view);
  EXPECT_FALSE(button->isChecked());
}

TEST_F(EditingWindowTest, RubberbandingIsAPreferenceTheViewSwitches) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  Preferences().rubberBanding = 0;
  PublishPreferences();
  QAction* row = ViewMenuRow(window, 19710);
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->isChecked());
  row->trigger();
  EXPECT_TRUE(EditorPrefs().rubberBanding);
  EXPECT_EQ(Preferences().rubberBanding, 1) << "saved with the preferences";
  // Ctrl+Shift+R over the drawing switches it back.
  view->Area()->setFocus();
  QTest::keyClick(view->Area(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(EditorPrefs().rubberBanding);
  EXPECT_EQ(Preferences().rubberBanding, 0);
  QAction* button = WindowBarButton(view, "RUBBER");
  ASSERT_NE(button, nullptr);
  button->trigger();
  EXPECT_TRUE(EditorPrefs().rubberBanding);
  ViewMenuRow(window, 19710);
  window->OnIdle();
  EXPECT_TRUE(ViewMenuRow(window, 19710)->isChecked());
  row->trigger();
}

TEST_F(EditingWindowTest, ClearCutWireFromTheEditMenuCutsAtTheBox) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  const int page = view->ActiveSchematicPage();
  // Two wires: one across where the box is drawn, one below it.
  for (int y : {20, 24}) {
    CircuitElement* wire = doc.circuit.NewElement();
    wire->kind = kElementWire;
    wire->x1 = 4, wire->y1 = y, wire->x2 = 40, wire->y2 = y;
    wire->page = page;
  }
  view->UpdateView(kViewUpdateFull);
  // The box drawn by mouse over the middle of the first wire selects it.
  Drag(view, {15, 18}, {25, 22});
  ASSERT_TRUE(HasBox(doc));
  window->OnIdle();
  QAction* clear = window->Action(17215);
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->text(), "Cl&ear Cut Wire\tCtrl+Del");
  EXPECT_TRUE(clear->isEnabled());
  clear->trigger();
  std::vector<std::pair<GridPoint, GridPoint>> wires;
  for (const CircuitElement* w : Elements(view, kElementWire)) wires.push_back({{w->x1, w->y1}, {w->x2, w->y2}});
  ASSERT_EQ(wires.size(), 3u) << "the first wire leaves two pieces, the second is whole";
  int pieces = 0;
  for (const auto& [a, b] : wires)
    if (a.y == 20) {
      ++pieces;
      EXPECT_TRUE((a.x == 4 && b.x == 15) || (a.x == 25 && b.x == 40) || (b.x == 4 && a.x == 15) || (b.x == 25 && a.x == 40))
          << a.x << ".." << b.x;
    }
  EXPECT_EQ(pieces, 2);
  window->OnIdle();
  EXPECT_FALSE(window->Action(17215)->isEnabled()) << "nothing is selected any more";
  // Undo brings the wire back whole.
  window->Command(57643);
  EXPECT_EQ(Elements(view, kElementWire).size(), 2u);
}

TEST_F(EditingWindowTest, ColorOfTheSelectedTextsAndResetNodePositionsFromTheEditMenu) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  GridTextRecord& note = *doc.circuit.NewGridText();
  note.text = "COLOURED";
  note.x = 10;
  note.y = 10;
  note.page = view->ActiveSchematicPage();
  view->UpdateView(kViewUpdateFull);
  const QImage before = AreaPixels(view);
  window->OnIdle();
  EXPECT_FALSE(window->Action(17450)->isEnabled()) << "nothing selected";
  note.style.flags |= kStyleSelected;
  window->OnIdle();
  ASSERT_TRUE(window->Action(17450)->isEnabled());
  int offered = -1;
  auto saved = TextColorChooser();
  TextColorChooser() = [&](QWidget*, int start) {
    offered = start;
    return 2;
  };
  window->Action(17450)->trigger();
  TextColorChooser() = saved;
  EXPECT_GE(offered, 0) << "the dialog opened on the text's colour";
  EXPECT_EQ(note.font.colour, 2);
  // Unselected again, the text shows in its new colour.
  note.style.flags &= ~kStyleSelected;
  view->UpdateView(kViewUpdateFull);
  EXPECT_GT(PixelsThatDiffer(before, AreaPixels(view)), 20) << "the text is drawn in its new colour";
  // Reset Node Positions: a part's hidden values show again.
  CircuitElement* part = doc.circuit.NewElement();
  part->kind = kElementPart;
  part->page = view->ActiveSchematicPage();
  part->showCurrent = 0;
  window->OnIdle();
  ASSERT_TRUE(window->Action(17456)->isEnabled());
  window->Action(17456)->trigger();
  EXPECT_EQ(part->showCurrent, 1);
}

TEST_F(EditingWindowTest, CtrlBMovesTheSelectedGridTextsToTheTextPage) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  CCirDoc& doc = view->Doc();
  const int textPage = TextPageForMovedText(doc);
  ASSERT_GE(textPage, 0) << "a new schematic has a text page";
  GridTextRecord& statement = *doc.circuit.NewGridText();
  statement.text = ".TRAN 1n 10n";
  statement.x = 10;
  statement.y = 10;
  statement.page = view->ActiveSchematicPage();
  view->UpdateView(kViewUpdateFull);
  // Selected with a click on it; Ctrl+B sends it over.
  QTest::mouseClick(view->Area(), Qt::LeftButton, {}, At(view, {11, 10}));
  ASSERT_TRUE(statement.style.IsSelected());
  view->Area()->setFocus();
  QTest::keyClick(view->Area(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_TRUE(doc.circuit.gridTexts.empty());
  const std::string& text = doc.circuit.pages[static_cast<std::size_t>(textPage)].text->Text();
  EXPECT_NE(text.find(".TRAN 1n 10n\r\n"), std::string::npos) << text;
  EXPECT_EQ(view->PanePage(view->ActivePane()), textPage) << "the pane shows the text page";
  CTxtEditWnd* editor = view->PageEditor(textPage);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(QString::fromStdString(editor->Editor().GetSelectedText()).trimmed(), ".TRAN 1n 10n");
  // One undo takes it back onto the drawing.
  window->Command(57643);
  EXPECT_EQ(doc.circuit.gridTexts.size(), 1u);
}

TEST_F(EditingWindowTest, EnterOpensTheOneSelectedObjectsEditor) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  const ComponentDefinition* resistor = Component("Resistor");
  ASSERT_NE(resistor, nullptr);
  PlacementComponent() = resistor;
  view->SetMode(cirview::kModeComponent);
  int opened = 0;
  view->PartEditor() = [](CircuitElement&) { return true; };
  Press(view, {10, 10});
  Release(view, {10, 10});
  view->SetMode(cirview::kModeSelect);
  ASSERT_EQ(Elements(view, kElementPart).size(), 1u);
  CircuitElement* part = Elements(view, kElementPart)[0];
  part->style.flags |= kStyleSelected;
  // The part attribute dialog opens; a timer closes it.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      ++opened;
      modal->close();
    }
  });
  closer.start(20);
  view->Area()->setFocus();
  QTest::keyClick(view->Area(), Qt::Key_Return);
  EXPECT_EQ(opened, 1) << "Enter opened the part's dialog";
  // Two objects selected: Enter opens nothing.
  GridTextRecord& other = *view->Doc().circuit.NewGridText();
  other.text = "X";
  other.page = view->ActiveSchematicPage();
  other.style.flags |= kStyleSelected;
  QTest::keyClick(view->Area(), Qt::Key_Return);
  EXPECT_EQ(opened, 1);
  closer.stop();
}

TEST_F(EditingWindowTest, ThePlacementOutlineFollowsThePointerInComponentMode) {
  CCirView* view = NewSchematic();
  ASSERT_NE(view, nullptr);
  const ComponentDefinition* resistor = Component("Resistor");
  ASSERT_NE(resistor, nullptr);
  PlacementComponent() = resistor;
  EditorPrefs().componentCursor = true;
  view->SetMode(cirview::kModeComponent);
  view->UpdateView(kViewUpdateFull);
  const QImage empty = AreaPixels(view);
  MoveTo(view, {20, 20}, Qt::NoButton);
  ASSERT_TRUE(view->Outline().Shown());
  EXPECT_EQ(view->Outline().World(), (GridPoint{20, 20}));
  const QImage at20 = AreaPixels(view);
  const QRect drawn = view->Outline().AreaRect(*view);
  ASSERT_FALSE(drawn.isEmpty());
  EXPECT_GT(PixelsThatDiffer(empty.copy(drawn), at20.copy(drawn)), 20) << "the resistor's outline is drawn there";
  EXPECT_EQ(view->Area()->cursor().shape(), Qt::BlankCursor) << "the outline stands for the pointer";
  EXPECT_TRUE(view->Doc().circuit.elements.empty()) << "nothing is placed by moving";
  // It follows the pointer, and the old place is clean again.
  MoveTo(view, {30, 24}, Qt::NoButton);
  EXPECT_EQ(view->Outline().World(), (GridPoint{30, 24}));
  const QImage at30 = AreaPixels(view);
  EXPECT_EQ(PixelsThatDiffer(empty.copy(drawn), at30.copy(drawn)), 0);
  // Shift held: no outline, the Select pointer.
  QTest::keyPress(view->Area(), Qt::Key_Shift, Qt::ShiftModifier);
  view->AreaModifiers(Qt::ShiftModifier);
  MoveTo(view, {31, 24}, Qt::NoButton, Qt::ShiftModifier);
  EXPECT_FALSE(view->Outline().Shown());
  EXPECT_EQ(view->Area()->cursor().shape(), Qt::ArrowCursor);
  QTest::keyRelease(view->Area(), Qt::Key_Shift);
  // Select mode: no outline, the arrow; Wire mode: its own pointer.
  view->SetMode(cirview::kModeSelect);
  MoveTo(view, {20, 20}, Qt::NoButton);
  EXPECT_FALSE(view->Outline().Shown());
  EXPECT_EQ(view->Area()->cursor().shape(), Qt::ArrowCursor);
  view->SetMode(cirview::kModeWire);
  MoveTo(view, {21, 20}, Qt::NoButton);
  EXPECT_EQ(view->Area()->cursor().shape(), Qt::BitmapCursor);
  // A click in Component mode places the part where the outline was.
  view->SetMode(cirview::kModeComponent);
  view->PartEditor() = [](CircuitElement&) { return true; };
  MoveTo(view, {20, 20}, Qt::NoButton);
  Press(view, {20, 20});
  EXPECT_FALSE(view->Outline().Shown());
  Release(view, {20, 20});
  ASSERT_EQ(Elements(view, kElementPart).size(), 1u);
  EXPECT_EQ(Elements(view, kElementPart)[0]->x1, 20);
}

}  // namespace
}  // namespace qv::test_ui
