// The FFT window's defaults outlast the program: "Set Default" on the FFT page and on the
// Colors, Fonts, and Lines page of an FFT window's Properties, the program ended and
// started again (its settings file read back), and a new FFT window of the same square
// wave takes them: its transform has the chosen number of points, still giving the odd
// harmonics at 4/(n pi), and it draws on the chosen window background. A sheet cancelled
// without Set Default leaves the settings file byte for byte as it was.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include "app/settings_file.h"
#include "perf/ui/derived_documents.h"
#include "perf/ui/derived_plot_view.h"
#include "plot/ui/plot_output_pages.h"
#include "tests/platform/dialog_controls.h"
#include "tests/plot/ui/plot_window_fixture.h"
#include "tests/plot/ui/property_sheet_pages.h"
#include "tests/support/file_bytes.h"

namespace qv::test_plot {
namespace {

constexpr double kRestartPi = 3.14159265358979323846;
constexpr int kRestartColorObjects = 20201, kRestartWindowBackgroundLine = 4, kRestartFirstSwatch = 19800;

constexpr const char* kRestartSquareWave =
    "1 kHz square wave\r\n"
    "V1 OUT 0 PULSE(-1 1 488.28125n 1n 1n 499.999u 1m)\r\n"
    "R1 OUT 0 1k\r\n"
    ".TRAN 1u 1m 0 1u\r\n"
    ".PLOT TRAN V(OUT)\r\n"
    ".END\r\n";

class FftDefaultsRestartTest : public PlotWindowTest {
 protected:
  // The square wave run and an FFT window of its curve (Mag) added with its sheet's OK.
  FftDoc* SquareWaveFft(const char* name) {
    EXPECT_TRUE(OpenText(name, kRestartSquareWave));
    window->Command(cmd::kTransient);
    EXPECT_TRUE(View());
    window->Command(cmd::kRun);
    EXPECT_TRUE(Analysis() && Analysis()->HasPlotData());
    test::WhenModalShows([](QWidget* dialog) {
      test::ClickControl(dialog, 1656);
      test::ClickControl(dialog, kIdOk);
    });
    window->OnIdle();
    window->Command(14650);
    QApplication::processEvents();
    const auto windows = DerivedWindowsOfKind(kWindowFft);
    return windows.empty() ? nullptr : dynamic_cast<FftDoc*>(windows.back());
  }
  // Properties of the top window; the sheet is cancelled unless `use` ended it.
  void WithFftSheet(const std::function<void(CPropertySheet2*)>& use) {
    bool shown = false;
    test::WhenModalShows([&](QWidget* dialog) {
      shown = true;
      auto* sheet = dynamic_cast<CPropertySheet2*>(dialog);
      ASSERT_TRUE(sheet);
      use(sheet);
      if (sheet->isVisible()) sheet->CancelAllPages();
    });
    window->OnIdle();
    window->Command(15678);
    EXPECT_TRUE(shown);
    QApplication::processEvents();
  }
  // Points and harmonics typed on the FFT page, the window background chosen on the
  // colour page; with `setDefault` each page's Set Default pressed.
  static void EditPages(CPropertySheet2* sheet, bool setDefault) {
    CPropertyPage2* fft = test::ShownSheetPage(sheet, "FFT");
    ASSERT_TRUE(fft);
    auto* points = FindControlAs<QComboBox>(fft, kControlFftPoints);
    ASSERT_TRUE(points && points->lineEdit());
    points->lineEdit()->setFocus();
    points->lineEdit()->selectAll();
    QTest::keyClicks(points->lineEdit(), "2048");
    test::TypeIntoControl(fft, kControlFftHarmonics, "7");
    if (setDefault) test::ClickControl(fft, kButtonSetDefault);
    CPropertyPage2* colors = test::ShownSheetPage(sheet, "Colors, Fonts, and Lines");
    ASSERT_TRUE(colors);
    auto* list = FindControlAs<QListWidget>(colors, kRestartColorObjects);
    ASSERT_TRUE(list);
    list->setCurrentRow(kRestartWindowBackgroundLine);
    ASSERT_EQ(list->currentItem()->text().toStdString(), "Window Background");
    test::ClickControl(colors, kRestartFirstSwatch + 11);
    if (setDefault) test::ClickControl(colors, kButtonSetDefault);
    test::ClickControl(sheet, kIdCancel);
  }
  // The program ended (its settings saved) and started again over the same user folder.
  void Restart() {
    EndMainWindow();
    ResetAllState();
    InstallEngine();
    ASSERT_EQ(StartMainWindow({}, WindowStartOptions{false, false}), 0);
    window = MainWindow::Instance();
    Preferences().quitWarning = 0;
  }
};

TEST_F(FftDefaultsRestartTest, SetDefaultIsWhatANewFftWindowTakesAfterARestart) {
  FftDoc* first = SquareWaveFft("square.ckt");
  ASSERT_TRUE(first);
  ASSERT_EQ(first->record.settings.fft.pointsText, "1024");
  const int background = first->record.settings.windowBackground;
  ASSERT_NE(background, 11);
  const fs::path settings = SettingsFilePath();
  ASSERT_EQ(SaveSettings(), kMsgOk);
  const std::string before = test::ReadBytes(settings);
  ASSERT_FALSE(before.empty());

  // Cancel without Set Default: neither the window nor the settings file changed.
  WithFftSheet([](CPropertySheet2* sheet) { EditPages(sheet, false); });
  EXPECT_EQ(first->record.settings.fft.pointsText, "1024");
  EXPECT_EQ(first->record.settings.windowBackground, background);
  ASSERT_EQ(SaveSettings(), kMsgOk);
  EXPECT_EQ(test::ReadBytes(settings), before);

  // Set Default, then Cancel: the window keeps its own values; the defaults take the
  // pages' and the settings file keeps them.
  WithFftSheet([](CPropertySheet2* sheet) { EditPages(sheet, true); });
  EXPECT_EQ(first->record.settings.fft.pointsText, "1024");
  EXPECT_EQ(first->record.settings.windowBackground, background);

  Restart();
  const std::string kept = test::ReadBytes(settings);
  EXPECT_NE(kept.find("\nFTTFFT_NPts=2048"), std::string::npos);
  EXPECT_NE(kept.find("\nFTT AutoScale Harmonics=7"), std::string::npos);

  FftDoc* second = SquareWaveFft("square_again.ckt");
  ASSERT_TRUE(second);
  const FftParameters& p = second->record.settings.fft;
  EXPECT_EQ(p.pointsText, "2048");
  EXPECT_EQ(p.harmonicsText, "7");
  EXPECT_EQ(p.rangeEnd, "TMAX");
  EXPECT_EQ(p.rangeStart, "TMIN");
  EXPECT_EQ(second->record.settings.windowBackground, 11);
  // The transform used 2048 points: a harmonic every 1 kHz up to 2047 kHz, the odd ones
  // at 4/(n pi) of the 1 V amplitude.
  const CG2DDoc& plot = second->plot.Store().Doc();
  ASSERT_EQ(plot.PanelCount(), 1);
  const PlotPanel& panel = plot.Panel(0);
  ASSERT_EQ(panel.lastPoint, 2047);
  for (int n = 1; n <= 9; n += 2) {
    EXPECT_NEAR(plot.PointValue(panel.xColumn, n), 1000.0 * n, 1e-6);
    EXPECT_NEAR(plot.PointValue(panel.yColumn, n), 4.0 / (n * kRestartPi), 1e-3) << "harmonic " << n;
  }
  auto* view = dynamic_cast<DerivedPlotView*>(DocumentWindowOf(*second).mainView);
  ASSERT_TRUE(view);
  const QImage picture = view->Picture();
  EXPECT_EQ(picture.pixelColor(1, picture.height() - 2), ColorTable::Get().Color(11));
}

}  // namespace
}  // namespace qv::test_plot
