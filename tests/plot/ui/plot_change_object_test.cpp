// Change Object in a plot window, opened by a double click on a drawn object or by Enter:
// a polygon's points edited, added and removed row by row (its drawing follows, Ctrl+Z
// puts it back), its rows scrolled past nine points; a rectangle's hatch, round corners
// and anchoring; a line's arrow ends, which the next line drawn takes; a measure's ends
// put on other curves from the Scope menu (its value follows their stored points).
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <cmath>

#include <QMenu>
#include <QMenuBar>

#include "circuit/object_style_words.h"
#include "circuit/ui/object_style_controls.h"
#include "platform/color_chooser.h"
#include "plot/plot_labels.h"
#include "plot/plot_object_edit.h"
#include "plot/plot_objects.h"
#include "plot/polygon_points.h"
#include "plot/ui/plot_change_object_dialog.h"
#include "plot/ui/plot_commands.h"
#include "plot/ui/polygon_point_rows.h"
#include "tests/platform/dialog_controls.h"
#include "tests/plot/ui/plot_window_fixture.h"

namespace qv::test_plot {
namespace {

class PlotChangeObjectTest : public PlotWindowTest {
 protected:
  void SetUp() override {
    PlotWindowTest::SetUp();
    ASSERT_TRUE(OpenExample("rc_lowpass.ckt"));
    StartAndRun(cmd::kTransient);
    view = View();
    doc = Analysis();
    panel = &doc->Panel(doc->selectedPanel);
  }
  QPoint At(double x, double y) const { return QPoint(ValueToPixel(*panel, kAxisX, x), ValueToPixel(*panel, kAxisY, y)); }
  // A triangle clicked point by point and closed by a double click (four stored points).
  void DrawTriangle() {
    ASSERT_TRUE(view->Command(plotcmd::kPolygonMode));
    for (const QPoint& p : {At(0.2e-3, 0.2), At(0.6e-3, 0.3), At(0.4e-3, 0.8)})
      QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, At(0.4e-3, 0.8));
    ASSERT_EQ(PlotObjectsOf(*doc).size(), 1u);
    ASSERT_EQ(PlotObjectsOf(*doc)[0].points.size(), 4u);
    view->Command(plotcmd::kSelectMode);
  }
  void DragOnPlot(QPoint from, QPoint to) {
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
  }
  // Opens Change Object by a double click at the point; the action drives the dialog.
  void ChangeObjectAt(QPoint at, std::function<void(QWidget*)> action) {
    bool shown = false;
    test::WhenModalShows([&](QWidget* dialog) {
      shown = true;
      action(dialog);
    });
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(shown) << "no dialog";
  }
  // What the view shows without selection marks.
  QImage Unselected() {
    ClearObjectSelection(*doc);
    view->Redraw();
    return view->Picture();
  }
  // The Scope menu's item with the id, triggered as the user picks it (it must be enabled).
  void PickScopeItem(int id) {
    for (QAction* bar : window->Frame()->menuBar()->actions()) {
      if (!bar->menu() || bar->text().remove('&') != "Scope") continue;
      emit bar->menu()->aboutToShow();
      std::vector<QMenu*> menus{bar->menu()};
      for (std::size_t i = 0; i < menus.size(); ++i)
        for (QAction* action : menus[i]->actions()) {
          if (action->menu()) {
            emit action->menu()->aboutToShow();
            menus.push_back(action->menu());
          } else if (action->data().toInt() == id) {
            ASSERT_TRUE(action->isEnabled()) << id;
            action->trigger();
            return;
          }
        }
    }
    FAIL() << "no Scope item " << id;
  }
  // The panel that plots the expression, -1 when none.
  int PanelOf(const std::string& yText) const {
    for (int i = 0; i < doc->PanelCount(); ++i)
      if (doc->Panel(i).yText == yText) return i;
    return -1;
  }
  // The stored Y of the panel's curve at the X (the run's point with exactly that X).
  double StoredYAt(int index, double x) const {
    const PlotPanel& p = doc->Panel(index);
    for (int b = 0; b < doc->BranchCount(); ++b)
      for (int k = doc->BranchStart(p, b); k >= 0 && k <= doc->BranchEnd(p, b); ++k)
        if (doc->PointValue(p.xColumn, k) == x) return doc->PointValue(p.yColumn, k);
    ADD_FAILURE() << "no stored point at " << x;
    return NAN;
  }
  static bool RowShown(QWidget* dialog, int row) { return FindControl(dialog, kControlPolyX + row)->isVisible(); }
  CG2DView* view = nullptr;
  CG2DDoc* doc = nullptr;
  const PlotPanel* panel = nullptr;
};

TEST_F(PlotChangeObjectTest, APolygonsPointsAreEditedAddedAndRemoved) {
  DrawTriangle();
  const std::vector<PlotObjectPoint> drawn = PlotObjectsOf(*doc)[0].points;
  ChangeObjectAt(At(0.4e-3, 0.4), [&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Polygon");
    for (int row = 0; row < kPolygonRows; ++row) EXPECT_EQ(RowShown(dialog, row), row < 4) << row;
    EXPECT_FALSE(FindControl(dialog, kControlPolyScroll)->isVisible()) << "no scroll bar for four points";
    EXPECT_EQ(test::ControlText(dialog, kControlPolyX + 1), panel->FormatAxisValue(kAxisX, drawn[1].x));
    // The second point moves up and right; what was typed is shown in the axis's format.
    test::EnterIntoControl(dialog, kControlPolyX + 1, "0.8m");
    test::EnterIntoControl(dialog, kControlPolyY + 1, "0.9");
    EXPECT_EQ(test::ControlText(dialog, kControlPolyX + 1), panel->FormatAxisValue(kAxisX, 0.8e-3));
    // "+" puts a point (0, 0) before its row, "-" takes the row's point away.
    test::ClickControl(dialog, kControlPolyInsert + 2);
    EXPECT_TRUE(RowShown(dialog, 4));
    EXPECT_EQ(test::ControlText(dialog, kControlPolyY + 2), panel->FormatAxisValue(kAxisY, 0.0));
    test::EnterIntoControl(dialog, kControlPolyY + 2, "max");
    EXPECT_EQ(test::ControlText(dialog, kControlPolyY + 2), "MAX");
    test::ClickControl(dialog, kControlPolyRemove + 0);
    EXPECT_FALSE(RowShown(dialog, 4));
    // Every shown point's fields are wide enough to show their whole text.
    for (int row = 0; row < 4; ++row)
      for (int id : {kControlPolyX + row, kControlPolyY + row}) {
        auto* edit = dynamic_cast<QLineEdit*>(FindControl(dialog, id));
        ASSERT_TRUE(edit);
        EXPECT_GE(edit->width() - 8, edit->fontMetrics().horizontalAdvance(edit->text())) << "row " << row;
      }
    // With QV_SCREENSHOT_DIR set, the dialog as it stands now.
    if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
      dialog->grab().save(QString::fromStdString((fs::path(shots) / "polygon-dialog.png").string()));
    test::PressButton(dialog, kIdOk);
  });
  const PlotObject poly = PlotObjectsOf(*doc)[0];
  ASSERT_EQ(poly.points.size(), 4u);
  EXPECT_NEAR(poly.points[0].x, 0.8e-3, 1e-12);
  EXPECT_NEAR(poly.points[0].y, 0.9, 1e-12);
  EXPECT_EQ(poly.points[1].xMode, 0);
  EXPECT_EQ(poly.points[1].yMode, 2) << "tied to the plot's top";
  EXPECT_EQ(poly.points[2], drawn[2]);
  EXPECT_EQ(ObjectUndoLabel(*doc, false), "Change Object");
  // The drawing follows: an edge now runs to the moved point.
  const QImage changed = Unselected();
  EXPECT_GT(ColorPixelsNear(changed, At(0.8e-3, 0.9), 2, poly.style.colour), 0);
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(PlotObjectsOf(*doc)[0].points, drawn) << "undone";
  EXPECT_EQ(ColorPixelsNear(Unselected(), At(0.8e-3, 0.9), 2, poly.style.colour), 0);
  QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(PlotObjectsOf(*doc)[0].points.size(), 4u);
  EXPECT_NEAR(PlotObjectsOf(*doc)[0].points[0].x, 0.8e-3, 1e-12) << "redone";
}

TEST_F(PlotChangeObjectTest, APolygonKeepsThreePointsAndCancelKeepsAll) {
  DrawTriangle();
  const std::vector<PlotObjectPoint> drawn = PlotObjectsOf(*doc)[0].points;
  ChangeObjectAt(At(0.4e-3, 0.4), [&](QWidget* dialog) {
    test::ClickControl(dialog, kControlPolyRemove + 3);
    EXPECT_FALSE(RowShown(dialog, 3));
    test::ClickControl(dialog, kControlPolyRemove + 0);
    EXPECT_TRUE(RowShown(dialog, 2)) << "three points stay";
    test::PressButton(dialog, kIdCancel);
  });
  EXPECT_EQ(PlotObjectsOf(*doc)[0].points, drawn);
  EXPECT_TRUE(doc->objectHistory.undo.empty() || ObjectUndoLabel(*doc, false) != "Change Object");
}

TEST_F(PlotChangeObjectTest, TheRowsScrollPastNinePoints) {
  DrawTriangle();
  ChangeObjectAt(At(0.4e-3, 0.4), [&](QWidget* dialog) {
    // Eight points more before the first: twelve in all.
    for (int i = 0; i < 8; ++i) test::ClickControl(dialog, kControlPolyInsert + 0);
    auto* bar = FindControlAs<QScrollBar>(dialog, kControlPolyScroll);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 3);
    for (int row = 0; row < kPolygonRows; ++row) EXPECT_TRUE(RowShown(dialog, row)) << row;
    // A page down goes to the end: the rows show points 3 to 11, the drawn ones last.
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), 3);
    const std::vector<PlotObjectPoint>& drawn = PlotObjectsOf(*doc)[0].points;
    EXPECT_EQ(test::ControlText(dialog, kControlPolyX + 5), panel->FormatAxisValue(kAxisX, drawn[0].x));
    // A value typed in a scrolled row changes that point.
    test::EnterIntoControl(dialog, kControlPolyY + 8, "0.5");
    test::PressButton(dialog, kIdOk);
  });
  const PlotObject& poly = PlotObjectsOf(*doc)[0];
  ASSERT_EQ(poly.points.size(), 12u);
  EXPECT_EQ(poly.points[0], PlotObjectPoint{});
  EXPECT_NEAR(poly.points[11].y, 0.5, 1e-12);
}

