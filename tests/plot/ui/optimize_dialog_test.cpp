// The Optimize dialog through the program: Ctrl+F11's command during the AC analysis of
// the RC corner example, the Find and That rows typed in, Optimize finding the R1 of a
// 1 kHz corner (1 / (2 pi 1 kHz 100 nF) = 1591.549 ohm), and Apply writing it into the
// text as one undo step.
#include <QComboBox>
#include <QLineEdit>
#include <numbers>

#include "app/ui/optimize_dialog.h"
#include "core/number_text.h"
#include "tests/plot/ui/plot_window_fixture.h"
#include "tests/platform/dialog_controls.h"

namespace qv::test_plot {
namespace {

// A click on a control that must be enabled.
void PressEnabled(QWidget* dialog, int id) {
  QWidget* control = FindControl(dialog, id);
  ASSERT_TRUE(control && control->isEnabled()) << id;
  test::ClickControl(dialog, id);
}

std::string Shown(QWidget* dialog, int id) {
  auto* edit = dynamic_cast<QLineEdit*>(FindControl(dialog, id));
  return edit ? edit->text().toStdString() : std::string();
}

TEST_F(PlotWindowTest, TheOptimizeDialogFindsTheCornerResistorAndApplyIsOneUndoStep) {
  CDoc* text = OpenExample("rc_corner.ckt");
  ASSERT_TRUE(text);
  window->Command(cmd::kAc);
  ASSERT_TRUE(View());
  const double closedForm = 1.0 / (2 * std::numbers::pi * 1e3 * 100e-9);
  double found = 0.0;
  bool shown = false;
  test::WhenModalShows([&](QWidget* dialog) {
    shown = true;
    EXPECT_EQ(dialog->windowTitle(), "Optimize");
    EXPECT_FALSE(FindControl(dialog, 18939)->isEnabled()) << "no That row yet";
    EXPECT_FALSE(FindControl(dialog, 18975)->isEnabled()) << "nothing to apply yet";
    // Leaving the parameter box fills the default range around R1's 5k.
    test::EnterIntoControl(dialog, 18905, "R1");
    EXPECT_EQ(Shown(dialog, 18909), "2500");
    EXPECT_EQ(Shown(dialog, 18913), "10000");
    test::EnterIntoControl(dialog, 18909, "100");
    test::EnterIntoControl(dialog, 18913, "10K");
    auto* type = dynamic_cast<QComboBox*>(FindControl(dialog, 18925));
    ASSERT_TRUE(type);
    type->setCurrentIndex(2);
    emit type->activated(2);  // Equates
    test::EnterIntoControl(dialog, 18929, "Y_LEVEL(DB(V(OUT)),1,1,1K)");
    test::EnterIntoControl(dialog, 18964, "-3.0103");
    PressEnabled(dialog, 18939);  // Optimize
    found = ParseNumber(Shown(dialog, 18921).c_str());  // "1.592K"
    if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
      dialog->grab().save(QString::fromStdString((fs::path(folder) / "optimize-dialog.png").string()));
    PressEnabled(dialog, 18975);  // Apply
    PressEnabled(dialog, 8);      // Close
  });
  window->OnIdle();
  ASSERT_TRUE(window->Action(kOptimizeCommand)->isEnabled());
  QTest::keyClick(window->Frame(), Qt::Key_F11, Qt::ControlModifier);
  if (!shown) window->Command(kOptimizeCommand);
  ASSERT_TRUE(shown);
  const auto& row = Analysis()->optimizer.blocks[1].findRows[0];
  // 1591.549 ohm to seven digits (the target -3.0103 dB moves the corner by 1e-8).
  EXPECT_NEAR(row.currentValue, closedForm, 1e-6 * closedForm);
  EXPECT_NEAR(found, closedForm, 0.01 * closedForm) << "the Current column shows it";
  EXPECT_EQ(CurrentAnalysis().g_analysisKind, 1) << "the AC analysis is current again";
  // Apply: R1's value in the text, one undo step back to 5K.
  const std::string applied = test_ui::ViewText(text);
  EXPECT_EQ(applied.find("R1 IN OUT 5K"), std::string::npos) << applied;
  EXPECT_NE(applied.find("R1 IN OUT 1.59"), std::string::npos) << applied;
  window->Command(cmd::kExitAnalysis);
  QApplication::processEvents();
  window->OnIdle();
  window->Command(cmd::kEditUndo);
  EXPECT_NE(test_ui::ViewText(text).find("R1 IN OUT 5K"), std::string::npos) << test_ui::ViewText(text);
}

}  // namespace
}  // namespace qv::test_plot
