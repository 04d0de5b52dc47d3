#include "app/optimizer_run.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstdio>
#include <vector>

#include "app/optimizer_targets.h"
#include "app/stepping_binding.h"
#include "app/run_entry.h"
#include "circuit/cct_doc.h"
#include "analysis/limits_fields.h"
#include "core/analysis_kind.h"
#include "core/number_eval.h"
#include "core/report_message.h"
#include "core/run_keyboard.h"
#include "core/section_file.h"
#include "core/text_utils.h"
#include "expr/compiler.h"
#include "expr/evaluator.h"
#include "expr/normalize_text.h"
#include "plot/cir_sections_optimize.h"
#include "netlist/circuit_compile.h"
#include "plot/g2d_doc.h"
#include "sweep/monte_carlo.h"

namespace qv {
namespace {

constexpr double kOutOfBounds = 1e30;
constexpr int kGridRows = 4;
// Stepping Powell runs a whole search per grid point: a grid larger than this is refused
// rather than left to run for days in an unattended batch.
constexpr double kMaxGridPoints = 10000;

struct ActiveRow {
  FindRow* row;
  OptimizerTarget target;
  SteppingEntry entry;  // the stepping entry its trials borrow (no value yet)
};

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string NumberText(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.16g", v);
  return text;
}

// A Y_LEVEL(curve, n, x) call with a constant X: that X, the row's target point.
bool YLevelPoint(const std::string& function, double& x) {
  const std::string text = Trimmed(function);
  if (!StartsWithNoCase(text, "Y_LEVEL(") || text.back() != ')') return false;
  const std::size_t comma = text.rfind(',');
  if (comma == std::string::npos) return false;
  const std::string last = text.substr(comma + 1, text.size() - comma - 2);
  MessageId error = kMsgOk;
  x = EvaluateNumberText(last.c_str(), &error);
  return error == kMsgOk;
}

// Every trial applies the Find rows' values through the stepping entries of the analysis
// kind (entry k for search variable k, a list of one value) and runs the whole analysis;
// the user's own stepping set-up is put aside for the optimization and given back after.
class Optimization : public OptimizerObjective {
 public:
  Optimization(CCTDoc& document, int kind, OptimizerBlock& block);
  ~Optimization() override;  // the user's stepping set-up back, however the search ended

  MessageId Prepare();
  void Run(OptimizationSummary& summary);
  double Evaluate(double* x) override;

 private:
  bool Stopped() const { return RunKeyboard().g_runStopRequested != 0; }
  MessageId RunTrial(double& sum);
  MessageId CheckTargets();
  void BorrowSteppingEntries();
  MessageId EndTrialAnalysis(MessageId result);
  void RunPowellSearch(OptimizationSummary& summary);
  void UpdateBestSteppingResult(const OptimizerVector& p);
  void StoreOptimizedFindValues(const OptimizerVector& p);
  void ComputeRmsError();
  bool AdvanceGrid();
  MessageId Fail(MessageId result) {
    if (failure_ == kMsgOk) failure_ = result;
    RunKeyboard().g_runStopRequested = 1;
    return result;
  }

