// The analysis windows the way a user works in them, with the keys and clicks a user
// gives (QTest offscreen, xdotool through the server on Xvfb): starting and leaving
// analyses among several open circuits, runs that leave the circuit unchanged, automatic
// ranges on log axes, Esc during a run, and the colours of a stepped family.
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QMdiArea>
#include <QComboBox>
#include <QMenuBar>
#include <cmath>
#include <functional>
#include <set>

#include "analysis/limits_row.h"
#include "core/text_utils.h"
#include "expr/run_data.h"
#include "analysis/ui/limits_window.h"
#include "app/run_entry.h"
#include "app/ui/analysis_modes.h"
#include "plot/branch_colors.h"
#include "plot/g2d_doc.h"
#include "plot/plot_labels.h"
#include "plot/plot_objects.h"
#include "analysis/limits_fields.h"
#include <QCheckBox>
#include "plot/ui/plot_commands.h"
#include "plot/ui/g2d_view.h"
#include "plot/ui/analysis_window.h"
#include "plot/ui/plot_painter.h"
#include "plot/ui/plot_properties_sheet.h"
#include "tests/platform/dialog_controls.h"
#include "tests/plot/ui/property_sheet_pages.h"
#include "tests/app/ui/main_window_fixture.h"
#include "tests/platform/qt_input.h"
#include "tests/platform/x_event_sync.h"

namespace qv::test_ui {
namespace {

// Pictures for the documentation, where QV_SCREENSHOT_DIR names a folder.
void SaveWindowPicture(QWidget* widget, const char* name) {
  if (const char* folder = std::getenv("QV_SCREENSHOT_DIR")) {
    QApplication::processEvents();
    widget->grab().save(QString::fromStdString((fs::path(folder) / name).string()));
  }
}

// The RC step with every analysis's statement: transient, AC and DC.
const char* const kAllAnalyses =
    "RC step\r\n"
    "V1 IN 0 PULSE(0 1 0 1U 1U 1 2) AC 1\r\n"
    "R1 IN OUT 1K\r\n"
    "C1 OUT 0 100N\r\n"
    ".TRAN 20U 1M\r\n"
    ".AC DEC 10 10 1MEG\r\n"
    ".DC V1 0 1 0.1\r\n"
    ".PRINT TRAN V(OUT)\r\n"
    ".PRINT AC VM(OUT)\r\n"
    ".PRINT DC V(OUT)\r\n"
    ".END\r\n";

// Does the action once, when the analysis run started after the watch was made has first
// passed the time (checked each time the run pumps the window's events), and, where a
// condition is given, it holds too; a guard stops a run that nothing else stopped. A run
// is told from the one before by its start stamp, and its time is read only once it has
// taken a point of its own (until then the time is the last run's end): a fast run may
// pass the time before the first check, and is still seen.
class WhenRunPasses {
 public:
  WhenRunPasses(double time, std::function<void()> action, std::function<bool()> after = {})
      : lastRunStart_(PlotRun().g_runStartSeconds) {
    QObject::connect(&poll_, &QTimer::timeout, [this, time, action = std::move(action), after = std::move(after)] {
      const PlotRunState& run = PlotRun();
      if (done || !run.g_runActive || run.g_runStartSeconds == lastRunStart_ || run.g_enginePointCounter <= 0)
        return;
      if (RunData().vars.time < time || (after && !after())) return;
      done = true;
      poll_.stop();
      action();
    });
    poll_.start(0);  // at every pump of the run
    QObject::connect(&guard_, &QTimer::timeout, [] { StopRun(); });
    guard_.setSingleShot(true);
    guard_.start(120000);
  }
  bool done = false;

