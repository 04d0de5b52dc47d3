#include "app/optimizer_program.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/optimizer_apply.h"
#include "app/optimizer_run.h"
#include "app/run_entry.h"
#include "circuit/cct_doc.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

const char* const kThatWords[4] = {"Minimizes", "Maximizes", "Equates", "None"};

}  // namespace

std::string OptimizerSetupPath(const std::string& circuitPath) {
  return std::filesystem::path(circuitPath).replace_extension(".optimize").string();
}

int OptimizeAndReport(CCTDoc& document, int kind) {
  CG2DDoc& analysis = AnalysisDocumentOf(document);
  if (LoadOptimizerSetup(OptimizerSetupPath(document.PathName()), analysis.optimizer) != kMsgOk) return 1;
  const OptimizationSummary summary = RunOptimization(document, kind);
  if (summary.result != kMsgOk) return 1;
  const OptimizerBlock& block = analysis.optimizer.blocks[static_cast<std::size_t>(kind)];
  std::printf("Optimization: %s, %d search%s, %d runs%s\n",
              block.method == kSteppingPowell ? "Stepping Powell" : "Standard Powell", summary.searches,
              summary.searches == 1 ? "" : "es", summary.runs,
              summary.passLimitReached ? ", pass limit reached" : "");
  for (const FindRow& row : block.findRows)
    if (row.active) std::printf("Find %s = %.10g\n", row.parameter.c_str(), row.optimizedValue);
  for (const ThatRow& that : block.thatRows) {
    if (that.type == kThatNone || that.function.empty()) continue;
    std::printf("That %s %s = %.10g", kThatWords[that.type], that.function.c_str(), that.optimizedValue);
    if (that.type == kThatEquates) std::printf(" (target %.10g, error %.3g)", that.target, that.error);
    std::printf("\n");
  }
  if (block.thatRows.end() != std::find_if(block.thatRows.begin(), block.thatRows.end(),
                                           [](const ThatRow& t) { return t.type == kThatEquates; }))
    std::printf("RMS error = %.3g\n", analysis.optimizer.rmsError);
  const int applied = ApplyOptimizedValues(document, kind);
  std::printf("Applied %d value%s to the circuit\n", applied, applied == 1 ? "" : "s");
  std::fflush(stdout);
  return 0;
}

}  // namespace qv
