// The Optimize dialog's Settings and Format buttons, and the targets an optimization with
// Update Plot marks on the plot.
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "app/ui/optimize_dialog.h"
#include "app/ui/optimizer_settings_dialog.h"
#include "sweep/optimizer_block.h"
#include "tests/plot/ui/plot_window_fixture.h"
#include "tests/platform/dialog_controls.h"

namespace qv::test_plot {
namespace {

// Drives the Optimize dialog through its controls and checks what arrives in the shared optimizer
// settings, in the analysis and in the plot picture. Each test does its dialog work inside
// WithOptimizeDialog, whose action runs while the dialog is open. A dialog opened from there needs
// its own WhenModalShows handler, registered before the click that opens it. The settings are
// shared state that outlasts a dialog, so they are reset before and after each test.
class OptimizerSettingsTest : public PlotWindowTest {
 protected:
  void SetUp() override {
    PlotWindowTest::SetUp();
    ResetOptimizerSettings();
    ASSERT_TRUE(OpenExample("rc_corner.ckt"));
    window->Command(cmd::kAc);
    ASSERT_TRUE(View());
  }
  void TearDown() override {
    ResetOptimizerSettings();
    // Numbers such as rangeFactor are kept beside their texts, so they are recomputed once the
    // texts are reset. Without this the factor 4 left by the first test could reach a later one.
    RecomputeOptimizerSettings();
    PlotWindowTest::TearDown();
  }
  void WithOptimizeDialog(std::function<void(QWidget*)> action) {
    bool shown = false;
    // The handler is registered first because the command below returns only after the modal
    // dialog has closed. A failed ASSERT inside the action leaves just the action, so the Close
    // click still runs and the test cannot hang there.
    test::WhenModalShows([&](QWidget* dialog) {
      shown = true;
      action(dialog);
      test::ClickControl(dialog, 8);  // Close
    });
    window->OnIdle();
    window->Command(kOptimizeCommand);
    // Without this check a command that opens no dialog would skip every expectation in the action
    // and still pass.
    ASSERT_TRUE(shown);
  }
};

TEST_F(OptimizerSettingsTest, SettingsAreKeptOnOkOnlyAndDefaultRestoresThem) {
  WithOptimizeDialog([](QWidget* optimize) {
    test::WhenModalShows([](QWidget* settings) {
      EXPECT_EQ(settings->windowTitle(), "Optimizer Settings");
      EXPECT_EQ(dynamic_cast<QLineEdit*>(FindControl(settings, kControlOptimizerTolerance))->text(), "1e-4");
      test::EnterIntoControl(settings, kControlOptimizerTolerance, "1e-6");
      test::EnterIntoControl(settings, kControlOptimizerRangeFactor, " 4 ");
      if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
        settings->grab().save(QString::fromStdString((fs::path(folder) / "optimizer-settings.png").string()));
      test::ClickControl(settings, kIdOk);
    });
    test::ClickControl(optimize, 18986);
    EXPECT_EQ(OptimizerSettingsState().tolText, "1e-6");
    EXPECT_DOUBLE_EQ(OptimizerSettingsState().tolerance, 1e-6);
    EXPECT_DOUBLE_EQ(OptimizerSettingsState().rangeFactor, 4.0) << "blanks dropped";
    // Cancel keeps them; Default puts the built-in texts into the boxes.
    test::WhenModalShows([](QWidget* settings) {
      test::EnterIntoControl(settings, kControlOptimizerPercent, "5");
      test::ClickControl(settings, kIdCancel);
    });
    test::ClickControl(optimize, 18986);
    // The 5 typed before Cancel must not arrive here; the stored text is still the one from
    // before.
    EXPECT_EQ(OptimizerSettingsState().percentTolText, ".1");
    test::WhenModalShows([](QWidget* settings) {
      test::ClickControl(settings, 1348);
      EXPECT_EQ(dynamic_cast<QLineEdit*>(FindControl(settings, kControlOptimizerTolerance))->text(), "1e-4");
      EXPECT_EQ(dynamic_cast<QLineEdit*>(FindControl(settings, kControlOptimizerRangeFactor))->text(), "2");
      test::ClickControl(settings, kIdOk);
    });
    test::ClickControl(optimize, 18986);
    // Default followed by OK replaces the 1e-6 stored by the first OK, in the number as well as in
    // the text.
    EXPECT_DOUBLE_EQ(OptimizerSettingsState().tolerance, 1e-4);
  });
  // The range factor is what a new Find row's default range uses.
  OptimizerSettingsState().rangeFactorText = "4";
  // Only the text was written above, so the number has to be derived from it before the dialog
  // uses it.
  RecomputeOptimizerSettings();
  WithOptimizeDialog([](QWidget* optimize) {
    test::EnterIntoControl(optimize, 18905, "R1");
    // Both limits follow from a value of 5000 for R1 and the factor 4: 5000 / 4 = 1250 and 5000 *
    // 4 = 20000.
    EXPECT_EQ(dynamic_cast<QLineEdit*>(FindControl(optimize, 18909))->text(), "1250");
    EXPECT_EQ(dynamic_cast<QLineEdit*>(FindControl(optimize, 18913))->text(), "20000");
  });
}

TEST_F(OptimizerSettingsTest, TheFormatButtonChangesTheShownDigits) {
  WithOptimizeDialog([this](QWidget* optimize) {
    test::WhenModalShows([](QWidget* format) {
      dynamic_cast<QSpinBox*>(FindControl(format, 5806))->setValue(6);
      test::ClickControl(format, kIdOk);
    });
    test::ClickControl(optimize, 18976);
    // The digits are stored with this analysis, not in the shared optimizer settings, and are
    // already there while the Optimize dialog is still open.
    EXPECT_EQ(Analysis()->optimizer.format.digits, 6);
  });
}

TEST_F(OptimizerSettingsTest, UpdatePlotMarksTheEquatesTargetsUntilOneIsEdited) {
  WithOptimizeDialog([this](QWidget* optimize) {
    test::EnterIntoControl(optimize, 18905, "R1");
    test::EnterIntoControl(optimize, 18909, "100");
    test::EnterIntoControl(optimize, 18913, "10K");
    auto* type = dynamic_cast<QComboBox*>(FindControl(optimize, 18925));
    type->setCurrentIndex(2);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test sends it
    // itself.
    emit type->activated(2);  // Equates
    test::EnterIntoControl(optimize, 18929, "Y_LEVEL(DB(V(OUT)),1,1,1K)");
    // -3.0103 dB is 20*log10(1/sqrt(2)), the half-power level.
    test::EnterIntoControl(optimize, 18964, "-3.0103");
    test::ClickControl(optimize, 1431);   // Update Plot
    test::ClickControl(optimize, 18939);  // Optimize
    CG2DView* view = View();
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->optimizerTargets);
    const ThatRow& that = Analysis()->optimizer.blocks[1].thatRows[0];
    // pointX is used below for the mark's position, so the row must have a point first.
    ASSERT_TRUE(that.hasPoint);
    view->Redraw();
    const PlotPanel& p = Analysis()->Panel(0);
    const QPoint at(ValueToPixel(p, kAxisX, that.pointX), ValueToPixel(p, kAxisY, that.target));
    // A circle of radius 4 around the target: its colour on the ring, not in the middle.
    const QImage picture = view->Picture();
    // The two sides of the ring are added up, so one of them may be covered by something else in
    // the picture.
    EXPECT_GT(ColorPixelsNear(picture, at + QPoint(4, 0), 1, 9) + ColorPixelsNear(picture, at - QPoint(4, 0), 1, 9), 0);
    // Editing the target takes the mark away.
    test::EnterIntoControl(optimize, 18964, "-6");
    EXPECT_FALSE(view->optimizerTargets);
  });
}

}  // namespace
}  // namespace qv::test_plot
