/*
 * Runs the program's main window: its MDI area, the status bar with its panes, the clock and
 * progress bar in it, and the hand-over of closing and dropped files to callbacks.
 * SetStatusIndicators lays out the panes from the current options and progress bar, so it runs
 * again when a progress bar appears or goes. Texts reach the message pane through ShowStatusText
 * and the mode pane through ShowModeText, which do nothing while the bar is locked or hidden. The
 * prompt ids kept on the bar tell which prompt a pane shows, with -1 for plain text.
 */
#include "platform/main_frame.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QUrl>
#include <QLabel>
#include <QMdiArea>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "core/string_table.h"
#include "platform/control_ids.h"
#include "platform/prompt_status_bar.h"
#include "platform/prompt_text.h"
#include "platform/status_progress.h"

namespace qv {
namespace {

CMainFrame* g_mainFrame = nullptr;

// Over the status bar itself the message pane names it (prompt 17680).
class StatusBarHover final : public QObject {
 public:
  explicit StatusBarHover(CMainFrame* frame) : QObject(frame), frame_(frame) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Enter) frame_->ShowPrompt(17680);
    return false;
  }

 private:
  CMainFrame* frame_;
};

}  // namespace

CMainFrame* MainFrame() { return g_mainFrame; }

int& StatusBarVisible() {
  static int visible = 0;
  return visible;
}

// Takes the part after the newline, cuts it at the first parenthesis or tab and drops the
// ampersands: "Draws wires\n&Wire\tCtrl+W" gives "Wire". A text without a newline gives an empty
// name.
std::string ModeNameFromCommandText(std::string_view text) {
  const auto newline = text.find('\n');
  std::string_view name = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
  name = name.substr(0, name.find('('));
  std::string out;
  for (char c : name)
    if (c != '&') out += c;
  return out.substr(0, out.find('\t'));
}

std::string ModePaneText(const ModePaneFacts& facts) {
  // The order of the tests is the priority: a dynamic mode is named even with no document open,
  // and an unpaused run in a window of kind 5 comes before the probe mode.
  if (facts.dynamicMode) return facts.dynamicMode == 1 ? "DC Operating point" : "Dynamic AC";
  if (!facts.hasTopDocument) return {};
  if (facts.topKind == 5 && facts.runUnpaused)
    return facts.writingProbeData ? "Wait. Writing Probe Data File." : GetPromptText(17888);
  if (facts.probeMode) return facts.probeDescription;
  if (facts.topKind == 3) return "Edit";
  if (facts.modeId == 17586) return "Graphic";
  const char* text = FindStringText(facts.modeId);
  return text ? ModeNameFromCommandText(text) : std::string();
}

std::string ClockText(int hour, int minute) {
  // Hour 0 shows as 12 and 13 as 1: 0:05 gives 12:05 AM, 12:00 gives 12:00 PM and 13:07 gives 1:07
  // PM.
  const int shown = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
  char text[32];
  std::snprintf(text, sizeof text, " %d:%02d %s ", shown, minute, hour >= 12 ? "PM" : "AM");
  return text;
}

CMainFrame::CMainFrame() {
  g_mainFrame = this;
  mdi_ = new QMdiArea(this);
  SetControlId(mdi_, 789);
  setCentralWidget(mdi_);
  CreateStatusBar(true);
}

CMainFrame::~CMainFrame() {
  // A frame that is no longer the current one must not clear the pointer to its successor.
  if (g_mainFrame == this) g_mainFrame = nullptr;
}

// The bar at the bottom of the frame with its indicators; the clock started or stopped.
bool CMainFrame::CreateStatusBar(bool visible) {
  if (!bar_) {
    bar_ = new CPromptStatusBar(this);
    setStatusBar(bar_);
    bar_->owner = this;
    bar_->installEventFilter(new StatusBarHover(this));
  }
  bar_->setVisible(visible);
  bar_->SetBarFont(bar_->font());
  // The panes have to be laid out before the clock and mode texts are written into them.
  SetStatusIndicators();
  StatusBarVisible() = visible ? 1 : 0;
  UpdateClockTimer();
  UpdateModePane();
  return true;
}

// Mode, (percentage while a progress bar exists), message, (line), (clock).
void CMainFrame::SetStatusIndicators() {
  std::vector<int> ids = {kPaneMode};
  if (progress_) ids.push_back(kPanePercent);
  ids.push_back(kPaneMessage);
  if (lineOption) ids.push_back(kPaneLine);
  if (clockOption) ids.push_back(kPaneClock);
  // The second argument is the message pane's index: 1 normally, 2 when the percentage pane stands
  // before it.
  bar_->SetPanes(ids, static_cast<int>(std::find(ids.begin(), ids.end(), kPaneMessage) - ids.begin()));
  // Initial widths from the indicator texts.
  const std::pair<int, const char*> widths[] = {
      {kPaneMode, "XXXXXXXXXXXXXXXXX"}, {kPanePercent, "100%"}, {kPaneLine, "LnXXXXXX"}, {kPaneClock, "Clock"}};
  for (const auto& [id, sample] : widths) bar_->FitPane(bar_->PaneIndex(id), sample, 0, true);
  // While it exists, the progress bar takes the message pane's place; the pane is hidden, not
  // removed.
  if (progress_) {
    bar_->removeWidget(progress_);
    bar_->insertWidget(bar_->PaneIndex(kPaneMessage), progress_, 1);
    bar_->Pane(bar_->PaneIndex(kPaneMessage))->hide();
    progress_->show();
  }
}

