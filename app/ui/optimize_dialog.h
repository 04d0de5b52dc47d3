#pragma once
// The Optimize dialog (Analysis > Optimize..., Ctrl+F11): the Find and That rows of the
// current analysis kind's optimizer block, the constraints, the method and Update Plot;
// Optimize runs the search (app/optimizer_run.h) with the values shown as it goes, Apply
// writes the Current values into the circuit as one undo step (app/optimizer_apply.h).
#include <functional>

class QWidget;

namespace qv {

class CCTDoc;

inline constexpr int kOptimizeCommand = 18899;

// What the dialog asks of the main window around an optimization: the user's analysis
// ends before the search (which runs analyses of its own) and starts again after it.
struct OptimizeDialogLinks {
  std::function<void()> endAnalysis;
  std::function<void(int kind)> startAnalysis;
};

bool OptimizeCommandEnabled();
void RunOptimizeCommand(QWidget* parent, const OptimizeDialogLinks& links);

}  // namespace qv
