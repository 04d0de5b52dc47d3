#pragma once
// The main window with a circuit open, for the plot windows' tests: the example circuits
// copied into the test's user folder, the analysis window of the current circuit, and
// pixel checks on what a view shows.
#include <cstdlib>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/run_entry.h"
#include "plot/ui/analysis_window.h"
#include "plot/value_mapping.h"
#include "plot/ui/g2d_view.h"
#include "platform/color_table.h"
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_plot {

namespace fs = std::filesystem;

class PlotWindowTest : public test_ui::MainWindowTest {
 protected:
  // An example circuit (or the given text) opened in its window.
  CDoc* OpenExample(const std::string& name) {
    const fs::path source = test::TestDataDir().parent_path().parent_path() / "examples" / name;
    const fs::path target = home.path() / name;
    fs::copy_file(source, target, fs::copy_options::overwrite_existing);
    return Open(target);
  }
  CDoc* OpenText(const std::string& name, const std::string& text) {
    const fs::path target = home.path() / name;
    std::ofstream(target, std::ios::binary) << text;
    return Open(target);
  }
  CG2DDoc* Analysis() {
    auto* circuit = dynamic_cast<CCTDoc*>(CurrentCircuit().g_currentCircuitDoc);
    return circuit ? &AnalysisDocumentOf(*circuit) : nullptr;
  }
  CG2DView* View() {
    CG2DDoc* doc = Analysis();
    return doc ? AnalysisViewOf(*doc) : nullptr;
  }
  // Starts the analysis of the kind from its menu command and runs it with F2 pressed on
  // the main window (the key the user presses).
  void StartAndRun(int analysisCommand) {
    window->Command(analysisCommand);
    ASSERT_TRUE(View()) << "no analysis window";
    QApplication::processEvents();
    window->Frame()->activateWindow();
    window->OnIdle();
    QTest::keyClick(window->Frame(), Qt::Key_F2);
    // A key the window layer's shortcut map did not take runs the command itself.
    if (!Analysis()->HasPlotData()) window->Command(cmd::kRun);
    ASSERT_TRUE(Analysis()->HasPlotData());
    QApplication::processEvents();
  }
  // A picture of the main window under QV_SCREENSHOT_DIR when it is set
  // (tools/plot-screenshots), at a size that suits the README.
  void SaveScreenshot(const char* name) {
    const char* folder = std::getenv("QV_SCREENSHOT_DIR");
    if (!folder) return;
    QWidget* frame = window->Frame();
    frame->showNormal();
    frame->resize(900, 640);
    QApplication::processEvents();
    if (CG2DView* view = View()) view->Redraw();
    QApplication::processEvents();
    frame->grab().toImage().save(QString::fromStdString((fs::path(folder) / name).string()));
  }

 public:
  // The pixels of a colour index within a distance of a point of a picture.
  static int ColorPixelsNear(const QImage& picture, QPoint at, int distance, int colorIndex) {
    const QRgb wanted = ColorTable::Get().Color(colorIndex).rgb();
    int count = 0;
    for (int y = at.y() - distance; y <= at.y() + distance; ++y)
      for (int x = at.x() - distance; x <= at.x() + distance; ++x)
        if (picture.rect().contains(x, y) && (picture.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF)) ++count;
    return count;
  }
  // Pixels of text in that colour near the point: antialiased glyph strokes seldom hold the
  // exact colour, so a pixel counts when each of its channels is within a third of the
  // range of the colour's.
  static int TextPixelsNear(const QImage& picture, QPoint at, int distance, int colorIndex) {
    const QColor wanted = ColorTable::Get().Color(colorIndex);
    int count = 0;
    for (int y = at.y() - distance; y <= at.y() + distance; ++y)
      for (int x = at.x() - distance; x <= at.x() + distance; ++x) {
        if (!picture.rect().contains(x, y)) continue;
        const QColor c = picture.pixelColor(x, y);
        if (std::abs(c.red() - wanted.red()) <= 85 && std::abs(c.green() - wanted.green()) <= 85 &&
            std::abs(c.blue() - wanted.blue()) <= 85)
          ++count;
      }
    return count;
  }
};

}  // namespace qv::test_plot