 private:
  double lastRunStart_;
  QTimer poll_, guard_;
};

class AnalysisWindowWorkTest : public MainWindowTest {
 protected:
  // The status bar's message pane.
  std::string StatusText() {
    CPromptStatusBar* bar = window->Frame()->StatusBar();
    return bar->PaneText(bar->PaneIndex(kPaneMessage));
  }
  // A key pressed where the user's focus is: the top document window's view.
  void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    CMDIView* view = GetTopDocumentView();
    QWidget* target = view ? static_cast<QWidget*>(view) : static_cast<QWidget*>(window->Frame());
    test::FocusForInput(target);
    test::PressKey(target, key, modifiers);
    test::LetEventsArrive();
    window->OnIdle();
  }
  // The circuit's window brought to the top with a click on its title (as a user does).
  void BringForward(CDoc* document) {
    DocumentWindowOf(*document).mainView->ActivateFrame();
    test::LetEventsArrive();
    window->OnIdle();
  }
  CG2DView* PlotView() { return dynamic_cast<CG2DView*>(GetTopDocumentView()); }
};

// Alt+1..3 while an analysis is on: the same one comes forward, another says why in the
// status bar; F3 leaves the analysis with its own circuit on top, so the next Alt+2 is
// that circuit's.
TEST_F(AnalysisWindowWorkTest, AnalysisKeysActOnTheCircuitTheUserWorksOn) {
  CDoc* a = Open(WriteCircuit("a.ckt", kAllAnalyses));
  CDoc* b = Open(WriteCircuit("b.ckt", kAllAnalyses));
  ASSERT_TRUE(a && b);
  BringForward(a);
  ASSERT_EQ(GetTopDocument(), a);
  Press(Qt::Key_1, Qt::AltModifier);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  EXPECT_EQ(CurrentCircuit().g_currentCircuitDoc, a);
  ASSERT_TRUE(PlotView());
  // Another analysis cannot start: the entry says why instead of doing nothing.
  EXPECT_TRUE(Enabled(cmd::kAc));
  Press(Qt::Key_2, Qt::AltModifier);
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, 0);
  EXPECT_NE(StatusText().find("Transient Analysis of a.ckt is open"), std::string::npos) << StatusText();
  EXPECT_NE(StatusText().find("F3"), std::string::npos) << StatusText();
  // Alt+2 typed while a field of the limits window has the focus is the same command: it
  // says why, and no "2" lands in the field.
  window->Frame()->ShowStatusText("");
  CAnalysisLimitsDlg* limits = LimitsWindow();
  ASSERT_TRUE(limits);
  auto* range = qobject_cast<QLineEdit*>(limits->FieldControl(kTranTimeRange));
  ASSERT_TRUE(range);
  const QString rangeText = range->text();
  test::FocusForInput(range);
  test::PressKey(range, Qt::Key_2, Qt::AltModifier);
  EXPECT_EQ(range->text(), rangeText);
  EXPECT_NE(StatusText().find("Transient Analysis of a.ckt is open"), std::string::npos) << StatusText();
  // The same analysis asked for from its circuit's window brings its plot forward.
  BringForward(a);
  Press(Qt::Key_1, Qt::AltModifier);
  EXPECT_TRUE(PlotView());
  // F3 ends it and its circuit is on top again, not the other open circuit.
  Press(Qt::Key_F3);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, kNoAnalysis);
  EXPECT_EQ(GetTopDocument(), a);
  Press(Qt::Key_2, Qt::AltModifier);
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, 1);
  EXPECT_EQ(CurrentCircuit().g_currentCircuitDoc, a);
  Press(Qt::Key_F3);
  EXPECT_EQ(GetTopDocument(), a);
}

// Running and leaving an analysis changes nothing the user would save: no question about
// an unchanged circuit at the end.
TEST_F(AnalysisWindowWorkTest, ARunLeavesTheCircuitUnmodified) {
  CDoc* text = Open(WriteCircuit("rc.ckt", kAllAnalyses));
  ASSERT_TRUE(text);
  auto* io = dynamic_cast<CIODoc*>(text);
  ASSERT_FALSE(io->IsDirty());
  for (Qt::Key kind : {Qt::Key_1, Qt::Key_2, Qt::Key_3}) {
    BringForward(text);
    Press(kind, Qt::AltModifier);
    ASSERT_NE(CurrentAnalysis().g_analysisKind, kNoAnalysis);
    Press(Qt::Key_F2);
    EXPECT_TRUE(AnalysisDocumentOf(*dynamic_cast<CCTDoc*>(text)).HasPlotData());
    Press(Qt::Key_F3);
    EXPECT_FALSE(io->IsDirty()) << "after analysis " << kind - Qt::Key_1 << ":\n" << ViewText(text);
  }
  BoxAnswerer none(kButtonCancel);
  EXPECT_TRUE(window->Frame()->close());
  EXPECT_EQ(none.count, 0) << (none.texts.empty() ? "" : none.texts.front());
}

