/*
 * Turns positions of a long operation into a bar and a percentage text. SetRange starts a new run,
 * and SetPosition then lets only growing percentages through.
 */
#include "platform/status_progress.h"

#include <string>

#include "platform/control_ids.h"
#include "platform/prompt_status_bar.h"

namespace qv {

int ProgressPercent(int position, int lower, int upper) {
  if (upper <= lower) return -1;
  // Computed in long long so that the product cannot overflow: position 30 in 20 to 60 gives 1000
  // / 40 = 25.
  return static_cast<int>((static_cast<long long>(position) - lower) * 100 / (static_cast<long long>(upper) - lower));
}

CStatusProgressCtrl::CStatusProgressCtrl(CPromptStatusBar* bar) : QProgressBar(bar), bar_(bar) {
  SetControlId(this, 790);
  setTextVisible(false);
}

void CStatusProgressCtrl::SetRange(int lowerBound, int upperBound) {
  lower = lowerBound;
  upper = upperBound;
  lastPercent = 0;
  setRange(lower, std::max(lower, upper));
}

void CStatusProgressCtrl::SetPosition(int position) {
  if (!bar_ || !bar_->Shown()) return;
  const int percent = ProgressPercent(position, lower, upper);
  // Also drops the -1 of an empty range, so the clamp below has ordered bounds.
  if (percent <= lastPercent) return;
  setValue(std::clamp(position, lower, upper));
  bar_->SetPaneText(bar_->PaneIndex(59147), std::to_string(percent) + "%");
  lastPercent = percent;
}

}  // namespace qv