TEST_F(PlotChangeObjectTest, ARectanglesHatchCornersAndAnchor) {
  const QPoint from = At(0.2e-3, 0.3), to = At(0.6e-3, 0.7);
  view->Command(plotcmd::kRectangleMode);
  DragOnPlot(from, to);
  view->Command(plotcmd::kSelectMode);
  ASSERT_EQ(PlotObjectsOf(*doc).size(), 1u);
  ASSERT_GE(PlotObjectsOf(*doc)[0].panel, 0) << "drawn on the curve's plot";
  const QRect before = QRect(from, to).normalized();
  ChangeObjectAt(QPoint(before.left(), before.center().y()), [&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Rectangle");
    EXPECT_TRUE(FindControlAs<QRadioButton>(dialog, kControlAnchorRelative)->isChecked());
    auto* plots = FindControlAs<QComboBox>(dialog, kControlAnchorPanel);
    ASSERT_NE(plots, nullptr);
    EXPECT_EQ(plots->currentText().toStdString(), panel->yText);
    test::ClickControl(dialog, kControlFillColour + 14);
    auto* pattern = FindControlAs<StyleComboBox>(dialog, kControlFillPattern);
    pattern->setCurrentIndex(pattern->findData(4));
    test::ClickControl(dialog, kControlRoundCorners);
    test::ClickControl(dialog, kControlAnchorAbsolute);
    EXPECT_FALSE(plots->isEnabled());
    test::PressButton(dialog, kIdOk);
  });
  const PlotObject& box = PlotObjectsOf(*doc)[0];
  EXPECT_EQ(box.style.fillColour, 14);
  EXPECT_EQ(box.style.fillPattern, 4);
  EXPECT_TRUE(box.styleFlags & 0x2) << "round corners";
  EXPECT_EQ(box.panel, -1) << "tied to the window";
  // It stays where it was on the screen.
  const RectValue d{0, 0, view->width(), view->height()};
  const PointValue a = ObjectPointToDevice(*doc, -1, box.anchors[0], box.anchors[1], d);
  const PointValue b = ObjectPointToDevice(*doc, -1, box.anchors[2], box.anchors[3], d);
  const QRect after = QRect(QPoint(a.x, a.y), QPoint(b.x, b.y)).normalized();
  EXPECT_LE((after.topLeft() - before.topLeft()).manhattanLength(), 2);
  EXPECT_LE((after.bottomRight() - before.bottomRight()).manhattanLength(), 2);
  // A hatch leaves gaps of the plot's background inside the box.
  const QImage picture = Unselected();
  const QPoint inside = before.center();
  EXPECT_GT(ColorPixelsNear(picture, inside, 4, 14), 0);
  EXPECT_GT(ColorPixelsNear(picture, inside, 4, doc->plotColors.backgroundColor), 0);
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_GE(PlotObjectsOf(*doc)[0].panel, 0) << "undone";
}