// An "Auto" range stays "Auto" after the run scaled it; switched to a log Y axis the row
// runs again (no "Illegal range") and a curve that starts at 0 gets five decades under
// its top instead of a range down to the floor of the numbers.
TEST_F(AnalysisWindowWorkTest, AutoRangesStayAutoAndLogAxesOfCurvesThatReachZeroAreReadable) {
  CDoc* text = Open(WriteCircuit("rc.ckt"));
  ASSERT_TRUE(text);
  Press(Qt::Key_1, Qt::AltModifier);
  CG2DDoc& analysis = AnalysisDocumentOf(*dynamic_cast<CCTDoc*>(text));
  LimitsRow& row = analysis.limits.kinds[kLimitsTransient].rows.at(0);
  ASSERT_TRUE(EqualNoCase(row.yRange, "Auto")) << row.yRange;
  Press(Qt::Key_F2);
  EXPECT_TRUE(EqualNoCase(row.yRange, "Auto")) << row.yRange;
  EXPECT_TRUE(EqualNoCase(row.xRange, "Auto") || row.xRange == "TMAX") << row.xRange;
  // The row's Y axis made logarithmic (the limits window's log switch clears the bit).
  row.options &= static_cast<std::uint16_t>(~kRowLinearY);
  BoxAnswerer errors(kButtonOk);
  Press(Qt::Key_F2);
  EXPECT_EQ(errors.count, 0) << (errors.texts.empty() ? "" : errors.texts.front());
  ASSERT_TRUE(analysis.HasPlotData());
  const PlotPanel& panel = analysis.Panel(0);
  const double low = panel.low[kAxisY], high = panel.high[kAxisY];
  EXPECT_GT(low, 0.0);
  EXPECT_GE(high, 0.9);  // the step reaches 1 V
  EXPECT_LE(high, 10.0);
  // Readable: five decades under the top, not down to the floor of the numbers.
  EXPECT_NEAR(low, high * 1e-5, high * 1e-9) << low << " .. " << high;
  Press(Qt::Key_F3);
}

// Esc pressed to close an open menu during a run closes the menu, not the run; Esc on the
// plot stops the run and the status bar says where.
TEST_F(AnalysisWindowWorkTest, EscStopsARunOnlyFromThePlotAndSaysSo) {
  const fs::path path = WriteCircuit("slow.ckt",
                                     "Slow RC\r\nV1 IN 0 SIN(0 1 1K)\r\nR1 IN OUT 1K\r\nC1 OUT 0 100N\r\n"
                                     ".TRAN 50U 10 0 2U\r\n.PRINT TRAN V(OUT)\r\n.END\r\n");
  CDoc* text = Open(path);
  ASSERT_TRUE(text);
  Press(Qt::Key_1, Qt::AltModifier);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  CG2DView* plot = PlotView();
  ASSERT_TRUE(plot);
  QMenu* menu = nullptr;
  for (QAction* action : window->Frame()->menuBar()->actions())
    if (action->menu() && !action->menu()->actions().isEmpty()) menu = action->menu();
  ASSERT_TRUE(menu);
  bool menuOpened = false, menuClosedByEsc = false;
  double timeAtMenu = 0.0;
  // Once the run is under way a menu opens and Esc closes it; later Esc on the plot.
  WhenRunPasses opened(2e-3, [&] {
    menu->popup(window->Frame()->mapToGlobal(QPoint(10, 10)));
    for (int i = 0; i < 20 && !menu->isVisible(); ++i) test::LetEventsArrive();
    menuOpened = menu->isVisible();
    timeAtMenu = RunData().vars.time;
    test::PressKey(menu, Qt::Key_Escape);
    for (int i = 0; i < 20 && menu->isVisible(); ++i) test::LetEventsArrive();
    menuClosedByEsc = !menu->isVisible();
  });
  WhenRunPasses stopped(
      20e-3,
      [&] {
        test::FocusForInput(plot);
        test::PressKey(plot, Qt::Key_Escape);
      },
      [&] { return opened.done && RunData().vars.time > timeAtMenu; });
  Press(Qt::Key_F2);
  EXPECT_TRUE(menuOpened);
  EXPECT_TRUE(menuClosedByEsc);
  ASSERT_TRUE(stopped.done) << "the run ended before the plot's Esc";
  const double end = RunData().vars.time;
  EXPECT_GE(end, 20e-3) << "the menu's Esc stopped the run at " << end;
  EXPECT_LT(end, 5.0);  // Esc on the plot did
  EXPECT_EQ(StatusText().rfind("Run stopped (Esc) at T = ", 0), 0u) << StatusText();
  SaveWindowPicture(window->Frame(), "plot-run-stopped-by-esc.png");
  Press(Qt::Key_F3);
}

// Without "Analysis Progress Bar" (its default) a run puts no progress bar over the
// status bar's message pane: the run's prompt is read while it runs, its last message after;
// the mode pane says "Wait" while the run goes.
TEST_F(AnalysisWindowWorkTest, TheRunsMessagesAreReadWhileItRunsAndAfterIt) {
  CDoc* text = Open(WriteCircuit("long.ckt",
                                 "Long RC\r\nV1 IN 0 SIN(0 1 1K)\r\nR1 IN OUT 1K\r\nC1 OUT 0 100N\r\n"
                                 ".TRAN 50U 20M 0 5U\r\n.PRINT TRAN V(OUT)\r\n.END\r\n"));
  ASSERT_TRUE(text);
  Press(Qt::Key_1, Qt::AltModifier);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  CPromptStatusBar* bar = window->Frame()->StatusBar();
  bool progressShown = true, messageShown = false;
  std::string during, modeDuring;
  WhenRunPasses midway(10e-3, [&] {
    QApplication::processEvents();  // the bar lays its panes out
    const QLabel* message = bar->Pane(bar->PaneIndex(kPaneMessage));
    progressShown = window->Frame()->Progress() != nullptr;
    messageShown = message && message->isVisible() && message->width() > 0;
    during = StatusText();
    modeDuring = bar->PaneText(bar->PaneIndex(kPaneMode));
  });
  Press(Qt::Key_F2);
  ASSERT_TRUE(midway.done);
  EXPECT_EQ(modeDuring, "Wait");
  EXPECT_NE(bar->PaneText(bar->PaneIndex(kPaneMode)), "Wait") << "the mode pane after the run";
  EXPECT_FALSE(progressShown);
  EXPECT_TRUE(messageShown);
  EXPECT_EQ(during, "Running Transient Analysis.");
  EXPECT_EQ(StatusText(), "Transient analysis completed.");
  Press(Qt::Key_F3);
}

