#pragma once
// The main frame: the MDI area that holds every document frame and the main status bar
// (mode pane, progress percentage, message pane, optional line and clock panes) with
// its progress bar. Other windows write to the status bar through the frame.
#include <QMainWindow>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QMdiArea;
class QTimer;

namespace qv {

class CPromptStatusBar;
class CStatusProgressCtrl;

// Indicator ids of the main status panes.
inline constexpr int kPaneMode = 59144;
inline constexpr int kPanePercent = 59147;
inline constexpr int kPaneMessage = 59146;
inline constexpr int kPaneLine = 59145;
inline constexpr int kPaneClock = 59143;

// What the mode pane shows, gathered from the program's state.
struct ModePaneFacts {
  int dynamicMode = 0;            // 0 none, 1 dynamic DC, 2 dynamic AC
  bool hasTopDocument = false;
  int topKind = 0;                // window kind of the top document
  bool runUnpaused = false;       // a run executes and is not paused
  bool writingProbeData = false;  // the top plot's circuit writes probe data
  bool probeMode = false;         // the current analysis is in probe mode
  std::string probeDescription;
  int modeId = 0;                 // the top document's editing mode command
};
// The mode pane's text for the facts (the mode's name comes from its string-table text).
std::string ModePaneText(const ModePaneFacts& facts);
// The mode name in a command's text: the part after its line feed, cut at "(", without
// "&", cut at a tab ("Select Mode " for the Select command).
std::string ModeNameFromCommandText(std::string_view text);

// The clock pane's text: " 12:05 AM " (12-hour form).
std::string ClockText(int hour, int minute);

class CMainFrame : public QMainWindow {
 public:
  CMainFrame();
  ~CMainFrame() override;

  QMdiArea* MdiArea() const { return mdi_; }
  CPromptStatusBar* StatusBar() const { return bar_; }
  CStatusProgressCtrl* Progress() const { return progress_; }

  // Status bar (ids and texts): see the member comments in main_frame.cpp.
  bool CreateStatusBar(bool visible);
  void SetStatusIndicators();
  int ShowPrompt(int id);
  void ShowStatusText(std::string_view text);
  // Test seam.
  std::string GetStatusText() const;
  int ShowModeText(std::string_view text);
  int ShowModePrompt(int id);
  void UpdateModePane();
  void ToggleStatusBar();
  void UpdateClockTimer();
  void ShowClock(int hour, int minute);

  // A long operation's progress: the control is made at the first position and removed
  // at the end.
  void SetProgressPosition(int position, int lower, int upper);
  void EndProgress();

  bool lineOption = false;   // the text line pane is shown
  bool clockOption = false;  // the clock pane is shown
  // An analysis run shows its progress in a bar over the message pane (the "Analysis
  // Progress Bar" preference); off, the run's prompts stay readable there instead.
  bool runProgressOption = false;
  std::function<ModePaneFacts()> modePaneFacts;  // unset: no top document
  // Asked before the window closes: false keeps it open (unset: it closes).
  std::function<bool()> closeRequested;
  // Files dropped on the window, in order (unset: drops are refused).
  std::function<void(const std::vector<std::string>& paths)> filesDropped;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QMdiArea* mdi_ = nullptr;
  CPromptStatusBar* bar_ = nullptr;
  CStatusProgressCtrl* progress_ = nullptr;
  QTimer* clock_ = nullptr;
};

// The program's main frame (null before it exists and after it is gone).
CMainFrame* MainFrame();
// Whether the main status bar is shown (Options > Status Bar).
int& StatusBarVisible();

}  // namespace qv
