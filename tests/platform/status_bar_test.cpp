// Prompt texts by id, the main status bar's panes, the progress percentage and the clock.
#include <gtest/gtest.h>

#include "core/history_list.h"
#include "platform/main_frame.h"
#include "platform/prompt_status_bar.h"
#include "platform/prompt_text.h"
#include "platform/status_progress.h"

namespace qv {
namespace {

// Checks the status bar from plain functions up to the frame window that uses them. Prompt ids are
// first reduced to a shared id and then turned into text. Progress, mode and clock values are
// computed without a window, then pushed through a CMainFrame and read back from its panes by pane
// id. The recent file list, the prompt sources and the bar's visibility outlive a single call, so
// the tests that change them put them back.
TEST(PromptIds, RangesShareTheirPrompts) {
  // Ids 65 apart can share a prompt: 19805, 19870 and 19935 all give 19805. Likewise 19993 less
  // 130 is 19863, which gives 19816, while its neighbour 19864 keeps its own id.
  const std::pair<int, int> cases[] = {
      {1, 18001},     {2, 18002},     {9, 18009},     {12321, 18012}, {14607, 14603}, {14582, 14573},
      {14661, 14652}, {17375, 17371}, {19805, 19805}, {19870, 19805}, {19935, 19805}, {19816, 19816},
      {19863, 19816}, {19900, 19816}, {19993, 19816}, {61536, 0xEF06}, {16057, 16008}, {16058, 16009},
      {16060, 16020}, {16061, 16021}, {16059, 16011}, {16062, 16023}, {17561, 17561}, {19864, 19864}};
  for (const auto& [id, prompt] : cases) EXPECT_EQ(MapPromptId(id), prompt) << id;
}

TEST(PromptText, TextsComputedAndLoaded) {
  EXPECT_EQ(GetPromptText(9), "Invokes the help topic.");  // cut at its line feed
  EXPECT_EQ(GetPromptText(19868), "Olive");  // the second grid: 19868 - 65
  EXPECT_EQ(GetPromptText(61536), "Closes the active window and asks if you want to save changes.");
  EXPECT_EQ(GetPromptText(0), "");
  // Id 18602 reads entry 2 of the shared list, so the entry is cleared again below.
  RecentFileList().texts[2] = "/tmp/amp.cir";
  EXPECT_EQ(GetPromptText(18602), "Load /tmp/amp.cir");
  RecentFileList().texts[2].clear();
  PromptSources().probeFirstNode = [](std::string& node) {
    node = "OUT";
    return true;
  };
  EXPECT_EQ(GetPromptText(1), "First node is OUT. Click again for the second node.");
  // Drops the probe hook, which would otherwise stay installed for later tests.
  PromptSources() = PromptTextSources{};
}

TEST(Progress, TheBarMovesOnlyWhenTheWholePercentageGrows) {
  EXPECT_EQ(ProgressPercent(250, 0, 1000), 25);
  EXPECT_EQ(ProgressPercent(5, 5, 5), -1);  // an empty range never divides by zero
  CMainFrame frame;
  frame.SetProgressPosition(250, 0, 1000);
  CPromptStatusBar* bar = frame.StatusBar();
  const int percentPane = bar->PaneIndex(kPanePercent);
  ASSERT_GE(percentPane, 0);
  EXPECT_EQ(bar->PaneText(percentPane), "25%");
  EXPECT_EQ(frame.Progress()->value(), 250);
  frame.SetProgressPosition(100, 0, 1000);  // going back changes nothing
  EXPECT_EQ(bar->PaneText(percentPane), "25%");
  EXPECT_EQ(frame.Progress()->value(), 250);
  // 259 of 1000 is 25.9%, cut to 25, so the control keeps 250 as well.
  frame.SetProgressPosition(259, 0, 1000);
  EXPECT_EQ(frame.Progress()->value(), 250);  // still 25%
  frame.EndProgress();
  EXPECT_EQ(bar->PaneIndex(kPanePercent), -1);
}

TEST(MainStatusBar, PromptsTextsAndAHiddenBar) {
  CMainFrame frame;
  EXPECT_EQ(frame.ShowPrompt(2), -1);
  EXPECT_EQ(frame.GetStatusText(), "Closes this dialog box without saving any changes you have made.");
  frame.ShowStatusText("Compiling\nsecond line");
  EXPECT_EQ(frame.GetStatusText(), "Compiling");
  EXPECT_EQ(frame.StatusBar()->promptId, -1);
  frame.ToggleStatusBar();
  EXPECT_EQ(StatusBarVisible(), 0);
  frame.ShowStatusText("ignored");
  frame.SetProgressPosition(50, 0, 100);
  EXPECT_EQ(frame.Progress(), nullptr);  // no progress control while the bar is hidden
  EXPECT_EQ(frame.GetStatusText(), "");
  // Showing the bar again brings back the last text set while it was visible, not "ignored".
  frame.ToggleStatusBar();
  EXPECT_EQ(frame.GetStatusText(), "Compiling");
}

TEST(MainStatusBar, TheModePane) {
  ModePaneFacts facts;
  EXPECT_EQ(ModePaneText(facts), "");
  facts.hasTopDocument = true;
  facts.topKind = 3;
  EXPECT_EQ(ModePaneText(facts), "Edit");
  facts.topKind = 1;
  facts.modeId = 17586;
  EXPECT_EQ(ModePaneText(facts), "Graphic");
  // Facts set earlier stay set from here on, so the remaining checks also fix which one wins: the
  // probe data text replaces plain "Wait", and the dynamic mode replaces both.
  facts.topKind = 5;
  facts.runUnpaused = true;
  EXPECT_EQ(ModePaneText(facts), "Wait");
  facts.writingProbeData = true;
  EXPECT_EQ(ModePaneText(facts), "Wait. Writing Probe Data File.");
  facts.dynamicMode = 1;
  EXPECT_EQ(ModePaneText(facts), "DC Operating point");
  // The name comes from the part after the line feed, without the ampersand, and ends before a
  // bracket or tab. The space before "(Esc)" therefore stays.
  EXPECT_EQ(ModeNameFromCommandText("Selects objects.\n&Select Mode (Esc)"), "Select Mode ");
  EXPECT_EQ(ModeNameFromCommandText("Wires.\nWire\tW"), "Wire");

  CMainFrame frame;
  frame.modePaneFacts = [] {
    ModePaneFacts f;
    f.hasTopDocument = true;
    f.topKind = 3;
    return f;
  };
  frame.UpdateModePane();
  EXPECT_EQ(frame.StatusBar()->PaneText(frame.StatusBar()->PaneIndex(kPaneMode)), "Edit");
}

TEST(MainStatusBar, TheClockInTwelveHourForm) {
  // Hour 0 shows as 12 AM and hour 12 stays 12 PM; later hours lose 12, so 23 gives 11.
  EXPECT_EQ(ClockText(0, 5), " 12:05 AM ");
  EXPECT_EQ(ClockText(12, 30), " 12:30 PM ");
  EXPECT_EQ(ClockText(23, 59), " 11:59 PM ");
  CMainFrame frame;
  // The option is set before the indicators are arranged, and the time is shown only after that.
  frame.clockOption = true;
  frame.SetStatusIndicators();
  frame.ShowClock(13, 7);
  EXPECT_EQ(frame.StatusBar()->PaneText(frame.StatusBar()->PaneIndex(kPaneClock)), " 1:07 PM ");
}

}  // namespace
}  // namespace qv
