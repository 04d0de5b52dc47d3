#pragma once
// A performance window's curves: for each curve record one number per run (its
// expression, normally a performance function of a curve of the analysis window,
// evaluated over that run) against the run's value of the record's X variable, with the
// other run variables held at the record's choices; an All choice gives one curve per
// value of its variable, each in a branch of its own.
#include <string>

#include "core/message_id.h"
#include "perf/derived_plot_store.h"
#include "perf/performance_table.h"
#include "plot/derived_windows.h"

namespace qv {

class PerformancePlot {
 public:
  // The record of a new curve (n from 0): plot group 1, automatic scales, the default
  // style of curve n, the first varied run variable as X and the expression given.
  static DerivedCurve NewCurve(const CG2DDoc& source, int kind, int n, const std::string& expression);

  // Computes every curve of the window from the source's last run of the kind. Returns
  // 0, or the error of the first curve that failed (reported). A run without stepping,
  // temperatures or Monte Carlo leaves the plot empty and gives 0.
  MessageId Compute(CG2DDoc& source, int kind, CurveWindow& window);

  // "<expression> vs <X title>" of the first curve; "Blank" without curves.
  static std::string Caption(const CG2DDoc& source, int kind, const CurveWindow& window);

  // The numbers of the last computation for the numeric output: one block per computed
  // curve and family, and each curve's caption ("<expression> vs <X title>").
  const std::vector<PerformanceTableBlock>& Table() const { return table_; }
  const std::vector<std::string>& Captions() const { return captions_; }

  DerivedPlotStore& Store() { return store_; }
  const DerivedPlotStore& Store() const { return store_; }

 private:
  DerivedPlotStore store_;
  std::vector<PerformanceTableBlock> table_;
  std::vector<std::string> captions_;
};

}  // namespace qv