TEST_F(PlotChangeObjectTest, ALinesArrowEndsAreOneStyleWord) {
  const QPoint from = At(0.2e-3, 0.2), to = At(0.7e-3, 0.4);
  view->Command(plotcmd::kLineMode);
  DragOnPlot(from, to);
  view->Command(plotcmd::kSelectMode);
  ChangeObjectAt((from + to) / 2, [&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Line");
    EXPECT_EQ(FindControl(dialog, kControlFillPattern), nullptr) << "a line has no fill";
    auto* end = FindControlAs<StyleComboBox>(dialog, kControlEndArrow);
    auto* begin = FindControlAs<StyleComboBox>(dialog, kControlBeginArrow);
    end->setCurrentIndex(end->findData(4));
    begin->setCurrentIndex(begin->findData(0x2000));
    test::ClickControl(dialog, kControlBorderColour + 9);
    auto* weight = FindControlAs<QComboBox>(dialog, kControlWeight);
    weight->setCurrentIndex(2);
    test::PressButton(dialog, kIdOk);
  });
  const PlotObject& line = PlotObjectsOf(*doc)[0];
  EXPECT_EQ(line.styleFlags, 0x2004);
  EXPECT_EQ(line.style.colour, 9);
  EXPECT_EQ(line.style.weight, 3);
  EXPECT_GT(ColorPixelsNear(Unselected(), (from + to) / 2, 2, 9), 0);
  // Opened again, both combos show the ends chosen.
  PlotObjectsOf(*doc)[0].style.flags |= kPlotObjectSelected;
  test::WhenModalShows([](QWidget* dialog) {
    EXPECT_EQ(FindControlAs<StyleComboBox>(dialog, kControlEndArrow)->currentIndex(), 3);
    EXPECT_EQ(FindControlAs<StyleComboBox>(dialog, kControlBeginArrow)->currentIndex(), 2);
    test::PressButton(dialog, kIdCancel);
  });
  QTest::keyClick(view, Qt::Key_Return);
}