int CMainFrame::ShowPrompt(int id) {
  if (!bar_) return -1;
  const int previous = bar_->promptId;
  if (bar_->Shown() && id != bar_->promptId) {
    ShowStatusText(GetPromptText(id));
    // Set after ShowStatusText, which resets promptId to -1.
    bar_->promptId = id;
  }
  return previous;
}

void CMainFrame::ShowStatusText(std::string_view text) {
  if (!bar_ || !bar_->Shown() || bar_->locked) return;
  const std::string line = FirstLine(std::string(text));
  bar_->SetPaneText(bar_->PaneIndex(kPaneMessage), line);
  bar_->promptId = -1;
  // repaint() draws at once, so the text appears even when a long task keeps the event loop
  // waiting.
  bar_->repaint();
}

std::string CMainFrame::GetStatusText() const {
  if (!bar_ || !bar_->Shown()) return {};
  return bar_->PaneText(bar_->PaneIndex(kPaneMessage));
}

int CMainFrame::ShowModeText(std::string_view text) {
  if (!bar_) return -1;
  const int previous = bar_->modePromptId;
  if (!bar_->Shown() || bar_->locked) return previous;
  const int pane = bar_->PaneIndex(kPaneMode);
  bar_->FitPane(pane, text);
  bar_->SetPaneText(pane, text);
  bar_->modePromptId = -1;
  bar_->repaint();
  return previous;
}

int CMainFrame::ShowModePrompt(int id) {
  if (!bar_) return -1;
  // An id of -1 asks for the mode text worked out from the present state instead of a fixed
  // prompt. The old id is read first because UpdateModePane may reset it.
  if (id == -1) {
    const int previous = bar_->modePromptId;
    UpdateModePane();
    return previous;
  }
  const int previous = bar_->modePromptId;
  if (id != bar_->modePromptId) {
    ShowModeText(GetPromptText(id));
    bar_->modePromptId = id;
  }
  return previous;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (closeRequested && !closeRequested()) event->ignore();
  else QMainWindow::closeEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (filesDropped && event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  if (!filesDropped) return;
  std::vector<std::string> paths;
  // URLs that are not local files are passed over, so the callback can receive an empty list.
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  activateWindow();
  event->acceptProposedAction();
  filesDropped(paths);
}

void CMainFrame::UpdateModePane() { ShowModeText(ModePaneText(modePaneFacts ? modePaneFacts() : ModePaneFacts())); }

void CMainFrame::ToggleStatusBar() {
  if (!bar_) return;
  bar_->setVisible(bar_->isHidden());
  StatusBarVisible() = bar_->Shown() ? 1 : 0;
  UpdateModePane();
}

// Timer 2 of the main window: the clock pane every two seconds while the option is on.
void CMainFrame::UpdateClockTimer() {
  // Acts only when the option and the timer disagree, so a second call neither makes another timer
  // nor restarts it. The time is also written at once, since the first timeout comes two seconds
  // later.
  if (clockOption && !clock_) {
    clock_ = new QTimer(this);
    connect(clock_, &QTimer::timeout, this, [this] {
      const QTime now = QTime::currentTime();
      ShowClock(now.hour(), now.minute());
    });
    clock_->start(2000);
    const QTime now = QTime::currentTime();
    ShowClock(now.hour(), now.minute());
  } else if (!clockOption && clock_) {
    delete clock_;
    clock_ = nullptr;
  }
}

void CMainFrame::ShowClock(int hour, int minute) {
  if (!bar_ || bar_->locked) return;
  const int pane = bar_->PaneIndex(kPaneClock);
  const std::string text = ClockText(hour, minute);
  bar_->FitPane(pane, text);
  bar_->SetPaneText(pane, text);
}

void CMainFrame::SetProgressPosition(int position, int lower, int upper) {
  if (!progress_) {
    if (!bar_ || !StatusBarVisible()) return;
    progress_ = new CStatusProgressCtrl(bar_);
    // progress_ has to be set by now: the layout adds the percentage pane and places the bar
    // because of it.
    SetStatusIndicators();
  }
  if (progress_->lower != lower || progress_->upper != upper) progress_->SetRange(lower, upper);
  progress_->SetPosition(position);
}

void CMainFrame::EndProgress() {
  if (!progress_) return;
  bar_->removeWidget(progress_);
  delete progress_;
  // Cleared before the new layout, which would otherwise place the deleted bar again.
  progress_ = nullptr;
  SetStatusIndicators();
}

}  // namespace qv
