#pragma once
// "Optimizer Settings": the optimizer's per-iteration tolerance, its percentage target
// and the factor of the default ranges of new Find rows, as texts.
class QWidget;

namespace qv {

inline constexpr int kControlOptimizerTolerance = 19901;
inline constexpr int kControlOptimizerPercent = 19903;
inline constexpr int kControlOptimizerRangeFactor = 1432;

// True after OK; the numbers are recomputed from the texts either way.
bool RunOptimizerSettingsDialog(QWidget* parent);

}  // namespace qv
