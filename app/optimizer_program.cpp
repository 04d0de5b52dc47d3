/*
 * Runs one optimization from a stored set-up to changed circuit values. The set-up is loaded into
 * the analysis document's optimizer data, the search reads its rows there and writes results back
 * into them, and those rows then supply both the report lines and the values applied to the
 * circuit.
 */
#include "app/optimizer_program.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/optimizer_apply.h"
#include "app/optimizer_run.h"
#include "app/run_entry.h"
#include "circuit/cct_doc.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

// Indexed by a That row's type, so the order must match the kThat constants.
const char* const kThatWords[4] = {"Minimizes", "Maximizes", "Equates", "None"};

}  // namespace

// Only the last extension is replaced: "amp.v2.cir" gives "amp.v2.optimize", and a name without
// one gains it.
std::string OptimizerSetupPath(const std::string& circuitPath) {
  return std::filesystem::path(circuitPath).replace_extension(".optimize").string();
}

int OptimizeAndApply(CCTDoc& document, int kind, std::vector<std::string>& lines) {
  CG2DDoc& analysis = AnalysisDocumentOf(document);
  if (LoadOptimizerSetup(OptimizerSetupPath(document.PathName()), analysis.optimizer) != kMsgOk) return 1;
  const OptimizationSummary summary = RunOptimization(document, kind);
  if (summary.result != kMsgOk) return 1;
  // A kind outside the optimizer's range has already returned above, because RunOptimization
  // refuses it before this indexing.
  const OptimizerBlock& block = analysis.optimizer.blocks[static_cast<std::size_t>(kind)];
  char text[600];
  // Taking snprintf's result as the argument makes the formatting finish before the body copies
  // the shared buffer.
  auto add = [&](int written) {
    (void)written;
    lines.emplace_back(text);
  };
  add(std::snprintf(text, sizeof text, "Optimization: %s, %d search%s, %d runs%s",
                    block.method == kSteppingPowell ? "Stepping Powell" : "Standard Powell", summary.searches,
                    summary.searches == 1 ? "" : "es", summary.runs,
                    summary.passLimitReached ? ", pass limit reached" : ""));
  for (const FindRow& row : block.findRows)
    if (row.active) add(std::snprintf(text, sizeof text, "Find %.200s = %.10g", row.parameter.c_str(), row.optimizedValue));
  bool equates = false;
  for (const ThatRow& that : block.thatRows) {
    if (that.type == kThatNone || that.function.empty()) continue;
    std::string line = "That " + std::string(kThatWords[that.type]) + " " + that.function;
    std::snprintf(text, sizeof text, " = %.10g", that.optimizedValue);
    line += text;
    if (that.type == kThatEquates) {
      equates = true;
      // The error is signed, value minus target: 4.9 against a target of 5 prints -0.1.
      std::snprintf(text, sizeof text, " (target %.10g, error %.3g)", that.target, that.error);
      line += text;
    }
    lines.push_back(line);
  }
  if (equates) add(std::snprintf(text, sizeof text, "RMS error = %.3g", analysis.optimizer.rmsError));
  // Apply writes the Current column; after Stepping Powell that holds the last grid point,
  // not the best result, so the best values go there first.
  for (FindRow& row : analysis.optimizer.blocks[static_cast<std::size_t>(kind)].findRows)
    if (row.active) row.currentValue = row.optimizedValue;
  const int applied = ApplyOptimizedValues(document, kind);
  add(std::snprintf(text, sizeof text, "Applied %d value%s to the circuit", applied, applied == 1 ? "" : "s"));
  return 0;
}

int OptimizeAndReport(CCTDoc& document, int kind) {
  std::vector<std::string> lines;
  const int status = OptimizeAndApply(document, kind, lines);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  // Flushing puts the results out before anything the analysis prints later by another route.
  std::fflush(stdout);
  return status;
}

}  // namespace qv
