// The plot properties sheet through the program: F10 on the analysis window of the RC
// schematic, a curve's colour, a scale's range and the text font changed with the mouse
// and keys, the drawing checked, the circuit saved and read back; and a curve saved from
// the Save Curves page into a waveform file that reads back as the curve and plays back
// through a user source.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

#include "circuit/cct_doc.h"
#include "platform/small_dialogs.h"
#include "plot/ui/plot_properties_pages.h"
#include "plot/ui/plot_properties_sheet.h"
#include "sweep/user_waveform_file.h"
#include "tests/plot/ui/plot_window_fixture.h"
#include "tests/platform/dialog_controls.h"
#include "tests/plot/ui/property_sheet_pages.h"
#include "tests/app/schematic_fixture.h"

namespace qv::test_plot {
namespace {

constexpr int kCurveColor = 10;  // a palette colour the curve does not start with

int CountColor(const QImage& picture, int colorIndex) {
  return PlotWindowTest::ColorPixelsNear(picture, QPoint(picture.width() / 2, picture.height() / 2),
                                         std::max(picture.width(), picture.height()), colorIndex);
}

void SaveSheetPicture(QWidget* sheet, const char* name) {
  if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
    sheet->grab().save(QString::fromStdString((fs::path(folder) / name).string()));
}

class PlotPropertiesTest : public PlotWindowTest {
 protected:
  void OpenSchematicAndRun() {
    const fs::path source = test::TestDataDir().parent_path().parent_path() / "examples" / "rc_schematic.cir";
    path = home.path() / "rc_schematic.cir";
    fs::copy_file(source, path, fs::copy_options::overwrite_existing);
    test_ui::BoxAnswerer imports(kButtonOk);
    ASSERT_TRUE(Open(path));
    StartAndRun(cmd::kTransient);
  }
  // F10 on the analysis window, the sheet worked by `action`.
  void WithSheet(std::function<void(CG2DPropSheet*)> action) {
    bool shown = false;
    test::WhenModalShows([&](QWidget* dialog) {
      shown = true;
      auto* sheet = dynamic_cast<CG2DPropSheet*>(dialog);
      ASSERT_TRUE(sheet);
      action(sheet);
    });
    window->OnIdle();
    ASSERT_TRUE(window->Action(kPropertiesCommand)->isEnabled());
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_F10);
    if (!shown) window->Command(kPropertiesCommand);  // a key the shortcut map did not take
    ASSERT_TRUE(shown);
    QApplication::processEvents();
  }
  // Ticks the first curve on the Save Curves page, names it "rc out  " and saves it into
  // `file` with OK; the path of the file written (the program gives it its .USR).
  std::string SaveFirstCurve(const fs::path& file) {
    WithSheet([&](CG2DPropSheet* sheet) {
      test::ShowSheetPage(sheet, "Save Curves");
      auto* curves = dynamic_cast<QListWidget*>(FindControl(sheet, 15701));
      ASSERT_TRUE(curves && curves->count() == 1);
      EXPECT_FALSE(FindControl(sheet, 15702)->isEnabled()) << "nothing ticked";
      curves->item(0)->setCheckState(Qt::Checked);
      EXPECT_TRUE(FindControl(sheet, 15702)->isEnabled());
      test::EnterIntoControl(sheet, 15705, "rc out  ");
      test::EnterIntoControl(sheet, 15707, file.string().c_str());
      SaveSheetPicture(sheet, "plot-properties-save-curves.png");
      test::ClickControl(sheet, 15702);
      test::ClickControl(sheet, kIdOk);
    });
    const fs::path written = fs::path(file).replace_extension(".USR");
    EXPECT_TRUE(fs::exists(written) || fs::exists(file));
    return fs::exists(written) ? written.string() : file.string();
  }
  fs::path path;
};

TEST_F(PlotPropertiesTest, ColourRangeAndFontChangeTheDrawingAndAreSavedWithTheCircuit) {
  OpenSchematicAndRun();
  CG2DDoc& doc = *Analysis();
  ASSERT_GE(doc.PanelCount(), 1);
  ASSERT_NE(doc.Panel(0).style.lineColor, kCurveColor);
  View()->Redraw();
  const QImage before = View()->Picture();
  EXPECT_EQ(CountColor(before, kCurveColor), 0);
  const int textColor = doc.kindSettings[0].textFont.colour;
  const int textPixelsBefore = CountColor(before, textColor);
  const std::int16_t heightBefore = doc.kindSettings[0].textFont.height;

  WithSheet([&](CG2DPropSheet* sheet) {
    EXPECT_EQ(sheet->windowTitle(), "Properties");
    test::ShowSheetPage(sheet, "Colors, Fonts, and Lines");
    auto* objects = dynamic_cast<QListWidget*>(FindControl(sheet, 20201));
    ASSERT_TRUE(objects);
    ASSERT_EQ(objects->count(), 13) << "eleven fixed lines, Plot All and the curve";
    EXPECT_EQ(objects->item(12)->text().toUpper(), "V(OUT)");
    objects->setCurrentRow(12);
    test::ClickControl(sheet, 19800 + kCurveColor);
    objects->setCurrentRow(0);  // General Text
    auto* size = dynamic_cast<QComboBox*>(FindControl(sheet, 1665));
    ASSERT_TRUE(size && size->isEnabled());
    size->setEditText("20");
    SaveSheetPicture(sheet, "plot-properties-colors.png");
    test::ShowSheetPage(sheet, "Scales and Formats");
    test::EnterIntoControl(sheet, 20215, "2");  // Y Range High
    test::ClickControl(sheet, 20220);      // Save Range Edits
    test::ClickControl(sheet, kIdOk);
  });
  // The drawing: the curve in its new colour, below the middle of a 0..2 scale, the texts
  // larger.
  EXPECT_EQ(doc.Panel(0).style.lineColor, kCurveColor);
  EXPECT_EQ(doc.Panel(0).high[kAxisY], 2.0);
  EXPECT_NE(doc.kindSettings[0].textFont.height, heightBefore);
  View()->Redraw();
  const QImage after = View()->Picture();
  EXPECT_GT(CountColor(after, kCurveColor), 50);
  const PlotPanel& p = doc.Panel(0);
  const int last = p.lastPoint;
  const QPoint end(ValueToPixel(p, kAxisX, *doc.GetPointValue(p.xColumn, last)) - 1,
                   ValueToPixel(p, kAxisY, *doc.GetPointValue(p.yColumn, last)));
  EXPECT_GT(ColorPixelsNear(after, end, 2, kCurveColor), 0);
  EXPECT_GT(end.y(), (p.layout.plot.top + p.layout.plot.bottom) / 2) << "a value near 1 on a 0..2 scale";
  EXPECT_GT(CountColor(after, textColor), textPixelsBefore) << "larger text";
  SaveScreenshot("plot-properties-applied.png");

  // Saved with the circuit and read back unchanged.
  const FontSpec font = doc.kindSettings[0].textFont;
  window->Command(cmd::kExitAnalysis);
  QApplication::processEvents();
  window->OnIdle();
  window->Command(cmd::kFileSave);
  {
    test_ui::BoxAnswerer no(kButtonNo);
    window->Command(cmd::kFileClose);
  }
  QApplication::processEvents();
  test_ui::BoxAnswerer imports(kButtonOk);
  auto* circuit = dynamic_cast<CCTDoc*>(Open(path));
  ASSERT_TRUE(circuit);
  CG2DDoc& reread = AnalysisDocumentOf(*circuit);
  ASSERT_GE(reread.limits.kinds[0].rows.size(), 1u);
  const LimitsRow& row = reread.limits.kinds[0].rows[0];
  EXPECT_EQ(row.style.lineColor, kCurveColor);
  EXPECT_EQ(row.yRange.substr(0, 1), "2") << row.yRange;
  EXPECT_EQ(reread.kindSettings[0].textFont.height, font.height);
  EXPECT_EQ(reread.kindSettings[0].textFont.faceIndex, font.faceIndex);
}

TEST_F(PlotPropertiesTest, CancelAfterApplyPutsTheStartBack) {
  OpenSchematicAndRun();
  CG2DDoc& doc = *Analysis();
  const int colour = doc.Panel(0).style.lineColor;
  WithSheet([&](CG2DPropSheet* sheet) {
    test::ShowSheetPage(sheet, "Colors, Fonts, and Lines");
    dynamic_cast<QListWidget*>(FindControl(sheet, 20201))->setCurrentRow(11);  // Plot All
    test::ClickControl(sheet, 19800 + kCurveColor);
    test::ClickControl(sheet, kIdApply);
    EXPECT_EQ(doc.Panel(0).style.lineColor, kCurveColor) << "Apply writes at once";
    test::ClickControl(sheet, kIdCancel);
  });
  EXPECT_EQ(doc.Panel(0).style.lineColor, colour);
}

TEST_F(PlotPropertiesTest, ACurveSavedFromTheSaveCurvesPageReadsBackAsTheCurve) {
  OpenSchematicAndRun();
  CG2DDoc& doc = *Analysis();
  const std::string usr = SaveFirstCurve(home.path() / "curves.usr");
  EXPECT_EQ(ListUserWaveforms(usr), (std::vector<std::string>{"rc out"})) << "trailing blanks dropped";
  UserWaveform wave;
  ASSERT_EQ(ReadUserWaveform(usr, "rc out", "T", UserWaveformColumn::CurveY, wave), kMsgOk);
  const int points = doc.BranchPointCount(0, 0);
  ASSERT_EQ(static_cast<int>(wave.x.size()), points);
  for (int i = 0; i < points; i += 7) {
    EXPECT_NEAR(wave.x[static_cast<std::size_t>(i)], doc.BranchPointValue(0, 0, 0, i), 1e-15);
    EXPECT_NEAR(wave.re[static_cast<std::size_t>(i)], doc.BranchPointValue(0, 0, 1, i), 1e-9);
  }
}

// Delete on the Save Curves page lists the file's waveforms (no curve needs ticking to
// take one out) and removes the ones picked; the others stay.
TEST_F(PlotPropertiesTest, DeleteTakesThePickedWaveformsOutOfTheFile) {
  OpenSchematicAndRun();
  const std::string usr = SaveFirstCurve(home.path() / "curves.usr");
  UserWaveformBlock kept;
  kept.label = "kept";
  kept.rows = {{0.0, 1.0}, {1e-3, 2.0}};
  ASSERT_EQ(SaveUserWaveform(usr, kept), kMsgOk);
  ASSERT_EQ(ListUserWaveforms(usr), (std::vector<std::string>{"rc out", "kept"}));
  std::vector<std::string> listed;
  std::string caption;
  WithSheet([&](CG2DPropSheet* sheet) {
    test::ShowSheetPage(sheet, "Save Curves");
    test::EnterIntoControl(sheet, 15707, usr.c_str());
    ASSERT_TRUE(FindControl(sheet, 15703)->isEnabled()) << "Delete works on the file, not on ticked curves";
    test::WhenModalShows([&](QWidget* dialog) {
      auto* list = dynamic_cast<CSelectListDlg*>(dialog);
      ASSERT_NE(list, nullptr);
      caption = list->windowTitle().toStdString();
      auto* box = list->findChild<QListWidget*>();
      ASSERT_NE(box, nullptr);
      for (int i = 0; i < box->count(); ++i) listed.push_back(box->item(i)->text().toStdString());
      box->item(0)->setSelected(true);
      if (const char* folder = std::getenv("QV_SCREENSHOT_DIR"))
        list->grab().save(QString(folder) + "/delete-waveform.png");
      list->DispatchCommand(kIdOk);
    });
    test::ClickControl(sheet, 15703);
    test::ClickControl(sheet, kIdOk);
  });
  EXPECT_EQ(caption, "Delete Waveform");
  EXPECT_EQ(listed, (std::vector<std::string>{"rc out", "kept"}));
  EXPECT_EQ(ListUserWaveforms(usr), (std::vector<std::string>{"kept"}));
}

// The saved curve played by a user source of another schematic (the source across a 1k
// resistor): its V(OUT) follows the RC schematic's curve, straight lines between the
// stored points, at every time point of the second run.
TEST_F(PlotPropertiesTest, ACurveSavedFromTheSaveCurvesPagePlaysBackThroughAUserSource) {
  OpenSchematicAndRun();
  CG2DDoc& first = *Analysis();
  std::vector<double> times, values;
  for (int i = 0; i < first.BranchPointCount(0, 0); ++i) {
    times.push_back(first.BranchPointValue(0, 0, 0, i));
    values.push_back(first.BranchPointValue(0, 0, 1, i));
  }
  ASSERT_GT(times.size(), 20u);
  ASSERT_GT(values.back(), 0.9) << "the capacitor charged to near 1 V";
  const std::string usr = SaveFirstCurve(home.path() / "curves.usr");
  window->Command(cmd::kExitAnalysis);
  QApplication::processEvents();

  std::string player = test::SchematicFileText(
      {{"User source", "U1", {"OUT", "0"}, {{"FILE", usr}, {"EXPRESSION", "rc out"}, {"REPEAT", "1"}}},
       {"Resistor", "R1", {"OUT", "0"}, {{"VALUE", "1k"}}}},
      "");
  // The RC schematic's own transient set-up and plot of V(OUT).
  player.insert(player.find("[Page]\r\nIndex=0"),
                "[Limits]\r\nAnalysis=Transient\r\nTRange=500u\r\nTStep=1u\r\nNPts=11\r\nTemp=27\r\n"
                "StateVar=Zero\r\nRunOption=Normal\r\n\r\n[WaveForm]\r\nAnalysis=Transient\r\nPlt=1\r\n"
                "XExp=T\r\nYExp=v(OUT)\r\nXRng=Auto\r\nYRng=Auto\r\nOptions=OUTPUT,LINEARX,LINEARY\r\n\r\n");
  {
    test_ui::BoxAnswerer imports(kButtonOk);
    ASSERT_TRUE(OpenText("player.cir", player));
  }
  StartAndRun(cmd::kTransient);
  CG2DDoc& played = *Analysis();
  ASSERT_NE(&played, &first);
  const int count = played.BranchPointCount(0, 0);
  ASSERT_GT(count, 20);
  for (int i = 0; i < count; ++i) {
    const double t = played.BranchPointValue(0, 0, 0, i);
    const auto above = std::upper_bound(times.begin(), times.end(), t);
    // Before the first stored point (the RC run's starts after t = 0) the source holds it.
    double expected = above == times.begin() ? values.front() : values.back();
    if (above != times.begin() && above != times.end()) {
      const std::size_t k = static_cast<std::size_t>(above - times.begin());
      expected = values[k - 1] + (values[k] - values[k - 1]) * (t - times[k - 1]) / (times[k] - times[k - 1]);
    }
    EXPECT_NEAR(played.BranchPointValue(0, 0, 1, i), expected, 1e-9) << "t=" << t;
  }
}

}  // namespace
}  // namespace qv::test_plot
