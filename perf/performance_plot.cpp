/*
 * Evaluates each curve's expression once per run and plots the results against a run variable.
 * Compute works in passes: it adds a panel and an expression for every curve record, opens the
 * store, then goes family by family through the curves, adding points and table rows, and finally
 * scales and hides failed curves. Panels, expressions and errors share the index of the curve in
 * the window, so disabled and failed curves keep their places.
 */
#include "perf/performance_plot.h"

#include <algorithm>

#include "core/report_message.h"
#include "perf/run_expression.h"
#include "perf/run_table.h"

namespace qv {
namespace {

constexpr MessageId kMsgIllegalPlotExpression = 15052;

// The fixed values of a family's branch, for its branch label: those of its first run.
BranchRecord FamilyRecord(const CG2DDoc& source, int firstRun) {
  if (firstRun >= 0 && firstRun < source.BranchCount()) return source.store.branches[static_cast<std::size_t>(firstRun)];
  return BranchRecord{};
}

}  // namespace

DerivedCurve PerformancePlot::NewCurve(const CG2DDoc& source, int kind, int n, const std::string& expression) {
  DerivedCurve curve;
  SetDefaultPerformanceStyle(curve.style, n);
  curve.plotNumber = 1;
  curve.spec.expression = expression;
  curve.spec.xData = FirstAxisVariable(RunLayoutOf(source, kind));
  curve.aliasId = n + 1;
  return curve;
}

MessageId PerformancePlot::Compute(CG2DDoc& source, int kind, CurveWindow& window) {
  // The previous results are dropped before the checks below, so an early return leaves an empty
  // plot and not the old one.
  store_.Clear();
  store_.TakeWindowLook(window.settings);
  table_.clear();
  captions_.clear();
  const RunLayout layout = RunLayoutOf(source, kind);
  if (source.PanelCount() == 0 || layout.runCount == 0 || FirstAxisVariable(layout) == kRunVariableNone)
    return kMsgOk;
  MessageId firstError = kMsgOk;
  std::vector<MessageId> errors(window.curves.size(), kMsgOk);
  std::vector<std::unique_ptr<RunExpression>> expressions;
  for (std::size_t k = 0; k < window.curves.size(); ++k) {
    DerivedCurve& curve = window.curves[k];
    // An X variable that this run does not vary is replaced in the window's own record, so the
    // change outlasts the call.
    if (IsAxisVariableIdle(layout, curve.spec.xData)) curve.spec.xData = FirstAxisVariable(layout);
    const int x = curve.spec.xData;
    captions_.push_back(curve.spec.expression + " vs " + RunVariableName(source, kind, x));
    store_.AddPanel(curve, RunVariableName(source, kind, x), curve.spec.expression,
                    !RunVariableLogarithmic(source, kind, x), true);
    expressions.push_back(std::make_unique<RunExpression>());
    // The panel and the expression are already in place, which keeps the indexes aligned; a
    // disabled curve is not compiled and can report no error.
    if (!curve.enable) continue;
    if (FindSourcePanel(source, curve.spec.expression, false) < 0) {
      ReportMessage("dE", curve.spec.expression.c_str(), kMsgIllegalPlotExpression, curve.spec.expression.c_str());
      // The curve is marked as already reported, and the other curves are still computed. The
      // first such mark is what Compute returns.
      errors[k] = kMsgAlreadyReported;
    } else if (expressions.back()->Compile(source, kind, curve.spec.expression) != kMsgOk) {
      errors[k] = kMsgAlreadyReported;
    }
    if (errors[k] && !firstError) firstError = errors[k];
  }
  if (MessageId r = store_.Begin()) return r;
  const BranchChoices firstChoices =
      window.curves.empty() ? BranchChoices{} : ChoicesOf(window.curves.front().spec.cases);
  const int firstX = window.curves.empty() ? kRunVariableNone : window.curves.front().spec.xData;
  // The first curve's choices and X variable alone set the number of families, and that count is
  // applied to every curve.
  const AllValues all = CountAllValues(layout, firstChoices, firstX);
  for (int family = 0; family < all.count; ++family) {
    bool branchStarted = false;
    for (std::size_t k = 0; k < window.curves.size(); ++k) {
      DerivedCurve& curve = window.curves[k];
      BranchChoices choices = ChoicesOf(curve.spec.cases);
      // Every choice of the All variable takes this family's value.
      if (all.variable == kRunVariableTemperature) choices.temperature = family;
      else if (all.variable == kRunVariableCase) choices.monteCarloCase = family;
      else if (all.variable >= kRunVariableEntry)
        choices.stepping[static_cast<std::size_t>(all.variable - kRunVariableEntry)] = family;
      const RunRange range = GetRunRange(layout, choices, curve.spec.xData);
      // The branch is opened once per family, by the first curve even if it is disabled or failed,
      // so its record comes from that curve's first run.
      if (!branchStarted) {
        store_.StartBranch(FamilyRecord(source, range.first));
        branchStarted = true;
      }
      const int panel = static_cast<int>(k);
      if (curve.enable && !errors[k]) {
        PerformanceTableBlock block;
        block.curve = panel;
        block.label = HeldValuesLabel(source, kind, range.first, curve.spec.xData);
        // A range of 2 to 10 with step 4 visits runs 2, 6 and 10. The test of step keeps a step of
        // 0 from looping without end.
        for (int r = range.first; r <= range.last && range.step > 0; r += range.step) {
          PerformanceTableRow row;
          row.x = RunVariableValue(source, r, curve.spec.xData);
          row.ok = expressions[k]->Evaluate(r, row.y);
          // The row is kept even when the evaluation failed, so the table can show the gap that
          // the plot leaves out.
          block.rows.push_back(row);
          if (row.ok) store_.AddPoint(panel, row.x, row.y);  // a run without the feature is not drawn
        }
        table_.push_back(std::move(block));
      }
    }
  }
  // A curve of fewer than two points gets placeholders so that it can be scaled.
  for (int k = 0; k < store_.Doc().PanelCount(); ++k)
    while (store_.PointCount(k) < 2) store_.AddPoint(k, 0.00001, 0.0);
  // Scaling comes after the placeholders, which are in the store only and so never reach the
  // table. Their X of 0.00001 is above zero and therefore has a logarithm on a logarithmic axis.
  store_.Scale();
  for (std::size_t k = 0; k < window.curves.size(); ++k)
    if (errors[k]) store_.Doc().Panel(static_cast<int>(k)).hidden = 1;
  return firstError;
}

std::string PerformancePlot::Caption(const CG2DDoc& source, int kind, const CurveWindow& window) {
  if (window.curves.empty()) return "Blank";
  const DerivedCurve& c = window.curves.front();
  return c.spec.expression + " vs " + RunVariableName(source, kind, c.spec.xData);
}

}  // namespace qv
