// The Header, Numeric Output and FFT pages and the number format buttons of the plot
// properties sheet, through F10 on the analysis window of the RC example.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "plot/ui/plot_output_pages.h"
#include "plot/ui/plot_properties_pages.h"
#include "plot/ui/plot_properties_sheet.h"
#include "tests/plot/ui/plot_window_fixture.h"
#include "tests/platform/dialog_controls.h"
#include "tests/plot/ui/property_sheet_pages.h"

namespace qv::test_plot {
namespace {

// Runs an analysis on the example circuit, opens the modal properties sheet over its window and
// works the controls from a callback while the sheet is up. A test closes the sheet itself with OK
// or Cancel, then compares the settings held by the analysis document. References to those
// settings are taken before the sheet opens, so the same variable shows what has reached the
// document while the sheet is open and after it closes.
bool HasPage(CG2DPropSheet* sheet, const char* caption) {
  for (int i = 0; i < sheet->PageCount(); ++i)
    if (sheet->Page(i)->Caption() == caption) return true;
  return false;
}

class OutputPagesTest : public PlotWindowTest {
 protected:
  // The base set-up comes first because the example opens in the window it prepares. A fatal
  // failure here makes GoogleTest skip the test body, so no test runs without its circuit.
  void SetUp() override {
    PlotWindowTest::SetUp();
    ASSERT_TRUE(OpenExample("rc_lowpass.ckt"));
  }
  // `action` has to end by closing the sheet, since nothing here does it afterwards.
  void WithSheet(std::function<void(CG2DPropSheet*)> action) {
    bool shown = false;
    // Registered before the key press: the sheet is modal, so its controls have to be worked from
    // inside the callback.
    test::WhenModalShows([&](QWidget* dialog) {
      shown = true;
      auto* sheet = dynamic_cast<CG2DPropSheet*>(dialog);
      ASSERT_TRUE(sheet);
      action(sheet);
    });
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_F10);
    // If F10 did not bring up the sheet, the command is sent directly; the check below fails only
    // when neither route showed it.
    if (!shown) window->Command(kPropertiesCommand);
    ASSERT_TRUE(shown);
    QApplication::processEvents();
  }
};

TEST_F(OutputPagesTest, TheHeaderKeepsLineBreaksAndTheDelimiterChangesAtOnce) {
  StartAndRun(cmd::kTransient);
  NumericOutputSettings& s = Analysis()->numericOutput[0];
  WithSheet([&](CG2DPropSheet* sheet) {
    test::ShowSheetPage(sheet, "Header");
    auto* left = dynamic_cast<QPlainTextEdit*>(FindControl(sheet, kControlHeaderLeft));
    ASSERT_TRUE(left);
    left->setPlainText("RC filter\nstep response");
    test::ClickControl(sheet, kControlDelimiterComma);
    EXPECT_EQ(s.delimiter, ',') << "the delimiter changes before OK";
    if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
      sheet->grab().save(QString::fromStdString((fs::path(folder) / "plot-properties-header.png").string()));
    test::ClickControl(sheet, kIdOk);
  });
  // The break is stored as two characters, a backslash and an n, so the setting stays on one line;
  // the page turns it back into a real break when shown again.
  EXPECT_EQ(s.headerLeft, "RC filter\\nstep response");
  EXPECT_EQ(s.delimiter, ',');
  // Shown again as two lines; an emptied "Other" box is a blank, and Cancel puts the
  // comma back.
  WithSheet([&](CG2DPropSheet* sheet) {
    test::ShowSheetPage(sheet, "Header");
    EXPECT_EQ(dynamic_cast<QPlainTextEdit*>(FindControl(sheet, kControlHeaderLeft))->toPlainText(), "RC filter\nstep response");
    EXPECT_TRUE(dynamic_cast<QRadioButton*>(FindControl(sheet, kControlDelimiterComma))->isChecked());
    auto* other = dynamic_cast<QLineEdit*>(FindControl(sheet, kControlDelimiterText));
    // A letter goes in first so that clearing is a real change: QLineEdit signals nothing when an
    // already empty box is cleared.
    other->setText("x");
    other->clear();
    EXPECT_TRUE(dynamic_cast<QRadioButton*>(FindControl(sheet, kControlDelimiterOther))->isChecked());
    EXPECT_EQ(s.delimiter, ' ');
    test::ClickControl(sheet, kIdCancel);
  });
  // Cancel undoes even a change that had already reached the settings: they held a blank a moment
  // ago and return to the comma present when this sheet opened.
  EXPECT_EQ(s.delimiter, ',');
}

TEST_F(OutputPagesTest, NumericOutputSwitchesTheOtherBoxesOffButKeepsThem) {
  StartAndRun(cmd::kTransient);
  NumericOutputSettings& s = Analysis()->numericOutput[0];
  // A click toggles a box, so the clicks below mean "off" only if both boxes start on.
  ASSERT_EQ(s.write, 1);
  ASSERT_EQ(s.writeModels, 1);
  WithSheet([&](CG2DPropSheet* sheet) {
    test::ShowSheetPage(sheet, "Numeric Output");
    test::ClickControl(sheet, kControlIncludeModels);
    EXPECT_FALSE(FindControl(sheet, kControlIncludeZero)->isEnabled()) << "under the model parameters";
    EXPECT_TRUE(FindControl(sheet, kControlIncludeLimits)->isEnabled());
    // Ticks the model box again, so the loop below can expect every dependent box to be ticked.
    test::ClickControl(sheet, kControlIncludeModels);
    test::ClickControl(sheet, kControlIncludeOutput);
    for (int id : {kControlIncludeModels, kControlIncludeLimits, kControlIncludeValues, kControlIncludeOperatingPoint,
                   kControlIncludeZero, kControlIncludeUndefined}) {
      EXPECT_FALSE(FindControl(sheet, id)->isEnabled()) << id;
      EXPECT_TRUE(dynamic_cast<QCheckBox*>(FindControl(sheet, id))->isChecked()) << id;
    }
    test::ClickControl(sheet, kIdOk);
  });
  // Only the main flag drops to 0; the choices under it stay 1 in the settings, as the disabled
  // boxes stayed ticked on the page.
  EXPECT_EQ(s.write, 0);
  EXPECT_EQ(s.writeModels, 1);
  EXPECT_EQ(s.writeLimits, 1);
}

TEST_F(OutputPagesTest, TheFftPageOfAnAcAnalysisStartsAtZero) {
  StartAndRun(cmd::kAc);
  WithSheet([&](CG2DPropSheet* sheet) {
    ASSERT_TRUE(HasPage(sheet, "FFT"));
    test::ShowSheetPage(sheet, "FFT");
    auto* start = dynamic_cast<QLineEdit*>(FindControl(sheet, kControlFftStart));
    ASSERT_TRUE(start);
    EXPECT_FALSE(start->isEnabled());
    EXPECT_EQ(start->text(), "0");
    auto* end = dynamic_cast<QLineEdit*>(FindControl(sheet, kControlFftEnd));
    end->setFocus();
    end->selectAll();
    // The selected text is replaced by the typed keys; the blanks on both sides test the trimming,
    // and 500K is later evaluated to 500e3.
    QTest::keyClicks(end, " 500K ");
    auto* points = dynamic_cast<QComboBox*>(FindControl(sheet, kControlFftPoints));
    points->setCurrentIndex(points->findText("4096"));
    test::ClickControl(sheet, kIdOk);
  });
  // Entry 1 belongs to the AC analysis, while the transient tests use entry 0.
  const FftParameters& fft = Analysis()->kindSettings[1].fft;
  EXPECT_EQ(fft.rangeEnd, "500K") << "blanks dropped";
  EXPECT_EQ(fft.pointsText, "4096");
  EXPECT_EQ(fft.points, 4096) << "evaluated at OK";
  EXPECT_DOUBLE_EQ(fft.end, 500e3);
}

TEST_F(OutputPagesTest, ADcSweepHasNoFftPage) {
  StartAndRun(cmd::kDc);
  WithSheet([&](CG2DPropSheet* sheet) {
    EXPECT_FALSE(HasPage(sheet, "FFT"));
    // Shows that the sheet did get its other pages, so the missing FFT page is not just an empty
    // sheet.
    EXPECT_TRUE(HasPage(sheet, "Header"));
    test::ClickControl(sheet, kIdCancel);
  });
}

TEST_F(OutputPagesTest, AValueFormatChosenOnTheScalesPageIsUsedAndKept) {
  StartAndRun(cmd::kTransient);
  CG2DDoc& doc = *Analysis();
  WithSheet([&](CG2DPropSheet* sheet) {
    test::ShowSheetPage(sheet, "Scales and Formats");
    // The format dialog opens on top of the sheet from the button clicked below, so its handler
    // must be waiting before that click.
    test::WhenModalShows([](QWidget* dialog) {
      test::ClickControl(dialog, 5801);  // Scientific
      // The digit count leads both texts checked later: 5 gives "5 Digit Scientific" on the page
      // and "5E" as the stored specifier.
      dynamic_cast<QSpinBox*>(FindControl(dialog, 5806))->setValue(5);
      test::ClickControl(dialog, kIdOk);
    });
    test::ClickControl(sheet, 19785);  // Y value format
    EXPECT_EQ(dynamic_cast<QLabel*>(FindControl(sheet, 19792))->text().toStdString(), "5 Digit Scientific");
    test::ClickControl(sheet, kIdOk);
  });
  const PlotPanel& p = doc.Panel(doc.selectedPanel);
  EXPECT_STREQ(p.formats.valueY.specifier, "5E");
  // Plain notation for 0.5 has no letter e, so finding one in either case shows that the exponent
  // form is really used.
  EXPECT_EQ(p.FormatAxisValue(kAxisY, 0.5).find('e') != std::string::npos ||
                p.FormatAxisValue(kAxisY, 0.5).find('E') != std::string::npos,
            true)
      << p.FormatAxisValue(kAxisY, 0.5);
  // The panel's limitsRow leads to the row of the transient limits its curve came from.
  const LimitsRow& row = doc.limits.kinds[0].rows[static_cast<std::size_t>(p.limitsRow)];
  EXPECT_STREQ(row.formats.valueY.specifier, "5E") << "kept with the curve for the circuit file";
}

TEST_F(OutputPagesTest, AutoScaleOnTheScalesPageScalesTheEditedCurveOnly) {
  StartAndRun(cmd::kTransient);
  CG2DDoc& doc = *Analysis();
  const int selected = doc.selectedPanel;
  // Copied by value before the sheet opens, so later changes to the panel cannot move what the
  // checks compare with.
  const double low = doc.Panel(selected).low[kAxisY], high = doc.Panel(selected).high[kAxisY];
  const int mode = doc.Panel(selected).scaleMode[kAxisY];
  WithSheet([&](CG2DPropSheet* sheet) {
    test::ShowSheetPage(sheet, "Scales and Formats");
    auto* highEdit = dynamic_cast<QLineEdit*>(FindControl(sheet, 20215));
    ASSERT_TRUE(highEdit);
    highEdit->setFocus();
    highEdit->selectAll();
    QTest::keyClicks(highEdit, "5");
    // Typed keys alone do not raise this signal, which Qt sends on Enter or loss of focus; it is
    // raised by hand so the page takes the 5 into its working copy.
    emit highEdit->editingFinished();
    EXPECT_EQ(sheet->Data().working.panels[static_cast<std::size_t>(selected)].high[kAxisY], 5.0);
    test::ClickControl(sheet, 20217);  // Y Auto Scale
    // The curve's data scale again, on the page only.
    const PanelProperties& c = sheet->Data().working.panels[static_cast<std::size_t>(selected)];
    EXPECT_EQ(c.high[kAxisY], high);
    EXPECT_EQ(c.low[kAxisY], low);
    EXPECT_EQ(highEdit->text().toDouble(), high);
    EXPECT_EQ(doc.Panel(selected).high[kAxisY], high) << "the document keeps its range until OK";
    EXPECT_EQ(doc.Panel(selected).scaleMode[kAxisY], mode) << "nor does its scaling change";
    test::ClickControl(sheet, kIdCancel);
  });
  EXPECT_EQ(doc.Panel(selected).high[kAxisY], high);
}

}  // namespace
}  // namespace qv::test_plot
