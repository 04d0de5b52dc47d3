// The analysis set-up windows through the program's main window, with QTest mouse and key
// events: Alt+1 opens the Transient Analysis Limits window on the circuit's .TRAN and
// .PRINT; edited limits run and are written back into the SPICE text when the analysis
// ends (one Undo restores it); a breakpoint pauses the run where it first holds and the
// run ends as it would have; the watch window shows every step's values; the State
// Variables editor sets the next run's start and writes and reads .TOP files. Each
// scenario runs offscreen and again on a real X server (the RealX tests under Xvfb).
#include "tests/analysis/ui/analysis_windows_fixture.h"

#include "core/number_eval.h"
#include "platform/color_table.h"

namespace qv::test_ui {
namespace {

constexpr double kTau = 1e-4;    // 1 kOhm x 100 nF
constexpr double kStepAt = 1e-4; // the pulse rises at 0.1 ms (in 1 us)
// V(OUT) of examples/rc_lowpass.ckt: the RC step response from the pulse's rise.
double StepResponse(double t) {
  const double start = kStepAt + 0.5e-6;  // the middle of the 1 us rise
  return t <= start ? 0.0 : 1.0 - std::exp(-(t - start) / kTau);
}
double Number(const char* text) { return EvaluateNumberTextOrZero(text); }

// V(IN): the pulse's 1 us rise from 0 to 1 V at 0.1 ms.
double Input(double t) { return std::clamp((t - kStepAt) / 1e-6, 0.0, 1.0); }

class AnalysisWindows : public AnalysisWindowsTest {
 protected:
  // Alt+1 on examples/rc_lowpass.ckt: the limits window shows its .TRAN and .PRINT; the
  // time range and a row's expression changed and Run pressed run with them; Exit
  // Analysis writes the statements back; one Undo restores the text.
  void LimitsEditRunAndWriteBack() {
    ASSERT_TRUE(OpenExample("rc_lowpass.ckt"));
    const std::string original = PageText();
    CAnalysisLimitsDlg* limits = StartAnalysisByKey(Qt::Key_1);
    ASSERT_TRUE(limits) << "Alt+1 opened no limits window";
    EXPECT_EQ(limits->windowTitle().toStdString(), "Transient Analysis Limits");
    EXPECT_EQ(limits->FieldText(kTranTimeRange), "1M");
    CLimitsGrid* grid = limits->Grid();
    ASSERT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cell(0, kColumnYExpression)->text().toStdString(), "V(IN)");
    EXPECT_EQ(grid->Cell(1, kColumnYExpression)->text().toStdString(), "V(OUT)");
    EXPECT_EQ(grid->Cell(0, kColumnXExpression)->text().toStdString(), "T");
    Picture(limits, "limits-transient.png");

    Type(dynamic_cast<QLineEdit*>(limits->FieldControl(kTranTimeRange)), "2M");
    Type(grid->Cell(1, kColumnYExpression), "V(IN)-V(OUT)");
    ASSERT_TRUE(RunFromLimitsWindow());
    EXPECT_EQ(Analysis().limits.kinds[0].fields[kTranTimeRange], "2M");
    const auto across = Curve("V(IN)-V(OUT)");
    ASSERT_GT(across.size(), 20u);
    EXPECT_NEAR(across.back().first, 2e-3, 1e-9);
    for (const auto& [t, v] : across) EXPECT_NEAR(v, Input(t) - StepResponse(t), 1e-2) << "t = " << t;