// A stepped family: each branch its own colour, none the background's, the first the
// curve's own; Label Branches puts one label per branch on the plot.
TEST_F(AnalysisWindowWorkTest, SteppedBranchesHaveColoursAndLabels) {
  CDoc* text = Open(WriteCircuit("stepped.ckt",
                                 "Stepped RC\r\nV1 IN 0 PULSE(0 1 0 1U 1U 1 2)\r\nR1 IN OUT 1K\r\nC1 OUT 0 100N\r\n"
                                 ".STEP R1 LIST 1K 2K 3K 4K\r\n.TRAN 20U 1M\r\n.PRINT TRAN V(OUT)\r\n.END\r\n"));
  ASSERT_TRUE(text);
  Press(Qt::Key_1, Qt::AltModifier);
  Press(Qt::Key_F2);
  CG2DDoc& analysis = AnalysisDocumentOf(*dynamic_cast<CCTDoc*>(text));
  ASSERT_EQ(analysis.BranchCount(), 4);
  CG2DView* plot = PlotView();
  ASSERT_TRUE(plot);
  // A new curve colours the branches of its family (the plot preferences' default).
  EXPECT_EQ(analysis.Panel(0).style.rainbow, 1) << Preferences().plot2D.waveforms[0].rainbow << " "
                                                << LimitsDefaults().curveStyles[0].rainbow;
  PlotCaches caches;
  PlotPainter painter(analysis, caches, PlotPaintOptions{});
  std::set<int> colours;
  for (int b = 0; b < 4; ++b) colours.insert(painter.CurveColor(0, b));
  EXPECT_EQ(colours.size(), 4u);
  EXPECT_EQ(painter.CurveColor(0, 0), analysis.Panel(0).style.lineColor);
  EXPECT_EQ(colours.count(analysis.plotColors.backgroundColor), 0u);
  const std::size_t objectsBefore = PlotObjectsOf(analysis).size();
  // The dialog opens on "Automatically selected location": Enter takes it.
  WhenModalShows([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
  plot->Command(plotcmd::kLabelBranches);
  const auto& objects = PlotObjectsOf(analysis);
  ASSERT_EQ(objects.size(), objectsBefore + 4);
  for (std::size_t i = objectsBefore; i < objects.size(); ++i) EXPECT_NE(objects[i].text.find("R1"), std::string::npos) << objects[i].text;
  plot->Redraw();
  SaveWindowPicture(plot->window(), "plot-stepped-branch-colours.png");
  Press(Qt::Key_F3);
}

// After probe mode the next analysis opens in a window a user can read (not the probe
// tile squeezed among the windows), and Windows > Maximize works on it.
TEST_F(AnalysisWindowWorkTest, AnAnalysisAfterProbeModeOpensUsableAndMaximizes) {
  CCirView* schematic = OpenExampleSchematic();
  ASSERT_TRUE(schematic);
  // Many windows beside it, so the probe's tiling leaves each a strip.
  for (const char* name : {"a.ckt", "b.ckt", "c.ckt", "d.ckt", "e.ckt", "f.ckt"}) ASSERT_TRUE(Open(WriteCircuit(name)));
  BringForward(&schematic->Doc());
  Press(Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  Press(Qt::Key_F3);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, kNoAnalysis);
  BringForward(&schematic->Doc());
  Press(Qt::Key_1, Qt::AltModifier);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  CG2DView* plot = PlotView();
  ASSERT_TRUE(plot);
  const QRect area = window->Frame()->MdiArea()->viewport()->rect();
  const QRect frame = plot->Frame()->geometry();
  EXPECT_GE(frame.width(), area.width() / 2) << frame.width() << " of " << area.width();
  EXPECT_GE(frame.height(), area.height() / 2) << frame.height() << " of " << area.height();
  plot->Frame()->showNormal();
  plot->Frame()->setGeometry(0, 0, 300, 200);
  window->Command(cmd::kMaximize);
  test::LetEventsArrive();
  EXPECT_TRUE(plot->Frame()->isMaximized());
  Press(Qt::Key_F3);
}

// A run that converged only with the options the program changed offers to keep them;
// Yes writes them into the circuit as one undo step.
TEST_F(AnalysisWindowWorkTest, OptionsChangedForConvergenceAreOfferedToTheCircuit) {
  CDoc* text = Open(WriteCircuit("stubborn.ckt",
                                 "Stubborn diodes\r\nV1 1 0 DC 5\r\nR1 1 2 10\r\nD1 2 3 DX\r\nD2 3 0 DX\r\n"
                                 ".MODEL DX D(IS=1E-14 RS=0.01)\r\n.OPTIONS ITL1=2 ITL2=2\r\n"
                                 ".TRAN 1U 10U\r\n.PRINT TRAN V(2)\r\n.END\r\n"));
  ASSERT_TRUE(text);
  Press(Qt::Key_1, Qt::AltModifier);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  BoxAnswerer yes(kButtonYes);
  Press(Qt::Key_F2);
  std::string offer;
  for (const std::string& t : yes.texts)
    if (t.find(".OPTIONS") != std::string::npos) offer = t;
  ASSERT_FALSE(offer.empty()) << (yes.texts.empty() ? "no box" : yes.texts.front());
  EXPECT_NE(offer.find("ITL1="), std::string::npos) << offer;
  Press(Qt::Key_F3);
  const std::string after = ViewText(text);
  const std::size_t added = after.find(".OPTIONS ITL1=");
  ASSERT_NE(added, std::string::npos) << after;
  EXPECT_LT(added, after.find(".END")) << after;
  EXPECT_TRUE(dynamic_cast<CIODoc*>(text)->IsDirty());
  // The change is one step of the text's Undo, named for what it did.
  BringForward(text);
  EXPECT_EQ(window->Action(cmd::kEditUndo)->text().toStdString(), "&Undo .OPTIONS change\tCtrl+Z");
  EXPECT_TRUE(Enabled(cmd::kEditUndo));
  // Ctrl+Z takes the statement out again and leaves the circuit as it was written.
  Press(Qt::Key_Z, Qt::ControlModifier);
  const std::string undone = ViewText(text);
  EXPECT_EQ(undone.find(".OPTIONS ITL1=2 ITL2=2"), after.find(".OPTIONS ITL1=2 ITL2=2")) << undone;
  EXPECT_EQ(undone.find("ITL1=", undone.find("ITL2=2")), std::string::npos) << undone;
  EXPECT_NE(undone.find(".END"), std::string::npos) << undone;
}

// The plot window's tool bar explains its buttons in words, and a click on a curve's name
// under the plot selects that curve, also within its plot group.
TEST_F(AnalysisWindowWorkTest, ToolTipsAreWordsAndACurveNameClickSelectsIt) {
  CDoc* text = Open(WriteCircuit("two.ckt",
                                 "Two curves\r\nV1 IN 0 PULSE(0 1 0 1U 1U 1 2)\r\nR1 IN OUT 1K\r\nC1 OUT 0 100N\r\n"
                                 ".TRAN 20U 1M\r\n.PRINT TRAN V(OUT) V(IN)\r\n.END\r\n"));
  ASSERT_TRUE(text);
  Press(Qt::Key_1, Qt::AltModifier);
  CG2DView* plot = PlotView();
  ASSERT_TRUE(plot);
  QToolBar* bar = plot->parentWidget()->findChild<QToolBar*>("WindowToolBar");
  ASSERT_TRUE(bar);
  int buttons = 0;
  for (QAction* action : bar->actions()) {
    if (action->isSeparator()) continue;
    ++buttons;
    const QString tip = action->toolTip();
    EXPECT_FALSE(tip.isEmpty()) << action->objectName().toStdString();
    EXPECT_NE(tip, action->objectName()) << "an internal name as the tip";
    EXPECT_NE(tip, tip.toUpper()) << tip.toStdString();
  }
  EXPECT_GT(buttons, 20);
  Press(Qt::Key_F2);
  CG2DDoc& analysis = AnalysisDocumentOf(*dynamic_cast<CCTDoc*>(text));
  ASSERT_EQ(analysis.PanelCount(), 2);
  plot->repaint();
  for (int target : {1, 0}) {
    const PlotPanel& p = analysis.Panel(target);
    ASSERT_TRUE(p.layout.laidOut);
    const QPoint name(p.layout.legendX + 3, p.layout.legendY + std::max(analysis.lineHeight, 2) / 2);
    test::ClickMouse(plot, name);
    test::LetEventsArrive();
    EXPECT_EQ(analysis.selectedPanel, target) << "a click on the name of curve " << target;
  }
  Press(Qt::Key_F3);
}

// A live plot follows its run: the X axis spans the analysis range from the run's start
// (also after the range grew), and the plot can be zoomed while the run draws; the zoom
// stays to the end of the run.
TEST_F(AnalysisWindowWorkTest, TheLivePlotFollowsTheRunAndZoomsWhileItDraws) {
  CDoc* text = Open(WriteCircuit("live.ckt",
                                 "Live RC\r\nV1 IN 0 SIN(0 1 1K)\r\nR1 IN OUT 1K\r\nC1 OUT 0 100N\r\n"
                                 ".TRAN 50U 20M 0 5U\r\n.PRINT TRAN V(OUT)\r\n.END\r\n"));
  ASSERT_TRUE(text);
  Press(Qt::Key_1, Qt::AltModifier);
  CG2DDoc& analysis = AnalysisDocumentOf(*dynamic_cast<CCTDoc*>(text));
  Press(Qt::Key_F2);
  ASSERT_TRUE(analysis.HasPlotData());
  // The time range made much longer in the limits window, as typed.
  CAnalysisLimitsDlg* limits = LimitsWindow();
  ASSERT_TRUE(limits);
  auto* range = qobject_cast<QLineEdit*>(limits->FieldControl(kTranTimeRange));
  ASSERT_TRUE(range);
  test::FocusForInput(range);
  test::PressKey(range, Qt::Key_A, Qt::ControlModifier);
  test::TypeText(range, "5");
  test::PressKey(range, Qt::Key_Tab);
  ASSERT_EQ(range->text().toStdString(), "5");
  CG2DView* plot = PlotView();
  ASSERT_TRUE(plot);
  BringForward(text);
  BringForward(&analysis);
  double highAtStart = 0.0, zoomedHigh = 0.0, timeAtZoom = 0.0;
  WhenRunPasses zoom(1e-3, [&] {
    highAtStart = analysis.Panel(0).high[kAxisX];
    timeAtZoom = RunData().vars.time;
    test::FocusForInput(plot);
    test::PressKey(plot, Qt::Key_F7);  // Scale mode
    const RectValue& r = analysis.Panel(0).layout.plot;
    const int left = r.left + 2, right = r.left + (r.right - r.left) / 3;
    test::DragMouse(plot, QPoint(left, r.top + 5), QPoint(right, r.bottom - 5));
    zoomedHigh = analysis.Panel(0).high[kAxisX];
  });
  // Esc once the run went on after the zoom (not within the zoom's own event pumps).
  WhenRunPasses stop(
      10e-3,
      [&] {
        test::FocusForInput(plot);
        test::PressKey(plot, Qt::Key_Escape);
      },
      [&] { return zoom.done && RunData().vars.time > timeAtZoom; });
  Press(Qt::Key_F2);
  ASSERT_TRUE(zoom.done && stop.done);
  EXPECT_NEAR(highAtStart, 5.0, 1e-9) << "the X axis of the live plot spans the new range from the start";
  EXPECT_LT(zoomedHigh, highAtStart * 0.5) << "a zoom while the run draws";
  EXPECT_GT(RunData().vars.time, timeAtZoom) << "the run went on after the zoom";
  EXPECT_NEAR(analysis.Panel(0).high[kAxisX], zoomedHigh, std::fabs(zoomedHigh) * 1e-9) << "the zoom stayed";
  SaveWindowPicture(window->Frame(), "plot-zoomed-during-run.png");
  Press(Qt::Key_F3);
}

// The plot properties pages hold every control a user looks for: the Plot page's Plot
// Type (an AC analysis's curves), the Scales and Formats page's scale factors, units,
// grid counts, scaling switches, slope and Smith chart factor, the Colors page's point
// style, curve style and Rainbow; what is chosen with keys and clicks reaches the plot.
TEST_F(AnalysisWindowWorkTest, PropertyPagesHoldTheirControlsAndApplyThem) {
  CDoc* text = Open(WriteCircuit("ac.ckt",
                                 "RC low pass\r\nV1 IN 0 AC 1\r\nR1 IN OUT 1K\r\nC1 OUT 0 100N\r\n"
                                 ".AC DEC 20 10 1MEG\r\n.PRINT AC VM(OUT)\r\n.END\r\n"));
  ASSERT_TRUE(text);
  Press(Qt::Key_2, Qt::AltModifier);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 1);
  Press(Qt::Key_F2);
  CG2DDoc& analysis = AnalysisDocumentOf(*dynamic_cast<CCTDoc*>(text));
  ASSERT_GE(analysis.PanelCount(), 1);
  const int pointStyleBefore = analysis.Panel(0).style.pointStyle;
  const int rainbowBefore = analysis.Panel(0).style.rainbow;
  bool shown = false;
  test::WhenModalShows([&](QWidget* dialog) {
    auto* sheet = dynamic_cast<CG2DPropSheet*>(dialog);
    ASSERT_TRUE(sheet);
    shown = true;
    CPropertyPage2* plotPage = test::ShownSheetPage(sheet, "Plot");
    ASSERT_TRUE(plotPage);
    auto* type = FindControlAs<QComboBox>(plotPage, 1264);
    ASSERT_TRUE(type && type->isEnabled());
    ASSERT_EQ(type->count(), 3);
    type->setFocus();
    QTest::keyClick(type, Qt::Key_Down);  // Polar
    EXPECT_EQ(type->currentText().toStdString(), "Polar");
    SaveWindowPicture(sheet, "plot-properties-plot-type.png");
    CPropertyPage2* scales = test::ShownSheetPage(sheet, "Scales and Formats");
    ASSERT_TRUE(scales);
    for (int id : {1622, 1623, 1624, 1625, 20229, 20230, 1465, 1466, 20224, 1467, 20218, 20220, 20219, 20223, 1635})
      EXPECT_TRUE(FindControl(scales, id)) << "control " << id;
    // The sheet fits on the screen (800 pixels high on X); the page's last field, the
    // Smith chart's factor, is reached with Tab and then in sight.
    test::WaitUntilPlaced(sheet);
    EXPECT_LE(sheet->frameGeometry().height(), sheet->screen()->availableGeometry().height());
    QWidget* smith = FindControl(scales, 1635);
    ASSERT_TRUE(smith);
    test::FocusForInput(FindControl(scales, 20212));
    for (int i = 0; i < 80 && QApplication::focusWidget() != smith; ++i)
      test::PressKey(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), smith);
    const QRect seen(smith->mapTo(sheet, QPoint(0, 0)), smith->size());
    EXPECT_TRUE(sheet->rect().contains(seen)) << seen.y() << " " << sheet->height();
    EXPECT_FALSE(smith->visibleRegion().isEmpty());
    // Only the fields scrolled: the curve list beside them, whose curve the fields belong
    // to, is still whole in view with its first curve.
    auto* curveList = FindControlAs<QListWidget>(scales, 20211);
    ASSERT_TRUE(curveList && curveList->count() >= 1);
    EXPECT_EQ(curveList->visibleRegion().boundingRect(), curveList->rect());
    const QRect firstCurve = curveList->visualItemRect(curveList->item(0));
    EXPECT_TRUE(curveList->viewport()->rect().contains(firstCurve));
    const QRect listOnSheet(curveList->mapTo(sheet, QPoint(0, 0)), curveList->size());
    EXPECT_TRUE(sheet->rect().contains(listOnSheet)) << listOnSheet.y() << " " << sheet->height();
    auto* yUnits = FindControlAs<QComboBox>(scales, 1625);
    ASSERT_TRUE(yUnits);
    yUnits->setFocus();
    yUnits->lineEdit()->selectAll();
    QTest::keyClicks(yUnits->lineEdit(), "Volts");
    test::EnterIntoControl(scales, 20230, "8");  // Y grid count
    test::ClickControl(scales, 1467);             // Keep X Scales the Same
    SaveWindowPicture(sheet, "plot-properties-scales-formats.png");
    CPropertyPage2* colors = test::ShownSheetPage(sheet, "Colors, Fonts, and Lines");
    ASSERT_TRUE(colors);
    auto* objects = FindControlAs<QListWidget>(colors, 20201);
    ASSERT_TRUE(objects);
    objects->setCurrentRow(12);  // the first curve
    auto* points = FindControlAs<QComboBox>(colors, 15685);
    ASSERT_TRUE(points && points->isEnabled());
    ASSERT_TRUE(FindControl(colors, 15688));
    points->setFocus();
    QTest::keyClick(points, pointStyleBefore >= 3 ? Qt::Key_Up : Qt::Key_Down);
    test::ClickControl(colors, 20206);  // Rainbow
    SaveWindowPicture(sheet, "plot-properties-colors-styles.png");
    test::ClickControl(sheet, kIdOk);
  });
  CG2DView* plot = PlotView();
  ASSERT_TRUE(plot);
  test::FocusForInput(plot);
  QTest::keyClick(plot, Qt::Key_F10);
  if (!shown) window->Command(kPropertiesCommand);
  ASSERT_TRUE(shown);
  const PlotPanel& p = analysis.Panel(0);
  EXPECT_EQ(p.plotType, 1);
  EXPECT_EQ(p.formats.scaleUnitsY, "Volts");
  EXPECT_EQ(analysis.plotFlags.yDivisions, 8);
  EXPECT_EQ(analysis.plotFlags.keepXScalesSame, 1);
  EXPECT_NE(p.style.pointStyle, pointStyleBefore);
  EXPECT_NE(p.style.rainbow, rainbowBefore);
  const LimitsRow& row = analysis.limits.kinds[kLimitsAc].rows.at(static_cast<std::size_t>(p.limitsRow));
  EXPECT_EQ(row.chartType, 1) << "the chart type is kept with the curve";
  // The next run draws the curve as a polar chart.
  Press(Qt::Key_F2);
  ASSERT_GE(analysis.PanelCount(), 1);
  EXPECT_EQ(analysis.Panel(0).plotType, 1);
  EXPECT_GE(analysis.Panel(0).lastPoint, 10);
  SaveWindowPicture(plot->window(), "plot-polar-chart.png");
  Press(Qt::Key_F3);
}

