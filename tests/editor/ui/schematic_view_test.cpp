// The schematic window offscreen: a fixture schematic drawn exactly at 100 %, the object
// under given points, zoom, scrolling by keys, wheel and scroll bars, page tabs, splits,
// the crosshair, and the example schematic drawn by the program itself.
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QScrollBar>
#include <QWheelEvent>

#include "circuit/attribute_names.h"
#include "circuit/circuit_file.h"
#include "circuit/load_circuit.h"
#include "circuit/node_numbering.h"
#include "core/undo_list.h"
#include "editor/page_operations.h"
#include "editor/page_renderer.h"
#include "editor/schematic_view_link.h"
#include "editor/view_coordinates.h"
#include "editor/ui/page_tab_bar.h"
#include "editor/ui/text_edit_window.h"
#include "platform/shared_cursors.h"
#include "tests/editor/ui/schematic_window_fixture.h"

namespace qv::test_ui {
namespace {

using namespace cirview;

// The colour of every pixel of a run along x (y fixed) or along y (x fixed), inclusive.
void ExpectRow(const QImage& image, int y, int x1, int x2, const QColor& color, const char* what) {
  for (int x = x1; x <= x2; ++x) EXPECT_EQ(image.pixelColor(x, y), color) << what << " at " << x << "," << y;
}
void ExpectColumn(const QImage& image, int x, int y1, int y2, const QColor& color, const char* what) {
  for (int y = y1; y <= y2; ++y) EXPECT_EQ(image.pixelColor(x, y), color) << what << " at " << x << "," << y;
}

TEST_F(SchematicWindowTest, ShapeLinesAt100PercentLightExactlyTheirPixels) {
  ASSERT_TRUE(OpenSchematic());
  ASSERT_DOUBLE_EQ(view->PaneZoom(kPaneBottomRight), 1.0);
  ASSERT_EQ(view->PaneOrigin(kPaneBottomRight), (GridPoint{0, 0}));
  const QImage image = Pane();
  const QColor part = Color(Doc().styles.componentColor);
  const QColor wire = Color(Doc().styles.wireColor);
  const QColor background = Color(Doc().styles.backgroundColor);
  ASSERT_NE(part, background);
  // R1 at grid (10, 10): the shape's lines (0,0)-(8,0) and (40,0)-(48,0) and its
  // rectangle (8,-4)-(40,4), moved to (80, 80): one pixel per fine unit, ends included.
  ExpectRow(image, 80, 80, 88, part, "left lead");
  ExpectRow(image, 80, 120, 128, part, "right lead");
  ExpectRow(image, 76, 88, 120, part, "body top");
  ExpectRow(image, 84, 88, 120, part, "body bottom");
  ExpectColumn(image, 88, 76, 84, part, "body left");
  ExpectColumn(image, 120, 76, 84, part, "body right");
  for (const QPoint p : {QPoint(100, 80), QPoint(100, 75), QPoint(100, 85), QPoint(87, 77), QPoint(79, 80)})
    EXPECT_EQ(image.pixelColor(p), background) << "outside the lines at " << p.x() << "," << p.y();
  // R2 at (20, 10) turned a quarter: its body (156,88)-(164,120).
  ExpectColumn(image, 156, 88, 120, part, "R2 left side");
  ExpectColumn(image, 160, 80, 88, part, "R2 upper lead");
  ExpectRow(image, 120, 156, 164, part, "R2 body end");
  // The wire from (16,10) to (20,10) between the two parts.
  ExpectRow(image, 80, 130, 158, wire, "wire");
  // The grid: one dot every 8 pixels in the colour opposite to the background.
  const QColor dot = background.lightness() > 127 ? QColor(0, 0, 0) : QColor(255, 255, 255);
  EXPECT_EQ(image.pixelColor(16, 16), dot);
  EXPECT_EQ(image.pixelColor(17, 16), background);
  EXPECT_EQ(image.pixelColor(16, 17), background);
}

// Node numbering, whoever asks for it (a compile does), has the drawing made again: the
// kept pane image would still show the node numbers and junctions of before.
TEST_F(SchematicWindowTest, NumberingNodesDrawsThePanesAgain) {
  ASSERT_TRUE(OpenSchematic());
  Pane();
  const int drawn = view->RenderCount();
  Pane();
  ASSERT_EQ(view->RenderCount(), drawn) << "a kept image is not drawn again";
  ASSERT_EQ(NumberNodes(Doc().circuit), kMsgOk);
  Pane();
  EXPECT_GT(view->RenderCount(), drawn);
}

TEST_F(SchematicWindowTest, FilledShapesAndTextsAreDrawn) {
  ASSERT_TRUE(OpenSchematic());
  const QImage image = Pane();
  const QColor part = Color(Doc().styles.componentColor);
  // D1 at (10, 20): its triangle (16,-8)-(16,8)-(32,0) is filled.
  EXPECT_EQ(image.pixelColor(80 + 20, 160), part) << "inside the filled triangle";
  EXPECT_EQ(image.pixelColor(80 + 24, 160 - 6), Color(Doc().styles.backgroundColor)) << "outside it";
  // The part names and the value are drawn in their attribute colour: some pixels of
  // "R1" above R1, "10K" below it, nothing where no text is.
  const QColor background = Color(Doc().styles.backgroundColor);
  const QColor dot = background.lightness() > 127 ? QColor(0, 0, 0) : QColor(255, 255, 255);
  auto inked = [&](QRect r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        n += c != background && !(c == dot && x % 8 == 0 && y % 8 == 0);  // grid dots aside
      }
    return n;
  };
  EXPECT_GT(inked(QRect(88, 56, 20, 12)), 10) << "R1";
  EXPECT_GT(inked(QRect(88, 88, 24, 12)), 10) << "10K";
  EXPECT_EQ(inked(QRect(300, 300, 20, 12)), 0);
}

TEST_F(SchematicWindowTest, TheObjectUnderThePointer) {
  ASSERT_TRUE(OpenSchematic());
  SchematicArea* area = view->Area();
  struct Case {
    QPoint at;
    std::string readout;
    std::string description;
  };
  const Case cases[] = {{{100, 80}, "Grid 13,10", "R1 Fixture Resistor"},
                        {{160, 100}, "Grid 20,13", "R2 Fixture Resistor"},
                        {{300, 300}, "Grid 38,38", ""}};
  for (const Case& c : cases) {
    QTest::mouseMove(area, c.at);
    QApplication::processEvents();
    EXPECT_EQ(view->LineReadout(), c.readout);
    EXPECT_EQ(view->PointerDescription(), c.description) << c.at.x() << "," << c.at.y();
  }
  // Over the wire: its node and the names of the node.
  QTest::mouseMove(area, QPoint(140, 80));
  QApplication::processEvents();
  EXPECT_EQ(view->PointerDescription().rfind("Node Names=", 0), 0u) << view->PointerDescription();
  // The pointer position is the page's last pointer position.
  EXPECT_EQ(Doc().circuit.pages[0].lastPointer, (GridPoint{18, 10}));
}

TEST_F(SchematicWindowTest, ZoomStepsFromTheMenuKeysAndWheel) {
  ASSERT_TRUE(OpenSchematic());
  EXPECT_TRUE(Enabled(cmd::kZoomIn));
  EXPECT_TRUE(Enabled(cmd::kZoomOut));
  window->Command(cmd::kZoomIn);
  EXPECT_DOUBLE_EQ(view->PaneZoom(kPaneBottomRight), 2.0 / 3);
  view->Area()->setFocus();
  QTest::keyClick(view->Area(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(view->PaneZoom(kPaneBottomRight), 0.5);
  QTest::keyClick(view->Area(), Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(view->PaneZoom(kPaneBottomRight), 2.0 / 3);
  // A wheel turned towards the user with Ctrl enlarges, away from the user reduces.
  auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent event(QPointF(200, 200), view->Area()->mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->Area(), &event);
  };
  wheel(-120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(view->PaneZoom(kPaneBottomRight), 0.5);
  wheel(120, Qt::ControlModifier);
  wheel(120, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(view->PaneZoom(kPaneBottomRight), 1.0);
  // The ends of the ladder disable their command.
  for (int i = 0; i < 12; ++i) window->Command(cmd::kZoomOut);
  EXPECT_DOUBLE_EQ(view->PaneZoom(kPaneBottomRight), 8.0);
  EXPECT_FALSE(Enabled(cmd::kZoomOut));
  EXPECT_TRUE(Enabled(cmd::kZoomIn));
  EXPECT_DOUBLE_EQ(Doc().zoom, 8.0) << "the document's last zoom";
  // The pages keep their zoom per page: the second page is still at 100 %.
  view->ShowPageInPane(kPaneBottomRight, 1);
  EXPECT_DOUBLE_EQ(view->PaneZoom(kPaneBottomRight), 1.0);
}

TEST_F(SchematicWindowTest, ScrollingByKeysWheelAndScrollBars) {
  ASSERT_TRUE(OpenSchematic());
  SchematicArea* area = view->Area();
  area->setFocus();
  auto origin = [&] { return view->PaneOrigin(kPaneBottomRight); };
  QTest::keyClick(area, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(origin(), (GridPoint{0, 48}));
  QTest::keyClick(area, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(origin(), (GridPoint{48, 48}));
  QTest::keyClick(area, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(origin(), (GridPoint{0, 0}));
  QTest::keyClick(area, Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(origin(), (GridPoint{0, 0})) << "never before the origin";
  const GridRect pane = view->PaneRect(kPaneBottomRight);
  QTest::keyClick(area, Qt::Key_PageDown);
  EXPECT_EQ(origin().y, std::min(pane.bottom - pane.top, ScrollLimit(Doc().circuit.pages[0].extent.bottom)));
  QTest::keyClick(area, Qt::Key_Home, Qt::ControlModifier);
  // One line per wheel message.
  QWheelEvent down(QPointF(100, 100), area->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(area, &down);
  EXPECT_EQ(origin(), (GridPoint{0, 48}));
  // The scroll bar follows, and moving it scrolls.
  QScrollBar* bar = view->VerticalBar(kPaneBottomRight);
  EXPECT_EQ(bar->value(), 48);
  EXPECT_EQ(bar->maximum(), ScrollLimit(Doc().circuit.pages[0].extent.bottom));
  bar->setValue(96);
  EXPECT_EQ(origin(), (GridPoint{0, 96}));
  // Far beyond the end stops at 8 x extent + 1600.
  EXPECT_TRUE(view->ScrollPane(kPaneBottomRight, 100000, -1));
  EXPECT_EQ(origin().x, ScrollLimit(Doc().circuit.pages[0].extent.right));
}

TEST_F(SchematicWindowTest, ScrollingRepaintsOnlyTheUncoveredBandAndMatchesAFullDrawing) {
  ASSERT_TRUE(OpenSchematic());
  for (double zoom : {1.0, 4.0 / 3}) {
    view->SetPaneZoom(kPaneBottomRight, zoom);
    view->ScrollPane(kPaneBottomRight, 0, 0);
    (void)Pane();
    const int before = view->RenderCount();
    ASSERT_TRUE(view->ScrollBy(kPaneBottomRight, kLineScroll, kLineScroll));
    const QImage scrolled = Pane();
    EXPECT_EQ(view->RenderCount() - before, 2) << "two bands, not the whole pane";
    view->UpdateView(kViewUpdateFull);
    const QImage fresh = Pane();
    ASSERT_EQ(scrolled.size(), fresh.size());
    int differing = 0;
    for (int y = 0; y < fresh.height(); ++y)
      for (int x = 0; x < fresh.width(); ++x) differing += scrolled.pixel(x, y) != fresh.pixel(x, y);
    EXPECT_EQ(differing, 0) << "zoom " << zoom;
  }
}

TEST_F(SchematicWindowTest, PageTabsChooseThePage) {
  ASSERT_TRUE(OpenSchematic());
  CPageTabBar* tabs = view->TabBar(kPaneBottomRight);
  ASSERT_TRUE(tabs->isVisible());
  const std::vector<PlacedTab> placed = LayoutTabs(tabs->State());
  ASSERT_GE(placed.size(), 3u);
  EXPECT_EQ(placed[0].page, 0);
  // A click on the second tab's middle shows its page.
  const PlacedTab& second = placed[1];
  QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier,
                    QPoint(second.x + (tabs->height() - 2) / 2 + second.textWidth / 2, tabs->height() / 2));
  EXPECT_EQ(view->PanePage(kPaneBottomRight), 1);
  // Ctrl+PageDown goes on to the text page, whose editor takes the pane.
  view->Area()->setFocus();
  QTest::keyClick(view->Area(), Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(view->PanePage(kPaneBottomRight), 2);
  CTxtEditWnd* editor = view->PageEditor(2);
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->Editor().Text(), ".TRAN 1U 100U\r\n");
  // The pane's scroll bars drive the text.
  EXPECT_TRUE(view->VerticalBar(kPaneBottomRight)->isVisible());
  // Ctrl+G from the editor goes back to the schematic page.
  QTest::keyClick(editor, Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(view->PanePage(kPaneBottomRight), 1);
  EXPECT_FALSE(editor->isVisible());
}

TEST_F(SchematicWindowTest, PageEditsAreUndoneFromTheMenu) {
  ASSERT_TRUE(OpenSchematic());
  EXPECT_EQ(RenamePage(Doc(), 1, "Power"), kMsgOk);
  EXPECT_TRUE(Enabled(cmd::kEditUndo));
  window->Command(cmd::kEditUndo);
  EXPECT_EQ(Doc().circuit.pages[1].name, "Second");
  window->Command(cmd::kEditRedo);
  EXPECT_EQ(Doc().circuit.pages[1].name, "Power");
}

TEST_F(SchematicWindowTest, SplitsShowTheDrawingAndTheText) {
  ASSERT_TRUE(OpenSchematic());
  EXPECT_EQ(view->CommandEnabled(kRemoveSplits), 0);
  view->HandleCommand(kSplitVertical);
  EXPECT_TRUE(view->PaneExists(kPaneTopLeft));
  EXPECT_TRUE(view->PaneExists(kPaneTopRight));
  EXPECT_FALSE(view->PaneExists(kPaneBottomRight));
  EXPECT_TRUE(view->PaneShowsSchematic(kPaneTopLeft));
  EXPECT_FALSE(view->PaneShowsSchematic(kPaneTopRight));
  EXPECT_TRUE(view->PageEditor(2)->isVisible());
  EXPECT_EQ(view->CommandEnabled(kRemoveSplits), 1);
  view->HandleCommand(kRemoveSplits);
  EXPECT_TRUE(view->PaneExists(kPaneBottomRight));
  EXPECT_FALSE(view->PaneExists(kPaneTopLeft));
}

TEST_F(SchematicWindowTest, ATextPageMovesToTheLastPaneThatAsksForIt) {
  ASSERT_TRUE(OpenSchematic());
  view->HandleCommand(kSplitVertical);
  ASSERT_EQ(view->PanePage(kPaneTopRight), 2);
  // The second schematic page becomes the current one; the freed pane still goes to the first.
  view->ShowPageInPane(kPaneTopLeft, 1);
  view->ShowPageInPane(kPaneTopLeft, 2);
  EXPECT_EQ(view->PanePage(kPaneTopLeft), 2);
  EXPECT_EQ(view->PanePage(kPaneTopRight), 0);
  EXPECT_TRUE(view->PaneShowsSchematic(kPaneTopRight));
  EXPECT_FALSE(view->PaneShowsSchematic(kPaneTopLeft));
}

TEST_F(SchematicWindowTest, TheCrosshairPassesThroughTheNearestGridPoint) {
  ASSERT_TRUE(OpenSchematic());
  Doc().circuit.viewFlags |= kShowCrosshair;
  view->Area()->setFocus();
  QApplication::processEvents();
  QTest::mouseMove(view->Area(), QPoint(101, 83));
  QApplication::processEvents();
  if (!view->Area()->hasFocus()) GTEST_SKIP() << "the offscreen window has no keyboard focus";
  EXPECT_EQ(view->CrosshairHorizontal().y1(), 80);
  EXPECT_EQ(view->CrosshairVertical().x1(), 104);
  view->HideCrosshair();
  EXPECT_TRUE(view->CrosshairHorizontal().isNull());
}

TEST_F(SchematicWindowTest, ADragOutsideThePaneScrollsIt) {
  ASSERT_TRUE(OpenSchematic());
  SchematicArea* area = view->Area();
  const GridRect pane = view->PaneRect(kPaneBottomRight);
  view->BeginDrag();
  QMouseEvent inside(QEvent::MouseMove, QPointF(100, 100), area->mapToGlobal(QPointF(100, 100)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(area, &inside);
  EXPECT_EQ(view->PaneOrigin(kPaneBottomRight), (GridPoint{0, 0}));
  const QPointF below(100, pane.bottom + 3), right(pane.right + 2, pane.bottom + 3);
  QMouseEvent out(QEvent::MouseMove, below, area->mapToGlobal(below), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(area, &out);
  EXPECT_EQ(view->PaneOrigin(kPaneBottomRight), (GridPoint{0, kLineScroll}));
  QMouseEvent corner(QEvent::MouseMove, right, area->mapToGlobal(right), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(area, &corner);
  EXPECT_EQ(view->PaneOrigin(kPaneBottomRight), (GridPoint{kLineScroll, 2 * kLineScroll})) << "both axes in one step";
  view->EndDrag();
  QApplication::sendEvent(area, &out);
  EXPECT_EQ(view->PaneOrigin(kPaneBottomRight), (GridPoint{kLineScroll, 2 * kLineScroll})) << "no drag, no scroll";
}

TEST_F(SchematicWindowTest, CursorsOfTheTabGripAndTheSplitters) {
  ASSERT_TRUE(OpenSchematic());
  CPageTabBar* tabs = view->TabBar(kPaneBottomRight);
  const int grip = tabs->width() - 3, before = tabs->width() - 6;
  QTest::mouseMove(tabs, QPoint(grip, 5));
  EXPECT_EQ(tabs->cursor().shape(), Qt::SizeHorCursor);
  QTest::mouseMove(tabs, QPoint(before, 5));
  EXPECT_EQ(tabs->cursor().shape(), Qt::ArrowCursor);
  {
    // While a wait cursor shows, nothing changes the cursor.
    WaitCursor busy;
    QTest::mouseMove(tabs, QPoint(grip, 5));
    EXPECT_EQ(tabs->cursor().shape(), Qt::ArrowCursor);
  }
  // Over the horizontal splitter box of the unsplit window: the north-south cursor.
  const GridRect box = view->Panes().horizontalBox;
  QTest::mouseMove(view->Area(), QPoint(box.left + 2, box.top + 1));
  EXPECT_EQ(view->Area()->cursor().shape(), Qt::SizeVerCursor);
  QTest::mouseMove(view->Area(), QPoint(100, 100));
  EXPECT_EQ(view->Area()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(SchematicWindowTest, TheNodeUnderThePointerIsHighlighted) {
  ASSERT_TRUE(OpenSchematic());
  QTest::mouseMove(view->Area(), QPoint(140, 80));
  QApplication::processEvents();
  const CircuitElement* wire = nullptr;
  for (const CircuitElement& e : Doc().circuit.elements)
    if (e.kind == kElementWire && e.page == 0) wire = &e;
  ASSERT_NE(wire, nullptr);
  EXPECT_GE(wire->wireNode, 1) << "numbered when the window drew it";
  EXPECT_EQ(Doc().highlightedNode, wire->wireNode);
  EXPECT_TRUE(wire->style.flags & kNodeHighlighted);
  QTest::mouseMove(view->Area(), QPoint(300, 300));
  QApplication::processEvents();
  EXPECT_FALSE(wire->style.flags & kNodeHighlighted);
}

TEST_F(SchematicWindowTest, GoToFlagShowsItsPageAroundTheFlag) {
  ASSERT_TRUE(OpenSchematic());
  EXPECT_TRUE(Enabled(kGoToFlag));
  test::WhenModalShows([](QWidget* dialog) {
    auto* list = dialog->findChild<QListWidget*>("Flags");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text().toStdString(), "Start");
    list->setCurrentRow(0);
    static_cast<QDialog*>(dialog)->accept();
  });
  window->Command(kGoToFlag);
  EXPECT_EQ(view->PanePage(kPaneBottomRight), 1);
  const GridRect r = view->PaneRect(kPaneBottomRight);
  const CenteredOrigin centred = CenterPointInPane({200, 150}, 1, r.right - r.left, r.bottom - r.top);
  EXPECT_EQ(view->PaneOrigin(kPaneBottomRight), centred.origin);
  const QPoint flag = view->WorldToClient({200, 150}, kPaneBottomRight);
  EXPECT_NEAR(flag.x(), (r.left + r.right) / 2, 1);
  EXPECT_NEAR(flag.y(), (r.top + r.bottom) / 2, 1);
}

// The drop-down arrow of the tool bar's Go To Flag button lists the flags; a flag chosen
// with the keys shows its page around it, as the dialog does.
TEST_F(SchematicWindowTest, TheFlagButtonsDropDownGoesToTheChosenFlag) {
  ASSERT_TRUE(OpenSchematic());
  auto* bar = view->findChild<QToolBar*>("WindowToolBar");
  ASSERT_NE(bar, nullptr);
  QToolButton* button = nullptr;
  for (QAction* action : bar->actions())
    if (action->data().toInt() == kGoToFlag) button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
  ASSERT_NE(button, nullptr);
  ASSERT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
  QStringList listed;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* item : menu->actions())
      if (!item->isSeparator()) listed << item->text();
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  // The arrow is the button's right edge.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
  QApplication::processEvents();
  EXPECT_EQ(listed, QStringList{"Start"});
  EXPECT_EQ(view->PanePage(kPaneBottomRight), 1);
  const QPoint flag = view->WorldToClient({200, 150}, kPaneBottomRight);
  const GridRect r = view->PaneRect(kPaneBottomRight);
  EXPECT_NEAR(flag.x(), (r.left + r.right) / 2, 1);
  EXPECT_NEAR(flag.y(), (r.top + r.bottom) / 2, 1);
}

TEST_F(SchematicWindowTest, PagesAddedAndDeletedFromTheMenu) {
  ASSERT_TRUE(OpenSchematic());
  window->Command(kAddPage);
  ASSERT_EQ(Doc().circuit.pages.size(), 5u);
  EXPECT_EQ(Doc().circuit.pages[4].name, "Page 5");
  EXPECT_EQ(view->PanePage(kPaneBottomRight), 4) << "the new page is shown";
  const std::vector<PlacedTab> tabs = LayoutTabs(view->TabBar(kPaneBottomRight)->State());
  EXPECT_EQ(tabs.back().page, 4) << "its tab is visible";
  test::WhenModalShows([](QWidget* dialog) {
    auto* list = dialog->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->count(); ++i) list->item(i)->setSelected(list->item(i)->text() == "Page 5");
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text() == "&OK") button->click();
  });
  window->Command(kDeletePage);
  EXPECT_EQ(Doc().circuit.pages.size(), 4u);
  EXPECT_LT(view->PanePage(kPaneBottomRight), 4);
  window->Command(cmd::kEditUndo);
  EXPECT_EQ(Doc().circuit.pages.size(), 5u) << "undone";
}

TEST_F(SchematicWindowTest, ShowingASchematicChangesNothingItsFileKeeps) {
  ASSERT_TRUE(OpenSchematic());
  // Drawn, looked at, pointed at: then saved.
  (void)Pane();
  QTest::mouseMove(view->Area(), QPoint(100, 80));
  QApplication::processEvents();
  EXPECT_FALSE(static_cast<CIODoc*>(document)->IsDirty());
  const fs::path shown = home.path() / "shown.cir";
  ASSERT_EQ(Doc().WriteToFile(shown.string()), kMsgOk);
  // The same file read without a window and written again.
  CCirDoc plain;
  ASSERT_EQ(LoadCircuitIntoDocument(&plain, (home.path() / "fixture.cir").string(), kLoadSilent | kLoadNoRecent1 | kLoadNoRecent2),
            kMsgOk);
  const fs::path unshown = home.path() / "unshown.cir";
  ASSERT_EQ(plain.WriteToFile(unshown.string()), kMsgOk);
  EXPECT_EQ(ReadFile(shown), ReadFile(unshown));
}

}  // namespace
}  // namespace qv::test_ui