TEST_F(PlotChangeObjectTest, AMeasuresTextColourEndAndLockFromEnter) {
  ASSERT_TRUE(view->Command(plotcmd::kHorizontalTagMode));
  DragOnPlot(At(0.2e-3, 0.2), At(0.8e-3, 0.8));
  ASSERT_EQ(PlotObjectsOf(*doc).size(), 1u);
  view->Command(plotcmd::kSelectMode);
  ClearObjectSelection(*doc);
  PlotObjectsOf(*doc)[0].style.flags |= kPlotObjectSelected;
  ASSERT_TRUE(PlotObjectsOf(*doc)[0].styleFlags & kPlotObjectLocked) << "a new measure is locked";
  bool shown = false;
  test::WhenModalShows([&](QWidget* dialog) {
    shown = true;
    EXPECT_EQ(dialog->windowTitle(), "Measure");
    EXPECT_EQ(FindControl(dialog, kControlAnchorAbsolute), nullptr) << "a measure stays on its curves";
    test::ClickControl(dialog, kControlFillColour + 9);
    auto* end = FindControlAs<StyleComboBox>(dialog, kControlEndArrow);
    ASSERT_NE(end, nullptr);
    end->setCurrentIndex(end->findData(2));
    test::ClickControl(dialog, kControlObjectLock);
    test::PressButton(dialog, kIdOk);
  });
  QTest::keyClick(view, Qt::Key_Return);
  ASSERT_TRUE(shown);
  const PlotObject& measure = PlotObjectsOf(*doc)[0];
  EXPECT_EQ(measure.font.colour, 9);
  EXPECT_EQ(measure.styleFlags & 0xF, 2);
  EXPECT_FALSE(measure.styleFlags & kPlotObjectLocked);
  EXPECT_EQ(ObjectUndoLabel(*doc, false), "Change Object");
}