    // Exit Analysis (F3): the .TRAN and .PRINT of the text say what the window says.
    window->Command(cmd::kExitAnalysis);
    EXPECT_FALSE(LimitsWindow());
    const std::string written = PageText();
    SCOPED_TRACE(written);
    EXPECT_EQ(written.find(".TRAN 20U 1M\n"), std::string::npos);
    EXPECT_NE(written.find(".TRAN 4e-05 2M 0\n"), std::string::npos);
    EXPECT_NE(written.find("TRAN V(IN) (V(IN)-V(OUT))\n"), std::string::npos);
    EXPECT_NE(written.find(".AC DEC 10 10 1MEG\n"), std::string::npos);  // the other kinds stay
    EXPECT_NE(written.find(".PRINT DC V(OUT) I(R1)\n"), std::string::npos);
    EXPECT_LT(written.find(".TRAN 4e-05"), written.rfind(".END"));
    // One Undo in the text window gives the old text back.
    CTxtView* view = TextViewOf(document);
    ASSERT_TRUE(view);
    view->ActivateFrame();
    Press(view->ActiveEditor(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(PageText(), original);
  }

  // A breakpoint V(OUT)>0.5 typed in the Breakpoints dialog pauses the run at the first
  // accepted point past the crossing; Ctrl+Space continues each pause, and the run ends
  // with the curve of a run without breakpoints. The watch window, opened with Ctrl+W and
  // given V(OUT) and T on its empty line, shows each paused point's values.
  void BreakpointPausesAndWatchShowsEachStep() {
    ASSERT_TRUE(OpenExample("rc_lowpass.ckt"));
    ASSERT_TRUE(StartAnalysisByKey(Qt::Key_1));
    ASSERT_TRUE(RunFromLimitsWindow());
    const auto uninterrupted = Curve("V(OUT)");
    ASSERT_GT(uninterrupted.size(), 20u);

    // Ctrl+W: the watch window; two expressions typed on its empty last line.
    MainKey(Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([] { return WatchWindow() != nullptr; }, 60000));
    CWatchView* watch = WatchWindow();
    for (const char* expression : {"V(OUT)", "T"}) {
      QTreeWidget* list = watch->List();
      list->setFocus();
      list->setCurrentItem(list->topLevelItem(watch->LineCount() - 1));
      TypeKeys(expression);  // the first key starts editing the line
      QWidget* editor = QApplication::focusWidget();
      ASSERT_TRUE(editor);
      const int lines = watch->LineCount();
      Press(editor, Qt::Key_Return);
      WaitFor([&] { return watch->LineCount() == lines + 1; }, 60000);
    }
    ASSERT_EQ(watch->LineCount(), 3);
    // Both columns in view: the expressions take most of the list's width and the values
    // the rest, also after the window is made narrower.
    const auto valueColumnShows = [watch] {
      QTreeWidget* list = watch->List();
      const int width = list->viewport()->width();
      const int expressions = list->columnWidth(0);
      return width > 0 && expressions >= width / 2 && expressions + 40 <= width;
    };
    EXPECT_TRUE(WaitFor(valueColumnShows, 60000));
    const int wide = watch->List()->viewport()->width();
    watch->Frame()->resize(watch->Frame()->width() * 2 / 3, watch->Frame()->height());
    EXPECT_TRUE(WaitFor([&] { return watch->List()->viewport()->width() < wide && valueColumnShows(); }, 60000));
    EXPECT_EQ(watch->LineText(0, 0), "V(OUT)");
    EXPECT_EQ(watch->LineText(1, 0), "T");
    EXPECT_NEAR(Number(watch->LineText(1, 1).c_str()), 1e-3, 1e-9);  // the end of the last run

    // Alt+F9: the Breakpoints dialog; the breakpoint typed into "Break at".
    WhenModalShows([](QWidget* dialog) {
      auto* breakpoints = dynamic_cast<CBreakpointsDlg*>(dialog);
      ASSERT_TRUE(breakpoints);
      breakpoints->Field()->setFocus();
      QTest::keyClicks(breakpoints->Field(), "V(OUT)>0.5");
      Picture(breakpoints, "breakpoints.png");
      Click(FindControl(breakpoints, kIdOk));
    });
    MainKey(Qt::Key_F9, Qt::AltModifier);
    ASSERT_EQ(Analysis().limits.kinds[0].breakpoints, std::vector<std::string>{"V(OUT)>0.5"});
    ASSERT_EQ(Analysis().limits.kinds[0].breakpointEnabled, std::vector<std::uint8_t>{1});

    struct Seen {
      double at, before, watchValue, watchTime;
    };
    std::vector<Seen> pauses;
    QTimer continuer;
    QObject::connect(&continuer, &QTimer::timeout, [&] {
      if (!RunWaitsAtBreakpoint()) return;
      if (pauses.size() == 1) Picture(window->Frame(), "breakpoint-pause.png");
      pauses.push_back({RunStep().pausedAt, RunStep().previousPoint, Number(watch->LineText(0, 1).c_str()),
                        Number(watch->LineText(1, 1).c_str())});
      if (pauses.size() == 1) {
        CPromptStatusBar* bar = window->Frame()->StatusBar();
        EXPECT_NE(bar->PaneText(bar->PaneIndex(kPaneMode)).find("Hit Ctrl+SPACE to continue."), std::string::npos);
      }
      QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window->Frame();
      QTest::keyClick(focus, Qt::Key_Space, Qt::ControlModifier);
    });
    continuer.start(1);
    ASSERT_TRUE(RunFromLimitsWindow());
    continuer.stop();
    ASSERT_FALSE(pauses.empty());
    const double crossing = kStepAt + 0.5e-6 + kTau * std::log(2.0);
    EXPECT_LT(pauses.front().before, crossing);
    EXPECT_GE(pauses.front().at, crossing - 2e-7);
    // Every later point holds it too; the watch window showed each one's values.
    EXPECT_EQ(pauses.size(), static_cast<std::size_t>(RunStep().breakpointHits));
    for (const Seen& s : pauses) {
      EXPECT_NEAR(s.watchTime, s.at, 1e-3 * s.at + 1e-12);
      EXPECT_NEAR(s.watchValue, StepResponse(s.at), 1e-2) << "t = " << s.at;
      EXPECT_GT(s.watchValue, 0.5);
    }
    // The paused run ended with the curve of the run that did not pause.
    EXPECT_EQ(Curve("V(OUT)"), uninterrupted);
    EXPECT_TRUE(valueColumnShows());
    Picture(watch->Frame(), "watch.png");
  }

  // F12's editor: the capacitor's voltage typed in, the next run (State Variables "Leave",
  // UIC) starts from it; written to a .TOP file, cleared and read back, the same start.
  void StateVariablesSetTheNextStart() {
    const char* const kDischarge =
        "discharge\r\nV1 IN 0 0\r\nR1 IN OUT 1K\r\nC1 OUT 0 100N\r\n.TRAN 20U 0.5M UIC\r\n.PRINT TRAN V(OUT)\r\n.END\r\n";
    ASSERT_TRUE(OpenText("discharge.ckt", kDischarge));
    CAnalysisLimitsDlg* limits = StartAnalysisByKey(Qt::Key_1);
    ASSERT_TRUE(limits);
    auto* state = dynamic_cast<QComboBox*>(FindControl(limits, kStateVariablesCombo));
    ASSERT_TRUE(state);
    state->setFocus();
    state->setCurrentIndex(state->findText("Leave"));
    EXPECT_EQ(Analysis().limits.kinds[0].stateVariables, 2);
    ASSERT_TRUE(RunFromLimitsWindow());

    MainKey(Qt::Key_F12);
    ASSERT_TRUE(WaitFor([] { return StateVariablesEditor() != nullptr; }, 60000));
    CStateVariablesDlg* editor = StateVariablesEditor();
    if (OnRealX()) {
      EXPECT_TRUE(QTest::qWaitForWindowActive(editor, 60000)) << "F12's editor did not take the keyboard";
    }
    EXPECT_EQ(editor->RowCount(), 2);
    EXPECT_EQ(editor->NodeLabel(1)->text().toStdString(), "OUT");
    EXPECT_EQ(editor->VoltageEdit(1)->text().toStdString(), "+0.00000e+00");
    EXPECT_FALSE(editor->VoltageEdit(2)->isVisible());
    Type(editor->VoltageEdit(1), "0.7");
    Press(editor->VoltageEdit(1), Qt::Key_Tab);
    EXPECT_EQ(editor->VoltageEdit(1)->text().toStdString(), "+7.00000e-01");
    EXPECT_TRUE(editor->stateChanged);
    Picture(editor, "state-variables.png");

    // Write... into a .TOP file whose name is typed into the file dialog.
    const fs::path top = home.path() / "start.TOP";
    std::string title;
    TypeIntoFilePrompt(top.string(), &title);
    Click(FindControl(editor, kStateWrite));
    ASSERT_TRUE(fs::exists(top));
    EXPECT_EQ(title, "Save State Variables");

    ASSERT_TRUE(RunFromLimitsWindow());
    const auto first = Curve("V(OUT)");
    ASSERT_GT(first.size(), 10u);
    for (const auto& [t, v] : first) EXPECT_NEAR(v, 0.7 * std::exp(-t / kTau), 2e-3) << "t = " << t;
    // The editor followed the run to its end.
    EXPECT_NEAR(Number(editor->VoltageEdit(1)->text().toStdString().c_str()), 0.7 * std::exp(-5.0), 2e-3);

    Click(FindControl(editor, kStateClear));
    EXPECT_EQ(editor->VoltageEdit(1)->text().toStdString(), "+0.00000e+00");
    TypeIntoFilePrompt(top.string(), &title);
    Click(FindControl(editor, kStateRead));
    EXPECT_EQ(title, "Open States Variables");
    EXPECT_EQ(editor->VoltageEdit(1)->text().toStdString(), "+7.00000e-01");
    ASSERT_TRUE(RunFromLimitsWindow());
    EXPECT_EQ(Curve("V(OUT)"), first);
    Click(FindControl(editor, kStateClose));
    EXPECT_FALSE(StateVariablesEditor());
  }

  // Analysis > Reduce Data Points...: "Display every" 5th with "Now" keeps every fifth
  // stored point and each curve's last one, and leaves the run-time count at 1. The
  // end-of-run question counts the points and proposes n; "Don't warn me anymore." ends it.
  void DataPointReduction() {
    ASSERT_TRUE(OpenExample("rc_lowpass.ckt"));
    ASSERT_TRUE(StartAnalysisByKey(Qt::Key_1));
    ASSERT_TRUE(RunFromLimitsWindow());
    const auto full = Curve("V(OUT)");
    ASSERT_GT(full.size(), 20u);
    window->OnIdle();
    ASSERT_TRUE(Enabled(kReduceDataPointsCommand));
    WhenModalShows([](QWidget* shown) {
      auto* dialog = dynamic_cast<CDataPointReductionDlg*>(shown);
      ASSERT_TRUE(dialog);
      EXPECT_EQ(dialog->windowTitle().toStdString(), "Data Point Reduction");
      EXPECT_TRUE(dialog->Now()->isChecked());
      EXPECT_FALSE(dialog->SaveEvery()->isEnabled());  // "Now" reduces the display only
      EXPECT_EQ(dialog->DisplayEvery()->currentText().toStdString(), "1st");
      dialog->DisplayEvery()->setFocus();
      dialog->DisplayEvery()->setCurrentIndex(dialog->DisplayEvery()->findText("5th"));
      Picture(dialog, "data-point-reduction.png");
      Click(FindControl(dialog, kIdOk));
    });
    window->Action(kReduceDataPointsCommand)->trigger();
    std::vector<std::pair<double, double>> kept;
    for (std::size_t i = 0; i < full.size(); ++i)
      if (i % 5 == 0 || i + 1 == full.size()) kept.push_back(full[i]);
    EXPECT_EQ(Curve("V(OUT)"), kept);
    EXPECT_EQ(Analysis().displayEvery[0], 1);

    struct Case {
      long long total;
      int proposed;
      bool dontWarn;
      const char* count;
      int warnAfter;
    };
    for (const Case& c : {Case{3000002, 1, false, "There are 3,000,002 data points.", 1},
                          Case{12500000, 12, true, "There are 12,500,000 data points.", 0}}) {
      std::string countLine, shownN;
      WhenModalShows([&](QWidget* shown) {
        auto* dialog = dynamic_cast<CDataPointReductionDlg*>(shown);
        ASSERT_TRUE(dialog);
        auto* line = dynamic_cast<QLabel*>(FindControl(dialog, kCountLine));
        ASSERT_TRUE(line);
        countLine = line->text().toStdString();
        shownN = dialog->DisplayEvery()->currentText().toStdString();
        if (c.dontWarn) Click(dialog->DontWarn());
        if (c.proposed == 12) Picture(dialog, "excessive-points.png");
        Click(FindControl(dialog, kIdOk));
      });
      int warn = 1;
      EXPECT_EQ(AskReduceDataPoints(c.total, c.proposed, warn), c.proposed);
      EXPECT_EQ(countLine, c.count);
      EXPECT_EQ(shownN, c.proposed == 1 ? "1st" : "12");
      EXPECT_EQ(warn, c.warnAfter);
    }
    int off = 0;  // once turned off the question is not asked
    EXPECT_EQ(AskReduceDataPoints(3000002, 3, off), 0);
  }

  // An expression typed into a row: its parentheses take the colours of their depths (the
  // outer pair colour 1, the inner pair colour 2), the letters stay plain.
  void ParenthesesShareTheColourOfTheirDepth() {
    ASSERT_TRUE(OpenExample("rc_lowpass.ckt"));
    CAnalysisLimitsDlg* limits = StartAnalysisByKey(Qt::Key_1);
    ASSERT_TRUE(limits);
    QLineEdit* cell = limits->Grid()->Cell(1, kColumnYExpression);
    Type(cell, "db(v(OUT))");
    const QImage image = cell->grab().toImage();
    const auto pixelsNear = [&image](const QColor& wanted) {
      int n = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const QColor c = image.pixelColor(x, y);
          n += std::abs(c.red() - wanted.red()) + std::abs(c.green() - wanted.green()) + std::abs(c.blue() - wanted.blue()) < 40;
        }
      return n;
    };
    EXPECT_GT(pixelsNear(ColorTable::Get().Color(1)), 4) << "the outer pair";
    EXPECT_GT(pixelsNear(ColorTable::Get().Color(2)), 4) << "the inner pair";
    EXPECT_EQ(cell->text().toStdString(), "db(v(OUT))") << "the colours change nothing of the text";
    Picture(cell, "limits-parentheses.png");
    window->Command(cmd::kExitAnalysis);
  }
};

TEST_F(AnalysisWindows, ParenthesesShareTheColourOfTheirDepth) { ParenthesesShareTheColourOfTheirDepth(); }
TEST_F(AnalysisWindows, LimitsEditRunAndWriteBack) { LimitsEditRunAndWriteBack(); }
TEST_F(AnalysisWindows, BreakpointPausesAndWatchShowsEachStep) { BreakpointPausesAndWatchShowsEachStep(); }
TEST_F(AnalysisWindows, StateVariablesSetTheNextStart) { StateVariablesSetTheNextStart(); }
TEST_F(AnalysisWindows, DataPointReduction) { DataPointReduction(); }

// The same scenarios on a real X server (tests/analysis/ui/run_on_xvfb starts one).
class RealX : public AnalysisWindows {
 protected:
  void SetUp() override {
    if (!OnRealX()) GTEST_SKIP() << "needs an X server (run_on_xvfb)";
    AnalysisWindows::SetUp();
  }
};

TEST_F(RealX, ParenthesesShareTheColourOfTheirDepth) { ParenthesesShareTheColourOfTheirDepth(); }
TEST_F(RealX, LimitsEditRunAndWriteBack) { LimitsEditRunAndWriteBack(); }
TEST_F(RealX, BreakpointPausesAndWatchShowsEachStep) { BreakpointPausesAndWatchShowsEachStep(); }
TEST_F(RealX, StateVariablesSetTheNextStart) { StateVariablesSetTheNextStart(); }
TEST_F(RealX, DataPointReduction) { DataPointReduction(); }

}  // namespace
}  // namespace qv::test_ui
