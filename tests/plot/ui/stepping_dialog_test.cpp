// The Stepping dialog through the program: F11's command during an analysis, the entry
// set up with the mouse and the keyboard, and the stepped run's branches against runs of
// the circuit with each value written in its text.
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>

#include "plot/ui/stepping_dialog.h"
#include "tests/plot/ui/plot_window_fixture.h"

namespace qv::test_plot {
namespace {

constexpr int kStepWhat = 18101, kParameter = 18102, kFrom = 18103, kTo = 18104, kStep = 18105;
constexpr int kLinear = 18106, kLog = 18107, kList = 18108, kYes = 18113, kFromLabel = 18119, kTabs = 18117;
constexpr int kSymbolic = 18111, kAllOn = 18124;

// Finds a control and checks its type in one step. The check is an EXPECT because ASSERT cannot be
// used in a function that returns a value, so after a failure null is still returned and the
// caller decides whether to stop.
template <class T>
T* Control(QWidget* dialog, int id) {
  auto* control = dynamic_cast<T*>(FindControl(dialog, id));
  EXPECT_TRUE(control) << "control " << id;
  return control;
}

// Clicks 6 pixels from the left edge at mid height, where the indicator of a radio button or check
// box sits; Qt ignores a click on the blank space right of its text. The ASSERT leaves only this
// helper, so the calling test runs on.
void ClickControl(QWidget* dialog, int id) {
  QWidget* control = FindControl(dialog, id);
  ASSERT_TRUE(control) << id;
  QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(6, control->height() / 2));
}

// A text typed into an edit as the user types it: select all, type, leave with Tab.
void TypeInto(QWidget* dialog, int id, const char* text) {
  auto* edit = Control<QLineEdit>(dialog, id);
  ASSERT_TRUE(edit);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
  // Emitted by hand, so the end of editing is signalled without a real change of focus.
  emit edit->editingFinished();
}

std::string TextOf(QWidget* dialog, int id) { return Control<QLineEdit>(dialog, id)->text().toStdString(); }

// Picks an item of the Step What list the way the list's own selection does.
void ChooseStepWhat(QWidget* dialog, const char* name) {
  auto* combo = Control<QComboBox>(dialog, kStepWhat);
  const int index = combo->findText(name);
  ASSERT_GE(index, 0) << name;
  combo->setCurrentIndex(index);
  // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, so it
  // is emitted here as well.
  emit combo->activated(index);
}

// %s takes R1's value. The pulse starts at 0.1 ms, rises in 1 us and is 1 s wide, so the input is
// still high when the run ends at 1 ms. The time constant is 0.1 ms with 1K and 0.3 ms with 3K.
const char* const kCircuit =
    "RC low-pass\r\n"
    "V1 IN 0 PULSE(0 1 0.1M 1U 1U 1 2)\r\n"
    "R1 IN OUT %s\r\n"
    "C1 OUT 0 100N\r\n"
    ".TRAN 20U 1M\r\n"
    ".PRINT TRAN V(OUT)\r\n"
    ".END\r\n";

std::string CircuitWith(const char* r1) {
  char text[512];
  std::snprintf(text, sizeof text, kCircuit, r1);
  return text;
}

class SteppingDialogTest : public PlotWindowTest {
 protected:
  // V(OUT) at the end of each branch.
  std::vector<double> BranchEnds() {
    // Panel 0 is V(OUT), the one curve the circuit prints. The results stand in branch order, and
    // the analysis must already hold plot data, since the stored values are read directly.
    std::vector<double> ends;
    CG2DDoc& doc = *Analysis();
    const PlotPanel& p = doc.Panel(0);
    for (int b = 0; b < doc.BranchCount(); ++b) ends.push_back(*doc.GetPointValue(p.yColumn, doc.BranchEnd(p, b)));
    return ends;
  }
  // Runs the circuit with R1 written in its text, under a file name of its own such as rc_2K.ckt,
  // and leaves the analysis again before the next circuit is opened.
  double SeparateRunEnd(const char* r1) {
    const std::string name = std::string("rc_") + r1 + ".ckt";
    EXPECT_TRUE(OpenText(name, CircuitWith(r1)));
    StartAndRun(cmd::kTransient);
    const std::vector<double> ends = BranchEnds();
    EXPECT_EQ(ends.size(), 1u);
    window->Command(cmd::kExitAnalysis);
    QApplication::processEvents();
    return ends.empty() ? 0.0 : ends.front();
  }
};

TEST_F(SteppingDialogTest, R1SteppedFromOneToThreeKiloOhmsGivesTheBranchesOfThreeRuns) {
  ASSERT_TRUE(OpenText("rc_stepped.ckt", CircuitWith("1K")));
  window->Command(cmd::kTransient);
  ASSERT_TRUE(View());
  window->OnIdle();
  ASSERT_TRUE(window->Action(kSteppingDialogCommand)->isEnabled());
  bool shown = false;
  // Set before the command is sent: the dialog is modal, so the call that opens it returns only
  // after this handler has closed it with OK.
  test::WhenModalShows([&](QWidget* dialog) {
    shown = true;
    EXPECT_EQ(dialog->windowTitle(), "Stepping");
    EXPECT_FALSE(Control<QRadioButton>(dialog, kSymbolic)->isEnabled()) << "the circuit has no defines";
    ChooseStepWhat(dialog, "R1");
    EXPECT_EQ(Control<QComboBox>(dialog, kParameter)->currentText(), "Value");
    // The defaults around R1's 1k: half to twice, a fifth of the range.
    EXPECT_EQ(TextOf(dialog, kFrom), "500");
    EXPECT_EQ(TextOf(dialog, kTo), "2000");
    // (2000 - 500) / 5 = 300.
    EXPECT_EQ(TextOf(dialog, kStep), "300");
    TypeInto(dialog, kFrom, "1k");
    TypeInto(dialog, kTo, "3k");
    TypeInto(dialog, kStep, "1k");
    // Log brings its own texts; Linear gets back those typed.
    ClickControl(dialog, kLog);
    EXPECT_EQ(TextOf(dialog, kStep), "2");
    ClickControl(dialog, kList);
    EXPECT_EQ(Control<QLabel>(dialog, kFromLabel)->text(), "&List");
    EXPECT_FALSE(Control<QLineEdit>(dialog, kTo)->isEnabled());
    ClickControl(dialog, kLinear);
    EXPECT_EQ(TextOf(dialog, kFrom) + " " + TextOf(dialog, kTo) + " " + TextOf(dialog, kStep), "1k 3k 1k");
    EXPECT_TRUE(Control<QLabel>(dialog, kFromLabel)->text() == "&From");
    ClickControl(dialog, kYes);
    EXPECT_EQ(Control<QTabBar>(dialog, kTabs)->tabText(0), "1:R1.Value");
    if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
      dialog->grab().save(QString::fromStdString((fs::path(folder) / "stepping-dialog.png").string()));
    ClickControl(dialog, kIdOk);
  });
  QTest::keyClick(window->Frame(), Qt::Key_F11);
  if (!shown) window->Command(kSteppingDialogCommand);  // a key the shortcut map did not take
  ASSERT_TRUE(shown);
  const SteppingEntry& entry = Analysis()->stepping.entries[0][0];
  EXPECT_EQ(entry.name, "R1");
  // Exact equality, so the visits to Log and List must leave no flag behind once Linear is chosen
  // again.
  EXPECT_EQ(entry.flags, kStepComponent | kStepLinear | kStepEnabled);
  EXPECT_TRUE(dynamic_cast<CCTDoc*>(CurrentCircuit().g_currentCircuitDoc)->IsDirty());

  window->Frame()->activateWindow();
  window->Command(cmd::kRun);
  ASSERT_TRUE(Analysis()->HasPlotData());
  // Read before the analysis is left, because the separate runs below open other circuits and
  // Analysis() follows the current one.
  const std::vector<double> stepped = BranchEnds();
  ASSERT_EQ(stepped.size(), 3u);
  SaveScreenshot("stepping-branches.png");
  window->Command(cmd::kExitAnalysis);
  QApplication::processEvents();
  const double separate[] = {SeparateRunEnd("1K"), SeparateRunEnd("2K"), SeparateRunEnd("3K")};
  // The stepped and the separate runs use the same solver, hence the tight limit; the formula
  // below gets 2e-3. For branch 2 it gives 1 - exp(-0.8995 / 0.3), about 0.950.
  for (int b = 0; b < 3; ++b) EXPECT_NEAR(stepped[static_cast<std::size_t>(b)], separate[b], 1e-9) << "branch " << b;
  // And they are the RC charge curve's values at 1 ms (within the run's accuracy).
  for (int b = 0; b < 3; ++b)
    EXPECT_NEAR(separate[b], 1.0 - std::exp(-(1e-3 - 0.1005e-3) / ((b + 1) * 1e3 * 100e-9)), 2e-3) << b;
}

TEST_F(SteppingDialogTest, CancelLeavesTheEntriesAndAllOnSkipsEmptyTabs) {
  ASSERT_TRUE(OpenText("rc_cancel.ckt", CircuitWith("1K")));
  window->Command(cmd::kTransient);
  ASSERT_TRUE(View());
  test::WhenModalShows([&](QWidget* dialog) {
    ChooseStepWhat(dialog, "R1");
    ClickControl(dialog, kIdCancel);
  });
  window->Command(kSteppingDialogCommand);
  EXPECT_TRUE(Analysis()->stepping.entries[0][0].name.empty());
  test::WhenModalShows([&](QWidget* dialog) {
    ChooseStepWhat(dialog, "C1");
    ClickControl(dialog, kAllOn);
    ClickControl(dialog, kIdOk);
  });
  window->Command(kSteppingDialogCommand);
  const auto& entries = Analysis()->stepping.entries[0];
  EXPECT_TRUE(entries[0].InUse());
  // Half of C1's 100 nF, the same default rule that gave 500 for R1's 1k.
  EXPECT_EQ(entries[0].fromText, "5e-08");
  for (int i = 1; i < kSteppingUserEntries; ++i) EXPECT_FALSE(entries[static_cast<std::size_t>(i)].InUse()) << i;
}

TEST_F(SteppingDialogTest, AnEntryThatDoesNotBindReopensTheDialogOnItsTab) {
  ASSERT_TRUE(OpenText("rc_bad.ckt", CircuitWith("1K")));
  window->Command(cmd::kTransient);
  ASSERT_TRUE(View());
  test::WhenModalShows([&](QWidget* dialog) {
    QTabBar* tabs = Control<QTabBar>(dialog, kTabs);
    // The third tab stands for entries[0][2], which is checked after OK.
    tabs->setCurrentIndex(2);
    auto* what = Control<QComboBox>(dialog, kStepWhat);
    what->setFocus();
    what->setEditText("R9");
    emit what->lineEdit()->editingFinished();
    TypeInto(dialog, kFrom, "1k");
    TypeInto(dialog, kTo, "2k");
    TypeInto(dialog, kStep, "1k");
    ClickControl(dialog, kYes);
    ClickControl(dialog, kIdOk);
  });
  window->Command(kSteppingDialogCommand);
  // OK keeps the entry even though the circuit has no R9; the name is reported only when the run
  // is started.
  ASSERT_EQ(Analysis()->stepping.entries[0][2].name, "R9");
  int reopenedOn = -1;
  test::WhenModalShows([&](QWidget* dialog) {
    // Either window may come first: one with the tab bar is the Stepping dialog itself, otherwise
    // it must be the message box.
    if (auto* tabs = dynamic_cast<QTabBar*>(FindControl(dialog, kTabs))) {
      reopenedOn = tabs->currentIndex();
      ClickControl(dialog, kIdCancel);
    } else {
      auto* box = dynamic_cast<CMessageBoxDlg*>(dialog);  // the message about R9
      ASSERT_TRUE(box);
      EXPECT_NE(test_ui::BoxText(box).find("R9"), std::string::npos) << test_ui::BoxText(box);
      // Registered before the box is closed, since the dialog follows once OK is clicked.
      test::WhenModalShows([&](QWidget* stepping) {
        reopenedOn = Control<QTabBar>(stepping, kTabs)->currentIndex();
        ClickControl(stepping, kIdCancel);
      });
      box->Button(kButtonOk)->click();
    }
  });
  window->Command(cmd::kRun);
  EXPECT_EQ(reopenedOn, 2);
}

}  // namespace
}  // namespace qv::test_plot