TEST_F(PlotChangeObjectTest, AMeasuresEndsMoveToTheCurvesChosenInAliasAndAlias2) {
  const int in = PanelOf("V(IN)"), out = PanelOf("V(OUT)");
  ASSERT_GE(in, 0);
  ASSERT_GE(out, 0);
  ASSERT_EQ(doc->Panel(in).plotGroup, doc->Panel(out).plotGroup) << "both curves on one plot";
  panel = &doc->Panel(out);
  // A vertical measure dragged along the output's rise (0.632 V one time constant after
  // the step, 0.95 V after three), far below the input's 1 V top.
  const auto rise = [](double t) { return 1.0 - std::exp(-(t - 0.1e-3) / 0.1e-3); };
  PickScopeItem(plotcmd::kVerticalTagMode);
  DragOnPlot(At(0.2e-3, rise(0.2e-3)), At(0.4e-3, rise(0.4e-3)));
  ASSERT_EQ(PlotObjectsOf(*doc).size(), 1u);
  const PlotObject drawn = PlotObjectsOf(*doc)[0];
  ASSERT_EQ(drawn.type, kPlotObjectMeasureV);
  ASSERT_EQ(drawn.panel, out);
  ASSERT_EQ(drawn.panel2, out);
  EXPECT_EQ(drawn.anchors[1], StoredYAt(out, drawn.anchors[0]));
  EXPECT_EQ(drawn.anchors[3], StoredYAt(out, drawn.anchors[2]));
  // The first end goes to the input: the same time, the input's stored value there.
  ClearObjectSelection(*doc);
  PlotObjectsOf(*doc)[0].style.flags |= kPlotObjectSelected;
  bool shown = false;
  test::WhenModalShows([&](QWidget* dialog) {
    shown = true;
    auto* first = FindControlAs<QComboBox>(dialog, kControlMeasureAlias);
    auto* second = FindControlAs<QComboBox>(dialog, kControlMeasureAlias2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->count(), static_cast<int>(doc->GroupPanels(doc->Panel(out).plotGroup).size()));
    EXPECT_EQ(first->currentText(), "V(OUT)");
    EXPECT_EQ(second->currentText(), "V(OUT)");
    first->setCurrentIndex(first->findText("V(IN)"));
    if (const char* shots = std::getenv("QV_SCREENSHOT_DIR"))
      dialog->grab().save(QString::fromStdString((fs::path(shots) / "measure-dialog.png").string()));
    test::PressButton(dialog, kIdOk);
  });
  PickScopeItem(plotcmd::kEditSelectedObject);
  ASSERT_TRUE(shown);
  PlotObject m = PlotObjectsOf(*doc)[0];
  EXPECT_EQ(m.panel, in);
  EXPECT_EQ(m.alias, doc->Panel(in).alias);
  EXPECT_EQ(m.panel2, out) << "the second end stays";
  EXPECT_EQ(m.anchors[0], drawn.anchors[0]) << "the end keeps its time";
  EXPECT_EQ(m.anchors[1], StoredYAt(in, m.anchors[0]));
  EXPECT_NEAR(m.anchors[1], 1.0, 1e-9) << "the input's top";
  EXPECT_EQ(m.anchors[3], drawn.anchors[3]);
  EXPECT_EQ(MeasureValueText(*doc, m), doc->Panel(in).FormatAxisValue(kAxisY, std::abs(m.anchors[1] - m.anchors[3])));
  EXPECT_NEAR(std::abs(m.anchors[1] - m.anchors[3]), 1.0 - rise(m.anchors[2]), 5e-3) << "the run's output against its closed form";
  EXPECT_EQ(ObjectUndoLabel(*doc, false), "Change Object");
  // The second end too: both on the input's top, the measure reads nothing between them.
  test::WhenModalShows([&](QWidget* dialog) {
    auto* second = FindControlAs<QComboBox>(dialog, kControlMeasureAlias2);
    EXPECT_EQ(FindControlAs<QComboBox>(dialog, kControlMeasureAlias)->currentText(), "V(IN)");
    second->setCurrentIndex(second->findText("V(IN)"));
    test::PressButton(dialog, kIdOk);
  });
  QTest::keyClick(view, Qt::Key_Return);
  m = PlotObjectsOf(*doc)[0];
  EXPECT_EQ(m.panel2, in);
  EXPECT_EQ(m.alias2, doc->Panel(in).alias);
  EXPECT_EQ(m.anchors[3], StoredYAt(in, m.anchors[2]));
  EXPECT_EQ(MeasureValueText(*doc, m), doc->Panel(in).FormatAxisValue(kAxisY, 0.0));
  // Undone step by step, the ends come back to the output.
  PickScopeItem(plotcmd::kObjectUndo);
  EXPECT_EQ(PlotObjectsOf(*doc)[0].panel2, out);
  PickScopeItem(plotcmd::kObjectUndo);
  EXPECT_EQ(PlotObjectsOf(*doc)[0].panel, out);
  EXPECT_EQ(PlotObjectsOf(*doc)[0].anchors[1], drawn.anchors[1]);
}

