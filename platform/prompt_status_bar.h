#pragma once
// The status bar of the main frame and of every dialog and sheet: panes of text, the
// prompt of the command or control under the mouse in pane 0 (dialogs) or in the
// message pane (main frame). While `locked` no text changes. A bar that is hidden shows
// nothing and costs nothing.
#include <QStatusBar>
#include <string>
#include <string_view>
#include <vector>

class QLabel;

namespace qv {

// The width last fitted to a pane outside analyses (the main frame's line pane returns to it).
int& LastFittedPaneWidth();

class CPromptStatusBar : public QStatusBar {
 public:
  explicit CPromptStatusBar(QWidget* parent = nullptr);

  // One pane per entry (an indicator id, 0 in dialogs); the pane with stretch takes the
  // rest of the width. Every text is emptied and both remembered ids reset.
  void SetPanes(const std::vector<int>& indicatorIds, int stretchIndex);
  int PaneCount() const { return static_cast<int>(panes_.size()); }
  int PaneIndex(int indicatorId) const;  // -1 when the bar has no such pane
  void SetPaneText(int index, std::string_view text);
  std::string PaneText(int index) const;
  QLabel* Pane(int index) const;

  // Puts the bar at the bottom of its owner (a dialog or sheet with a prompt-bar slot)
  // with paneCount panes of lineCount lines; with growOwner the owner grows by the bar.
  void Attach(QWidget* ownerWindow, int paneCount, int lines, bool growOwner);
  void AttachToSheet(QWidget* sheet) { Attach(sheet, 1, 1, true); }
  void Detach();
  // The bar's font (the status-bar font preference); barHeight follows it.
  void SetBarFont(const QFont& font);

  // The prompt of an id in pane 0, when the bar is shown and not locked (cut at its first
  // line feed on a one-line bar).
  void ShowPrompt(int id);
  // Widens a pane to fit the text (at most maxWidth when it is positive); outside
  // analyses the width is remembered in LastFittedPaneWidth().
  void FitPane(int index, std::string_view text, int maxWidth = 0, bool analysisActive = false);
  // The bar counts as visible unless it was hidden (a bar whose window is not on screen
  // yet still takes its texts).
  bool Shown() const { return !isHidden(); }

  int modePromptId = -1;   // id shown in the mode pane, -1 for a plain text
  int promptId = -1;       // id shown in the message pane, -1 for a plain text
  QWidget* owner = nullptr;
  int attached = 0;
  int barHeight = 0;
  int lineCount = 1;
  int locked = 0;

 private:
  std::vector<QLabel*> panes_;
  std::vector<int> indicatorIds_;
};

// A widget that can hold a prompt bar at its bottom (dialogs and sheets).
class PromptBarHost {
 public:
  virtual ~PromptBarHost() = default;
  virtual void PlacePromptBar(CPromptStatusBar* bar) = 0;
};

}  // namespace qv