// A distortion run titles its plots: each plotted row gets "<what> <output> vs <X>"
// centred just above its plot; Place Text switched off in the limits window takes the
// titles away, on brings them back.
TEST_F(AnalysisWindowWorkTest, DistortionPlotsCarryTheirTitles) {
  CDoc* text = Open(WriteCircuit("clipper.ckt",
                                 "Soft clipper\r\nV1 IN 0 SIN(0 0.5 1K)\r\nR1 IN OUT 1K\r\nD1 OUT 0 DM\r\n"
                                 "R2 OUT 0 10K\r\n.MODEL DM D(IS=1e-14 N=1.5 RS=10)\r\n.END\r\n"));
  ASSERT_TRUE(text);
  Press(Qt::Key_8, Qt::AltModifier);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 3);
  CAnalysisLimitsDlg* limits = LimitsWindow();
  ASSERT_TRUE(limits);
  // The fields as a user types them: fundamental, source, output and time step.
  auto type = [&](int field, const char* value) {
    QWidget* control = limits->FieldControl(field);
    ASSERT_TRUE(control) << field;
    QWidget* edit = qobject_cast<QComboBox*>(control) && qobject_cast<QComboBox*>(control)->lineEdit()
                        ? qobject_cast<QComboBox*>(control)->lineEdit()
                        : control;
    test::FocusForInput(edit);
    test::PressKey(edit, Qt::Key_A, Qt::ControlModifier);
    test::TypeText(edit, value);
    test::PressKey(edit, Qt::Key_Tab);
  };
  type(kDistFundamental, "1K");
  type(kDistInputSource, "V1");
  type(kDistInputAmplitude, "0.5");
  type(kDistOutputExpression, "V(OUT)");
  type(kDistMaxTimeStep, "1U");
  CG2DDoc& analysis = AnalysisDocumentOf(*dynamic_cast<CCTDoc*>(text));
  BringForward(&analysis);
  Press(Qt::Key_F2);
  ASSERT_TRUE(analysis.HasPlotData());
  auto titles = [&] {
    std::vector<std::string> found;
    for (const PlotObject& o : PlotObjectsOf(analysis))
      if (o.type == kPlotObjectText) found.push_back(o.text);
    return found;
  };
  // Rows 1, 2 and 4 are plotted (the cumulative row is in no plot group).
  const std::vector<std::string> expected{"Amplitude of V(OUT) vs Frequency", "Percent Distortion of V(OUT) vs Frequency",
                                          "Sampled Waveform V(OUT) vs T"};
  EXPECT_EQ(titles(), expected);
  // Each stands centred just above its own plot, inside the window.
  CG2DView* plot = PlotView();
  ASSERT_TRUE(plot);
  plot->repaint();
  for (const PlotObject& o : PlotObjectsOf(analysis)) {
    ASSERT_GE(o.panel, 0);
    const RectValue& area = analysis.Panel(o.panel).layout.plot;
    const QtPlotTextMeasure measure(analysis.kindSettings[3].textFont);
    const RectValue box = ObjectDeviceRect(analysis, o, RectValue{0, 0, plot->width(), plot->height()}, measure);
    EXPECT_LE(box.bottom, area.top) << o.text;
    EXPECT_GE(box.top, 0) << o.text;
    EXPECT_NEAR((box.left + box.right) / 2, (area.left + area.right) / 2, 2) << o.text;
  }
  SaveWindowPicture(window->Frame(), "distortion-titles.png");
  // Place Text off and on again, clicked in the limits window.
  auto* place = qobject_cast<QCheckBox*>(FindControl(limits, kPlaceTextCheck));
  ASSERT_TRUE(place);
  EXPECT_TRUE(place->isChecked());
  auto click = [&] {
    test::FocusForInput(place);
    test::ClickMouse(place, QPoint(8, place->height() / 2));
    test::LetEventsArrive();
  };
  click();
  EXPECT_FALSE(place->isChecked());
  EXPECT_TRUE(titles().empty());
  click();
  EXPECT_EQ(titles(), expected);
  Press(Qt::Key_F3);
}

}  // namespace
}  // namespace qv::test_ui
