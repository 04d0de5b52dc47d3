#pragma once
// The progress bar of the main status bar: it moves, and its percentage pane changes,
// only when the whole percentage grows, so a long loop may report every step.
#include <QProgressBar>

namespace qv {

class CPromptStatusBar;

// The whole percentage of a position in a range; -1 for an empty range.
int ProgressPercent(int position, int lower, int upper);

class CStatusProgressCtrl : public QProgressBar {
 public:
  explicit CStatusProgressCtrl(CPromptStatusBar* bar);
  void SetRange(int lowerBound, int upperBound);
  // Nothing while the status bar is hidden or the percentage does not grow; otherwise the
  // bar moves and the percentage pane (59147) shows "25%".
  void SetPosition(int position);

  int lower = 0;
  int upper = 100;
  int lastPercent = 0;

 private:
  CPromptStatusBar* bar_;
};

}  // namespace qv
