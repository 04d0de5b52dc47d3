/*
 * Checks the key polling done during a run: how often PollRunKeyboard reads keys, and which keys
 * stop, pause, toggle printing or are dropped. A RecordingUi supplies the scripted keys and counts
 * the pumps, while the hooks count effects and report the run's state. A key meant for the caller
 * stays in g_runPendingKey until the caller clears it, and further polls return it without
 * reading.
 */
#include "core/run_keyboard.h"

#include <gtest/gtest.h>

#include "core/state_registry.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

// The hook functions capture nothing, so the tests steer and observe them through these variables.
// SetUp clears them.
int g_printToggles = 0;
int g_pauses = 0;
bool g_probeWaiting = false;
bool g_internalRun = false;
bool g_optimizer = false;

class RunKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    saved = RunKeyboardHookTable();
    g_printToggles = g_pauses = 0;
    g_probeWaiting = g_internalRun = g_optimizer = false;
    // A reference, so the assignments below change the live table; TearDown restores the copy
    // taken just before.
    RunKeyboardHooks& h = RunKeyboardHookTable();
    h.togglePrintValues = [](void*) { ++g_printToggles; };
    h.pauseRun = [] { ++g_pauses; };
    h.probeWaiting = [] { return g_probeWaiting; };
    h.internalRunActive = [] { return g_internalRun; };
    h.optimizerRunning = [] { return g_optimizer; };
  }
  void TearDown() override {
    RunKeyboardHookTable() = saved;
    ResetAllState();
  }
  test::RecordingUi ui;
  RunKeyboardHooks saved;
  int drawContext = 0;
};

TEST_F(RunKeyboardTest, PumpsOnlyEveryNthCall) {
  for (int call = 1; call <= 12; ++call) {
    PollRunKeyboard(&drawContext, 6);
    // With n = 6 the integer division gives 0 for calls 1 to 5, 1 for calls 6 to 11 and 2 for call
    // 12.
    EXPECT_EQ(ui.pumpCount, call / 6) << call;
  }
  PollRunKeyboard(nullptr, 1);  // n = 1 pumps on every call
  EXPECT_EQ(ui.pumpCount, 3);
}

TEST_F(RunKeyboardTest, EscapeStaysPendingAndRequestsStop) {
  ui.keysToPress = {kKeyEscape};
  EXPECT_EQ(PollRunKeyboard(&drawContext, 1), kKeyEscape);
  EXPECT_EQ(RunKeyboard().g_runStopRequested, 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(PollRunKeyboard(&drawContext, 1), kKeyEscape);
  EXPECT_EQ(ui.pumpCount, 1);  // a pending key is returned without reading
  RunKeyboard().g_runPendingKey = 0;  // the caller consumes it
  EXPECT_EQ(PollRunKeyboard(&drawContext, 1), 0);
}

TEST_F(RunKeyboardTest, PTogglesPrintingWithoutStopping) {
  // Both cases of the letter count, and the result 0 says that the key was used up here.
  ui.keysToPress = {'p', 'P'};
  EXPECT_EQ(PollRunKeyboard(&drawContext, 1), 0);
  EXPECT_EQ(PollRunKeyboard(&drawContext, 1), 0);
  EXPECT_EQ(g_printToggles, 2);
  EXPECT_EQ(RunKeyboard().g_runStopRequested, 0);
}

TEST_F(RunKeyboardTest, PTogglesWithoutADrawContextAndStaysPendingInTheAttributeDialog) {
  // The runs poll without a drawing context (the windows draw through their own): P still
  // toggles, and the poll goes on reading keys (a P left pending stopped it).
  ui.keysToPress = {'p', 'P'};
  EXPECT_EQ(PollRunKeyboard(nullptr, 1), 0);
  EXPECT_EQ(PollRunKeyboard(nullptr, 1), 0);
  EXPECT_EQ(g_printToggles, 2);
  g_printToggles = 0;
  // In this dialog P belongs to the caller, so it is returned and printing is not toggled.
  RunKeyboardHookTable().inAttributeDialog = [] { return true; };
  ui.keysToPress = {'P'};
  EXPECT_EQ(PollRunKeyboard(&drawContext, 1), kKeyP);
  EXPECT_EQ(g_printToggles, 0);
}

TEST_F(RunKeyboardTest, PauseAndOtherKeysAreConsumed) {
  // Pause calls its hook once; A has no effect, but it is removed so that it cannot block later
  // reading.
  ui.keysToPress = {kKeyPause, 'A'};
  EXPECT_EQ(PollRunKeyboard(&drawContext, 1), 0);
  EXPECT_EQ(g_pauses, 1);
  EXPECT_EQ(PollRunKeyboard(&drawContext, 1), 0);
  EXPECT_EQ(RunKeyboard().g_runPendingKey, 0);
}

TEST_F(RunKeyboardTest, ProbeModeAndInternalRunsReadNoKey) {
  ui.keysToPress = {kKeyEscape};
  g_probeWaiting = true;
  EXPECT_EQ(PollRunKeyboard(&drawContext, 1), 0);
  g_probeWaiting = false;
  g_internalRun = true;
  EXPECT_EQ(PollRunKeyboard(&drawContext, 1), 0);
  EXPECT_EQ(ui.pumpCount, 0);  // no key consumed
  g_optimizer = true;  // an optimizer run reads keys even then
  EXPECT_EQ(PollRunKeyboard(&drawContext, 1), kKeyEscape);
  EXPECT_EQ(ui.pumpCount, 1);
}

// Runs without the fixture and thus without a recording box or test hooks.
TEST(RunKeyboardHeadless, NoKeysNoEffect) {
  ResetAllState();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(PollRunKeyboard(nullptr, 6), 0);
  EXPECT_EQ(RunKeyboard().g_runStopRequested, 0);
}

}  // namespace
}  // namespace qv
