/*
 * Moves Monte Carlo settings between the document's per-kind arrays and one editable record, and
 * turns a finished run into a text report. Measuring compiles an expression once and evaluates it
 * per branch, giving a vector whose index is the branch number. The report writer takes that
 * vector as it is and derives the summary from it, so measuring has to come first. The load, store
 * and report functions check the kind before using it as an index.
 */
#include "plot/monte_carlo_options.h"

#include <cmath>
#include <cstdio>

#include "analysis/numeric_output.h"
#include "analysis/numeric_output_banner.h"
#include "core/keyed_file.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/normalize_text.h"
#include "plot/g2d_doc.h"
#include "plot/plot_compile_context.h"
#include "sweep/monte_carlo.h"

namespace qv {
namespace {

bool KindInRange(int kind) { return kind >= 0 && kind < kLimitsKindCount; }

// A line centred in the report's width.
std::string Centred(const std::string& text, int width) {
  // "100 Runs" in a width of 80 gets 36 blanks; text wider than the line gets none.
  const int pad = std::max(0, (width - static_cast<int>(text.size())) / 2);
  return std::string(static_cast<std::size_t>(pad), ' ') + text;
}

}  // namespace

MonteCarloOptionValues LoadMonteCarloOptions(const CG2DDoc& doc, int kind) {
  MonteCarloOptionValues v;
  if (!KindInRange(kind)) return v;
  const auto k = static_cast<std::size_t>(kind);
  const int flags = doc.monteCarloOptions[k];
  // The low two bits hold the distribution, and 0 there reads as Gauss.
  v.distribution = (flags & 3) ? (flags & 3) : kMonteCarloGauss;
  v.on = (flags & kMonteCarloOn) != 0;
  v.runs = doc.monteCarloRuns[k];
  v.seed = doc.monteCarloSeed[k];
  v.reportWhen = doc.reportWhen[k];
  v.zeroToleranceCurve = doc.monteCarloZeroTolerance[k] != 0;
  return v;
}

void StoreMonteCarloOptions(const MonteCarloOptionValues& v, CG2DDoc& doc, int kind) {
  if (!KindInRange(kind)) return;
  const auto k = static_cast<std::size_t>(kind);
  std::string runs = v.runs;
  TrimSpace(runs);
  doc.monteCarloRuns[k] = runs;
  doc.monteCarloSeed[k] = v.seed;
  doc.reportWhen[k] = v.reportWhen;
  doc.monteCarloZeroTolerance[k] = v.zeroToleranceCurve ? 1 : 0;
  // The whole word is rebuilt, so no earlier bits survive. The clamp keeps the distribution within
  // its two bits: 5 is stored as 3, and 0 as 1.
  doc.monteCarloOptions[k] = std::clamp(v.distribution, 1, 3) | (v.on ? kMonteCarloOn : 0);
  // Works one way: storing with Monte Carlo off does not enable any stepping entry again.
  if (v.on)
    for (int i = 0; i < kSteppingUserEntries; ++i) doc.stepping.entries[k][static_cast<std::size_t>(i)].flags &= ~kStepEnabled;
}

MonteCarloSummary SummariseMonteCarloRuns(const std::vector<double>& values) {
  const ValueStatistics s = ComputeRunStatistics(values);
  // Positional initialisation, so the order must match the members of MonteCarloSummary.
  return MonteCarloSummary{s.low, s.mean, s.high, s.sigma};
}

MessageId MeasureMonteCarloRuns(CG2DDoc& doc, const std::string& expression, std::vector<double>& values) {
  values.clear();
  std::string normalized = expression;
  UpperCaseWithoutBlanks(normalized);
  NormalizeExpressionText(normalized);
  CompiledExpression compiled;
  CompileContext context;
  // Before the first run analysisKind is -1, and the kind of the window is used instead.
  const int kind = doc.analysisKind >= 0 ? doc.analysisKind : doc.windowAnalysisKind;
  InitPlotCompileContext(context, normalized, &compiled, kind);
  // Added to the contexts set by the call above, so it has to follow that call.
  context.contexts |= kPerformanceContext;
  context.owner = &doc;
  context.acMode = kind == kLimitsAc ? 1 : 0;
  if (MessageId r = CompileExpression(context)) {
    // The message quotes the text as the user typed it, not the normalized copy. An error the
    // compiler has already reported is not reported twice.
    if (r != kMsgAlreadyReported) ReportMessage("BE", expression.c_str(), r, expression.c_str());
    return kMsgAlreadyReported;
  }
  for (int branch = 0; branch < doc.BranchCount(); ++branch) {
    double value[2] = {0.0, 0.0};
    // Selects the branch that the evaluation reads, so the one compiled expression serves all of
    // them.
    compiled.run.runNumber = branch;
    // A failed branch still adds an entry, which keeps index and branch number in step; its 0
    // counts in the statistics.
    if (EvaluateExpression(compiled, value, nullptr) != kMsgOk) value[0] = 0.0;
    values.push_back(value[0]);
  }
  FreeExpression(compiled);
  return kMsgOk;
}

std::string MonteCarloReportFileName(const std::string& circuitPath, int kind) {
  std::string name = NumericOutputFileName(circuitPath, kind);  // "<name>.<letter>NO"
  // Swaps only the final NO for MC, so folder, base name and kind letter stay those of the numeric
  // output. The name must have at least two characters, or the unsigned subtraction wraps.
  name.resize(name.size() - 2);
  return name + "MC";
}

bool WriteMonteCarloReport(CG2DDoc& doc, int kind, const std::string& expression, const std::vector<double>& values,
                           const std::string& path) {
  if (!KindInRange(kind)) return false;
  KeyedFile file;
  if (file.Create(path) != kMsgOk) return false;
  const NumericOutputSettings& settings = doc.numericOutput[static_cast<std::size_t>(kind)];
  constexpr int kWidth = 80;
  PrintBanner(file, TitleLines{settings.headerLeft, settings.headerCenter, settings.headerRight}, doc.CircuitPath(),
              kind, true, true, kWidth);
  auto format = [&doc](double value) {
    char text[64];
    // Returning a std::string copies the text out of the local buffer, so several results can be
    // used in one Printf call.
    return std::string(doc.valueFormat.FormatValue(text, sizeof text, value, 0, 0));
  };
  const int runs = static_cast<int>(values.size());
  file.Printf("%s\n\n\n%s\n", Centred(std::to_string(runs) + " Runs", kWidth).c_str(),
              Centred("Summary", kWidth).c_str());
  const MonteCarloSummary s = SummariseMonteCarloRuns(values);
  file.Printf(" %s\n", expression.c_str());
  file.Printf(" Low=%s Mean=%s High=%s Standard Deviation=%s\n", format(s.low).c_str(), format(s.mean).c_str(),
              format(s.high).c_str(), format(s.deviation).c_str());
  file.Printf("\n\n%s\n", Centred("Individual run statistics", kWidth).c_str());
  // With 120 runs the width is 3, so run 7 is padded with two blanks and the separators line up.
  const int digits = static_cast<int>(std::to_string(std::max(runs, 1)).size());
  for (int i = 0; i < runs; ++i)
    file.Printf(" %-*d%c%s\n", digits, i + 1, settings.delimiter ? settings.delimiter : ' ',
                format(values[static_cast<std::size_t>(i)]).c_str());
  // Success also depends on the close, not just on creating the file.
  return file.Close() == kMsgOk;
}

}  // namespace qv
