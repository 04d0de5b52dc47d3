// Window > Overlap in analysis mode: the analysis window fills the client area and the
// circuit's window lies over it in the top-right quarter, in front; without an analysis
// the entry is off.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstdlib>

#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

constexpr int kOverlapCommand = 17304;

TEST_F(MainWindowTest, OverlapPutsTheCircuitOverItsAnalysisWindow) {
  EXPECT_FALSE(Enabled(kOverlapCommand));
  CDoc* circuit = Open(WriteCircuit("rc.ckt"));
  ASSERT_TRUE(circuit);
  window->Command(cmd::kTransient);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  CDoc* plot = GetTopDocument();
  ASSERT_NE(plot, circuit);
  EXPECT_TRUE(Enabled(kOverlapCommand));
  window->Command(kOverlapCommand);
  QApplication::processEvents();
  QMdiArea* area = window->Frame()->MdiArea();
  const QRect client = area->viewport()->rect();
  auto* plotFrame = static_cast<QMdiSubWindow*>(DocumentWindowOf(*plot).mainView->Frame());
  auto* circuitFrame = static_cast<QMdiSubWindow*>(DocumentWindowOf(*circuit).mainView->Frame());
  // Within the area's frame: a frame restored from maximized gives the area its border back
  // after the layout.
  auto near = [](const QRect& a, const QRect& b) {
    return std::abs(a.left() - b.left()) <= 4 && std::abs(a.top() - b.top()) <= 4 && std::abs(a.width() - b.width()) <= 4 &&
           std::abs(a.height() - b.height()) <= 4;
  };
  EXPECT_TRUE(near(plotFrame->geometry(), client));
  EXPECT_TRUE(near(circuitFrame->geometry(), QRect(client.width() / 2, 0, client.width() / 2, client.height() / 2)));
  EXPECT_EQ(area->activeSubWindow(), circuitFrame);
  EXPECT_EQ(GetTopDocument(), circuit);
  window->Command(cmd::kExitAnalysis);
  EXPECT_FALSE(Enabled(kOverlapCommand));
}

}  // namespace
}  // namespace qv::test_ui
