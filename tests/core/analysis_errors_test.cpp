/*
 * Drives set-up error reporting through a fake analysis side and a recording UI, then checks which
 * box appeared, over which window, and what was asked of the analysis side. The fake logs restore,
 * open and focus requests in one list, so a test compares the whole sequence at once, order
 * included. The fixture installs the fake before each test and puts the previous services back
 * afterwards.
 */
#include "core/analysis_errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/last_error.h"
#include "core/state_registry.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

// Records what set-up error reporting asked of the analysis side.
class FakeAnalysisSide : public AnalysisSetupServices {
 public:
  bool InternalRunActive() override { return internalRun; }
  void* MainWindow() override { return &mainWindow; }
  void* CurrentAnalysisDoc() override { return &document; }
  void EraseView(void*) override { ++erases; }
  int RunState(void*) override { return runState; }
  bool OptimizerRunning(void*) override { return optimizer; }
  void RestoreOptimizerSettings() override { calls.push_back("restore"); }
  void OpenLimitsWindow(void*) override {
    calls.push_back("open");
    SetLastErrorText("limits.tpl");  // opening may leave its own subject behind
    limitsOpen = true;
  }
  // Null until OpenLimitsWindow has run, so a message owned by this window shows that it was
  // opened first.
  void* LimitsWindow() override { return limitsOpen ? &limitsWindow : nullptr; }
  void FocusLimitsField(void*, int k, int row, int column) override {
    calls.push_back("focus " + std::to_string(k) + " " + std::to_string(row) + " " +
                    std::to_string(column));
  }

  bool internalRun = false, optimizer = false, limitsOpen = false;
  int runState = 0, kind = 0, erases = 0;
  int mainWindow = 0, limitsWindow = 0, document = 0;
  std::vector<std::string> calls;
};

class AnalysisErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override { previous = InstallAnalysisSetupServices(&side); }
  void TearDown() override {
    // side is destroyed with the fixture, so a pointer to it must not stay installed.
    InstallAnalysisSetupServices(previous);
    ResetAllState();
  }
  test::RecordingUi ui;
  FakeAnalysisSide side;
  AnalysisSetupServices* previous = nullptr;
};

TEST_F(AnalysisErrorsTest, OnlyTheFirstErrorOfARunIsShownAndFocused) {
  SetLastErrorText("deck.cir");
  ReportSetupError(kSetupFieldCell, 5, 3, "V(OUT", 15002);
  // This second report of the same run must add neither a box nor a focus request.
  ReportSetupError(kSetupFieldUpper, 1, -1, "1u", 15002);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].owner, &side.limitsWindow);
  EXPECT_EQ(ui.messages[0].text, "Insufficient memory.\nText:\tV(OUT");
  // The 2 comes from kSetupFieldCell; 5 and 3 are the row and column passed above.
  EXPECT_EQ(side.calls, (std::vector<std::string>{"open", "focus 2 5 3"}));
  EXPECT_EQ(side.erases, 2);
  EXPECT_EQ(LastError().g_lastErrorText, "deck.cir");  // the caller's subject survived
  EXPECT_EQ(AnalysisErrors().g_setupErrorShown, 1);
}

TEST_F(AnalysisErrorsTest, InternalRunShowsOverTheMainWindow) {
  side.internalRun = true;
  ReportSetupErrorText(kSetupFieldUpper, 2, -1, "x", 15002, "a", "b");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].owner, &side.mainWindow);
  // An internal run neither opens nor focuses the limits window, yet the shown flag is still set.
  EXPECT_TRUE(side.calls.empty());
  EXPECT_EQ(AnalysisErrors().g_setupErrorShown, 1);
}

TEST_F(AnalysisErrorsTest, OptimizerSettingsAreRestoredBeforeOpening) {
  side.optimizer = true;
  ReportSetupError(3, 0, -1, nullptr, kMsgOutOfMemory);
  // Kind 3 names no field; the limits window ignores such a focus request.
  EXPECT_EQ(side.calls, (std::vector<std::string>{"restore", "open", "focus 3 0 -1"}));
}

TEST_F(AnalysisErrorsTest, ProbeRunsShowNoBox) {
  // Run state 3 suppresses the box but not the flag, so the flag marks a reported error, not a
  // visible one.
  side.runState = 3;
  ReportSetupError(kSetupFieldUpper, 1, -1, "x", 15002);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(AnalysisErrors().g_setupErrorShown, 1);
}

}  // namespace
}  // namespace qv