  CCTDoc& document_;
  CG2DDoc& analysis_;
  int kind_;
  OptimizerBlock& block_;
  std::array<SteppingEntry, kSteppingUserEntries> savedEntries_;
  std::int32_t savedSimultaneous_ = 0;
  int savedMonteCarlo_ = 0;
  std::vector<ActiveRow> active_;
  std::vector<double> trial_;  // the present trial's value of each active row
  bool standard_ = true;
  bool hasEquates_ = false;
  bool firstResult_ = true;
  double bestEquatesSum_ = 0.0;
  double meanDeviation_ = 0.0;
  std::string acPoints_;  // the AC frequency list of Y_LEVEL targets, empty for the full sweep
  int runs_ = 0;
  MessageId failure_ = kMsgOk;
  bool runFailed_ = false;  // an analysis failed (not a That or constraint expression)
};

Optimization::Optimization(CCTDoc& document, int kind, OptimizerBlock& block)
    : document_(document), analysis_(AnalysisDocumentOf(document)), kind_(kind), block_(block) {
  const auto k = static_cast<std::size_t>(kind);
  for (int i = 0; i < kSteppingUserEntries; ++i) savedEntries_[static_cast<std::size_t>(i)] = analysis_.stepping.entries[k][static_cast<std::size_t>(i)];
  savedSimultaneous_ = analysis_.stepping.simultaneous[k];
  savedMonteCarlo_ = analysis_.monteCarloOptions[k];
}

Optimization::~Optimization() {
  const auto k = static_cast<std::size_t>(kind_);
  for (int i = 0; i < kSteppingUserEntries; ++i) analysis_.stepping.entries[k][static_cast<std::size_t>(i)] = savedEntries_[static_cast<std::size_t>(i)];
  analysis_.stepping.simultaneous[k] = savedSimultaneous_;
  analysis_.monteCarloOptions[k] = savedMonteCarlo_;
}

// After the compile of a trial (which reads the text's own .STEP and .MC statements) the
// kind's entries hold the trial values and nothing else steps or varies.
void Optimization::BorrowSteppingEntries() {
  const auto k = static_cast<std::size_t>(kind_);
  for (SteppingEntry& e : analysis_.stepping.entries[k]) e = SteppingEntry();
  for (std::size_t a = 0; a < active_.size(); ++a) {
    SteppingEntry& e = analysis_.stepping.entries[k][a];
    e = active_[a].entry;
    e.fromText = NumberText(trial_[a]);
  }
  analysis_.stepping.simultaneous[k] = 0;
  analysis_.monteCarloOptions[k] &= ~kMonteCarloOn;
}

// Leaving an analysis raises the run-stop request of its own (an AC analysis); that is no
// stop of the optimization.
MessageId Optimization::EndTrialAnalysis(MessageId result) {
  const int stop = RunKeyboard().g_runStopRequested;
  EndAnalysis(document_, false);
  RunKeyboard().g_runStopRequested = stop;
  return result;
}

// Every row's entry must find its target in the compiled circuit before the search starts.
MessageId Optimization::CheckTargets() {
  if (RunAnalysis(document_, kind_, false) != kMsgOk) return kMsgOk;  // the first trial reports it
  SteppingCircuit circuit;
  circuit.models = analysis_.models;
  circuit.expansion = &CompileDataOf(document_).expansion;
  circuit.acAnalysis = kind_ == kLimitsAc;
  MessageId result = kMsgOk;
  for (const ActiveRow& a : active_) {
    SteppingEntry probe = a.entry;
    std::string text;
    if (ResolveSteppingTarget(probe, circuit, text) == kMsgOk && probe.bound) continue;
    ReportMessage("E", kMsgOptimizerTargetNotFound, a.row->parameter.c_str());
    result = kMsgAlreadyReported;
    break;
  }
  return EndTrialAnalysis(result);
}

MessageId Optimization::Prepare() {
  standard_ = block_.method != kSteppingPowell;
  for (ThatRow& that : block_.thatRows)
    if (that.type == kThatEquates) hasEquates_ = true;
  for (ThatRow& that : block_.thatRows) {
    if (hasEquates_ && that.type != kThatNone) that.type = kThatEquates;
    that.hasPoint = 0;
  }
  auto number = [](const std::string& text, const char* what, double& value) {
    MessageId error = kMsgOk;
    value = EvaluateNumberText(text.c_str(), &error);
    if (error == kMsgOk) return kMsgOk;
    ReportMessage("E", kMsgOptimizerIllegalNumber, what, text.c_str());
    return kMsgAlreadyReported;
  };
  for (FindRow& row : block_.findRows) {
    row.active = 0;
    row.gridValue = row.optimizedValue = row.currentValue = 0.0;
    if (!row.Takes()) continue;
    ActiveRow entry{&row, ParseOptimizerTarget(row.parameter), SteppingEntry()};
    if (entry.target.kind == OptimizerTargetKind::kNone) {
      ReportMessage("E", kMsgOptimizerTargetNotFound, row.parameter.c_str());
      return kMsgAlreadyReported;
    }
    FillTargetSteppingEntry(entry.target, entry.entry);
    if (row.lowText.empty()) row.lowText = "1e-12";
    if (row.highText.empty()) row.highText = "1e12";
    if (number(row.lowText, "Illegal Low", row.low) != kMsgOk) return kMsgAlreadyReported;
    if (number(row.highText, "Illegal High", row.high) != kMsgOk) return kMsgAlreadyReported;
    if (!standard_) {
      if (row.stepText.empty()) row.stepText = NumberText((row.high - row.low) * 0.2);
      if (number(row.stepText, "Illegal Step", row.step) != kMsgOk) return kMsgAlreadyReported;
    }
    row.active = 1;
    active_.push_back(std::move(entry));
  }
  if (!standard_) {
    double points = 1;
    for (std::size_t r = 0; r < block_.findRows.size() && r < kGridRows; ++r) {
      const FindRow& row = block_.findRows[r];
      if (!row.active || row.step == 0.0) continue;
      const double span = (row.high - row.low) / row.step;
      if (span > 0) points *= std::floor(span) + 1;
    }
    if (!(points <= kMaxGridPoints)) {
      ReportMessage("E", kMsgOptimizerGridTooLarge, points, static_cast<int>(kMaxGridPoints));
      return kMsgAlreadyReported;
    }
  }
  if (static_cast<int>(active_.size()) > kMaxOptimizerVariables) {
    ReportMessage("E", kMsgOptimizerTooManyRows, kMaxOptimizerVariables);
    return kMsgAlreadyReported;
  }
  // The That and constraint texts are normalised where they stand (blanks, sign pairs).
  for (ThatRow& that : block_.thatRows)
    if (that.type != kThatNone) NormalizeExpressionText(that.function);
  for (std::string& constraint : block_.constraints) NormalizeExpressionText(constraint);
  bool anyThat = false;
  for (ThatRow& that : block_.thatRows) {
    that.functionGiven = that.function.empty() ? 0 : 1;
    that.optimizedValue = 0.0;
    if (that.type == kThatNone || !that.functionGiven) continue;
    anyThat = true;
    double x = 0.0;
    if (YLevelPoint(that.function, x)) {
      that.pointX = x;
      that.hasPoint = 1;
    }
    if (that.type == kThatEquates && number(that.toText, "Illegal To", that.target) != kMsgOk)
      return kMsgAlreadyReported;
  }
  // The AC frequencies the targets need: every scored row a Y_LEVEL point, in row order.
  acPoints_.clear();
  for (const ThatRow& that : block_.thatRows) {
    if (that.type == kThatNone || !that.functionGiven) continue;
    if (!that.hasPoint) {
      acPoints_.clear();
      break;
    }
    acPoints_ += (acPoints_.empty() ? "" : ",") + NumberText(that.pointX);
  }
  if (active_.empty() || !anyThat) {
    ReportMessage("E", kMsgOptimizerNothingToDo);
    return kMsgAlreadyReported;
  }
  trial_.assign(active_.size(), 0.0);
  return CheckTargets();
}

// Runs the analysis on the text as it stands and scores the That rows.
MessageId Optimization::RunTrial(double& sum) {
  ++runs_;
  MessageId result = RunAnalysis(document_, kind_, false);
  if (result != kMsgOk) {
    runFailed_ = true;
    return Fail(kMsgAlreadyReported);  // reported and ended inside
  }
  CG2DDoc& analysis = analysis_;
  BorrowSteppingEntries();
  // An AC run whose every target is a Y_LEVEL point computes only those frequencies.
  AnalysisLimitsData& limits = analysis.limits;
  const std::int32_t sweepMethod = limits.acSweepMethod;
  const std::string range = limits.kinds[kLimitsAc].fields[kAcFrequencyRange];
  if (kind_ == kLimitsAc && !acPoints_.empty()) {
    limits.acSweepMethod = kSweepList;
    limits.kinds[kLimitsAc].fields[kAcFrequencyRange] = acPoints_;
  }
  result = analysis.ExecuteRun(kind_);
  analysis.CloseNumericOutput();
  limits.acSweepMethod = sweepMethod;
  limits.kinds[kLimitsAc].fields[kAcFrequencyRange] = range;
  auto end = [&](MessageId r) { return EndTrialAnalysis(r); };
  if (result != kMsgOk) {
    runFailed_ = result != kMsgStoppedByUser;
    return end(Fail(result == kMsgStoppedByUser ? result : kMsgAlreadyReported));
  }
  // A constraint that compiles and evaluates to exactly 0 rejects the point.
  for (const std::string& constraint : block_.constraints) {
    if (Trimmed(constraint).empty()) continue;
    CompiledExpression e;
    if (CompileExpressionText(e, constraint, &document_) != kMsgOk) return end(Fail(kMsgAlreadyReported));
    double v[2] = {0, 0};
    if (EvaluateExpression(e, v) == kMsgOk && v[0] == 0.0) {
      sum = kOutOfBounds;
      return end(kMsgOk);
    }
  }
  meanDeviation_ = 0.0;
  int scored = 0;
  sum = 0.0;
  for (ThatRow& that : block_.thatRows) {
    if (that.type == kThatNone || !that.functionGiven) continue;
    CompiledExpression e;
    if (CompileExpressionText(e, that.function, &document_) != kMsgOk) return end(Fail(kMsgAlreadyReported));
    double v[2] = {0, 0};
    double value = EvaluateExpression(e, v) == kMsgOk ? v[0] : 0.0;
    double score = 0.0;
    switch (that.type) {
      case kThatMinimizes: score = value; break;
      case kThatMaximizes: score = -value; break;
      default: {
        const double d = std::fabs(value - that.target);
        meanDeviation_ += d;
        ++scored;
        score = d > 1e-100 && d < 1e100 ? d * d : d;
      }
    }
    sum += score;
    if (standard_) that.optimizedValue = value;
    that.currentValue = value;
  }
  if (hasEquates_ && scored > 0) meanDeviation_ = meanDeviation_ / scored * 100.0;
  return end(kMsgOk);
}

double Optimization::Evaluate(double* x) {
  for (std::size_t k = 0; k < active_.size(); ++k) {
    FindRow& row = *active_[k].row;
    double& v = x[k + 1];
    if (v < row.low) {
      v = row.low;
      return kOutOfBounds;
    }
    if (v > row.high) {
      v = row.high;
      return kOutOfBounds;
    }
    trial_[k] = v;
    if (standard_) row.currentValue = v;
  }
  if (Stopped()) return 0.0;
  double sum = 0.0;
  if (RunTrial(sum) != kMsgOk) return 0.0;
  return sum;
}

void Optimization::StoreOptimizedFindValues(const OptimizerVector& p) {
  // The search may end on a vertex it never tried (one beyond a bound, or a huge start
  // value's reflection): a result always lies within its row's Low .. High.
  for (std::size_t k = 0; k < active_.size(); ++k) {
    FindRow& row = *active_[k].row;
    const double value = p[k + 1];
    row.optimizedValue = std::isnan(value) ? row.low : std::clamp(value, std::min(row.low, row.high), std::max(row.low, row.high));
  }
}

void Optimization::ComputeRmsError() {
  if (!hasEquates_) return;
  double sum = 0.0;
  for (ThatRow& that : block_.thatRows) {
    if (that.type == kThatNone) continue;
    that.error = that.optimizedValue - that.target;
    const double magnitude = std::fabs(that.error);
    if (magnitude > 1e-100 && magnitude < 1e100) sum += that.error * that.error;
  }
  AnalysisDocumentOf(document_).optimizer.rmsError = std::sqrt(sum);
}

void Optimization::UpdateBestSteppingResult(const OptimizerVector& p) {
  double e = 0.0;
  for (const ThatRow& that : block_.thatRows)
    if (that.type == kThatEquates) e += std::fabs(that.target - that.currentValue);
  int votes = 0;
  if (!firstResult_) {
    votes = e < bestEquatesSum_ ? 1 : -1;
    for (const ThatRow& that : block_.thatRows) {
      if (that.type == kThatMinimizes) votes += that.currentValue <= that.optimizedValue ? 1 : -1;
      if (that.type == kThatMaximizes) votes += that.currentValue >= that.optimizedValue ? 1 : -1;
    }
  }
  for (ActiveRow& a : active_) a.row->currentValue = a.row->gridValue;
  if (votes > 0 || firstResult_) {
    for (ThatRow& that : block_.thatRows) that.optimizedValue = that.currentValue;
    bestEquatesSum_ = e;
    ComputeRmsError();
    StoreOptimizedFindValues(p);
  }
  firstResult_ = false;
}

void Optimization::RunPowellSearch(OptimizationSummary& summary) {
  ++summary.searches;
  OptimizerVector p{};
  OptimizerMatrix xi{};
  const int n = static_cast<int>(active_.size());
  for (int k = 1; k <= n; ++k) {
    const FindRow& row = *active_[static_cast<std::size_t>(k - 1)].row;
    double s = standard_ ? (row.low + row.high) / 2.0 : row.gridValue;
    if (s == 0.0) s = row.high;
    if (s == 0.0) s = row.low;
    if (s == 0.0) s = 0.001;
    p[static_cast<std::size_t>(k)] = s;
    xi[static_cast<std::size_t>(k)][static_cast<std::size_t>(k)] = -0.5 * s;
  }
  PowellControl control;
  control.stopRequested = [this] { return PollRunKeyboard(nullptr, 1) == kKeyEscape || Stopped(); };
  if (standard_)
    control.progress = [this](const OptimizerVector& at) {
      StoreOptimizedFindValues(at);
      ComputeRmsError();
    };
  const double percent = OptimizerSettingsState().percentTolerance;
  control.targetsMet = [this, percent] { return hasEquates_ && meanDeviation_ < percent; };
  const PowellResult result = PowellMinimize(*this, p, xi, n, OptimizerSettingsState().tolerance, control);
  if (result.end == PowellEnd::kPassLimit) summary.passLimitReached = true;
  if (Stopped()) return;
  OptimizerVector at = p;
  Evaluate(at.data());
  if (standard_) {
    StoreOptimizedFindValues(p);
    ComputeRmsError();
  } else {
    UpdateBestSteppingResult(p);
  }
}

// The odometer over the first four Find rows (the fourth fastest); false when every row
// has carried. A row whose step does not move it toward High has one grid value.
bool Optimization::AdvanceGrid() {
  for (int r = kGridRows - 1; r >= 0; --r) {
    if (Stopped()) return false;
    if (r >= static_cast<int>(block_.findRows.size())) continue;
    FindRow& row = block_.findRows[static_cast<std::size_t>(r)];
    if (!row.active) continue;
    const double next = row.gridValue + row.step;
    const bool moves = row.step > 0 ? next > row.gridValue : next < row.gridValue;
    if (moves && ((row.step > 0 && next <= row.high) || (row.step <= 0 && next >= row.high))) {
      row.gridValue = next;
      return true;
    }
    row.gridValue = row.low;
  }
  return false;
}

void Optimization::Run(OptimizationSummary& summary) {
  if (standard_) {
    RunPowellSearch(summary);
  } else {
    for (ActiveRow& a : active_) a.row->gridValue = a.row->low;
    do RunPowellSearch(summary);
    while (!Stopped() && AdvanceGrid());
  }
  summary.runs = runs_;
  if (failure_ != kMsgOk && failure_ != kMsgStoppedByUser) {
    // An expression that does not compile was reported by the compiler itself.
    if (runFailed_) ReportMessage("E", kMsgOptimizerRunFailed);
    summary.result = kMsgAlreadyReported;
  } else if (Stopped()) {
    summary.result = kMsgStoppedByUser;
  } else if (runs_ == 0) {
    // Every trial lay outside a row's range (Low above High): nothing was measured.
    ReportMessage("E", kMsgOptimizerNoTrialInRange);
    summary.result = kMsgAlreadyReported;
  } else if (summary.passLimitReached) {
    ReportMessage("E", kMsgOptimizerPassLimit, kPowellPassLimit);
  }
}

}  // namespace

void InstallOptimizerHooks() {
  RunKeyboardHookTable().optimizerRunning = [] {
    const auto* analysis = dynamic_cast<const CG2DDoc*>(CurrentCircuit().g_currentAnalysisDoc);
    return analysis && analysis->optimizer.optimizing != 0;
  };
}

OptimizationSummary RunOptimization(CCTDoc& document, int kind) {
  OptimizationSummary summary;
  CG2DDoc& analysis = AnalysisDocumentOf(document);
  if (kind < 0 || kind >= kOptimizerKindCount) {
    ReportMessage("E", kMsgOptimizerNothingToDo);
    summary.result = kMsgAlreadyReported;
    return summary;
  }
  RecomputeOptimizerSettings();
  OptimizerData& data = analysis.optimizer;
  data.optimizing = 1;
  data.rmsError = 0.0;
  RunKeyboard().g_runStopRequested = 0;
  {
    Optimization optimization(document, kind, data.blocks[static_cast<std::size_t>(kind)]);
    const MessageId prepared = optimization.Prepare();
    if (prepared != kMsgOk) summary.result = prepared;
    else optimization.Run(summary);
  }  // the user's stepping set-up is back
  data.optimizing = 0;
  RunKeyboard().g_runStopRequested = 0;
  return summary;
}

MessageId LoadOptimizerSetup(const std::string& path, OptimizerData& data) {
  SectionFile file;
  if (file.OpenRead(path) != kMsgOk) {
    ReportMessage("E", kMsgOptimizerSetupUnreadable, path.c_str());
    return kMsgAlreadyReported;
  }
  file.fileVersion = 0x80001;
  int state = file.ReadSectionLongLine();
  while (file.error == kMsgOk) {
    if (state == 1) {  // a key line outside an [Optimize] section
      state = file.ReadSectionLongLine();
      continue;
    }
    if (file.currentLine.empty()) break;  // the end
    if (!EqualNoCase(Trimmed(file.currentLine), "[Optimize]")) {
      state = file.ReadSectionLongLine();
      continue;
    }
    ReadOptimizeKeys(file, data);
    state = 0;
  }
  const MessageId error = file.error;
  file.Close();
  if (error != kMsgOk) ReportMessage("E", kMsgOptimizerSetupUnreadable, path.c_str());
  return error == kMsgOk ? kMsgOk : kMsgAlreadyReported;
}

}  // namespace qv