TEST_F(PlotChangeObjectTest, TheNextObjectOfATypeTakesTheEndsLastChosen) {
  // A new measure has an end arrow and is locked; a new line has plain ends.
  PickScopeItem(plotcmd::kHorizontalTagMode);
  DragOnPlot(At(0.2e-3, 0.5), At(0.6e-3, 0.5));
  ASSERT_EQ(PlotObjectsOf(*doc).size(), 1u);
  EXPECT_EQ(PlotObjectsOf(*doc)[0].styleFlags, 0x0001 | kPlotObjectLocked);
  const QPoint from = At(0.2e-3, 0.2), to = At(0.7e-3, 0.4);
  PickScopeItem(plotcmd::kLineMode);
  DragOnPlot(from, to);
  ASSERT_EQ(PlotObjectsOf(*doc).size(), 2u);
  EXPECT_EQ(PlotObjectsOf(*doc)[1].styleFlags, 0);
  PickScopeItem(plotcmd::kSelectMode);
  ChangeObjectAt((from + to) / 2, [&](QWidget* dialog) {
    auto* end = FindControlAs<StyleComboBox>(dialog, kControlEndArrow);
    auto* begin = FindControlAs<StyleComboBox>(dialog, kControlBeginArrow);
    end->setCurrentIndex(end->findData(8));
    begin->setCurrentIndex(begin->findData(0x1000));
    test::PressButton(dialog, kIdOk);
  });
  ASSERT_EQ(PlotObjectsOf(*doc)[1].styleFlags, 0x1008);
  // The next line has the same ends; a rectangle keeps its own (none).
  const QPoint from2 = At(0.3e-3, 0.6), to2 = At(0.8e-3, 0.7);
  PickScopeItem(plotcmd::kLineMode);
  DragOnPlot(from2, to2);
  PickScopeItem(plotcmd::kRectangleMode);
  DragOnPlot(At(0.25e-3, 0.25), At(0.35e-3, 0.35));
  ASSERT_EQ(PlotObjectsOf(*doc).size(), 4u);
  EXPECT_EQ(PlotObjectsOf(*doc)[2].styleFlags, 0x1008);
  EXPECT_EQ(PlotObjectsOf(*doc)[3].styleFlags, 0);
  // Cancel stores nothing: a measure whose lock is cleared and then cancelled leaves the
  // next measure locked.
  PickScopeItem(plotcmd::kSelectMode);
  ClearObjectSelection(*doc);
  PlotObjectsOf(*doc)[0].style.flags |= kPlotObjectSelected;
  test::WhenModalShows([](QWidget* dialog) {
    test::ClickControl(dialog, kControlObjectLock);
    test::PressButton(dialog, kIdCancel);
  });
  PickScopeItem(plotcmd::kEditSelectedObject);
  EXPECT_EQ(GetGraphicObjectStyleWord(kPlotObjectMeasureH), 0x0001);
}

}  // namespace
}  // namespace qv::test_plot
