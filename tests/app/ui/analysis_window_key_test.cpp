// Analysis > Analysis Window (F4): while an analysis is on, its plot window comes forward
// from the circuit's window; the entry is checked then, and off without an analysis.
#include "tests/app/ui/main_window_fixture.h"

namespace qv::test_ui {
namespace {

constexpr int kAnalysisWindowKey = 17151;

TEST_F(MainWindowTest, AnalysisWindowBringsThePlotForward) {
  EXPECT_FALSE(Enabled(kAnalysisWindowKey));
  CDoc* circuit = Open(WriteCircuit("rc.ckt"));
  ASSERT_TRUE(circuit);
  window->Command(cmd::kTransient);
  ASSERT_EQ(CurrentAnalysis().g_analysisKind, 0);
  CDoc* plot = GetTopDocument();
  ASSERT_NE(plot, circuit);
  DocumentWindowOf(*circuit).mainView->ActivateFrame();
  QApplication::processEvents();
  ASSERT_EQ(GetTopDocument(), circuit);
  EXPECT_TRUE(Enabled(kAnalysisWindowKey));
  EXPECT_TRUE(window->Action(kAnalysisWindowKey)->isChecked());
  EXPECT_EQ(window->Action(kAnalysisWindowKey)->shortcut().toString().toStdString(), "F4");
  window->Command(kAnalysisWindowKey);
  EXPECT_EQ(GetTopDocument(), plot);
  window->Command(cmd::kExitAnalysis);
  EXPECT_FALSE(Enabled(kAnalysisWindowKey));
}

}  // namespace
}  // namespace qv::test_ui
