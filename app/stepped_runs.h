#pragma once
// The cases of an analysis run: the temperature list (outermost), then the stepping cases
// or the Monte Carlo runs of each temperature. Before a run it binds the kind's stepping
// entries to the compiled circuit and validates them; before each case it advances them
// (compiling the circuit again for a stepped define); in each branch start it writes the
// stepped values, draws the tolerances and sets the branch temperature; after the run it
// puts the values from before the run back. The analysis document calls it through
// RunCaseControl (plot/run_cases.h).
#include <optional>
#include <string>
#include <utility>
#include <span>
#include <string_view>
#include <vector>

#include "app/monte_carlo_report_when.h"
#include "app/stepping_binding.h"
#include "plot/run_cases.h"
#include "devices/source_records.h"
#include "sweep/monte_carlo.h"

namespace qv {

struct ModelInstance;
struct ModelDocument;

inline constexpr MessageId kMsgMonteCarloCasesLeftOut = 24414;

class SteppedRunControl final : public RunCaseControl {
 public:
  MessageId BeginCases(CG2DDoc& doc, int kind, int& cases) override;
  MessageId PrepareCase(CG2DDoc& doc, int index) override { return Prepare(doc, index, kPrepareToRun); }
  // A case a worker passes over: its draws and stepped values, its compile left for
  // the next case the worker runs.
  MessageId PassOverCase(CG2DDoc& doc, int index) { return Prepare(doc, index, kPassOver); }
  MessageId ApplyCaseValues(CG2DDoc& doc) override;
  void DescribeBranch(CG2DDoc& doc, BranchRecord& record) override;
  bool ContinueAfter(CG2DDoc& doc, MessageId& result) override;
  MessageId EndCases(CG2DDoc& doc, MessageId result) override;

  // While a run's cases are set up or run (definitions then take their stepped values).
  bool InProgress() const { return active_; }
  // The present value of a stepped define of that name.
  std::optional<double> SteppedDefineValue(std::string_view name) const;
  // The value text a toleranced define was drawn for the present Monte Carlo case.
  std::optional<std::string> DrawnDefineValue(std::string_view name) const;
  // True when a bound entry of the run changes the double at that address.
  bool IsStepped(const double* value) const;
  // A model instance built while a stepped case is compiled takes the value of the entry
  // in that row when the entry steps a parameter of that model: the compile then sees the
  // stepped value (a series resistance stepped away from zero gets its internal node).
  void ApplySteppedModelValue(ModelInstance& instance, int row) const;
  // A model instance built while a Monte Carlo case is compiled for its draws takes them.
  void ApplyDrawnModelWhileCompiling(ModelDocument& models, ModelInstance& instance) const;
  // A DC sweep of a define of the circuit: the cell the sweep writes, whose value every
  // compile of the run then reads for the define; null when the circuit has no define of
  // that name.
  double* SweepDefine(CG2DDoc& doc, std::string_view name);
  // Compiles the circuit for the present point of a define sweep.
  MessageId RegenerateForSweep(CG2DDoc& doc);

 private:
  // A case to run here; one a worker passes over; one a worker ran,
  // followed by the run's process as the case's end is replayed.
  enum PrepareMode { kPrepareToRun, kPassOver, kFollowCase };
  MessageId Prepare(CG2DDoc& doc, int index, PrepareMode mode);
  // `quiet`: no run log line (a compile the case makes for cases passed over).
  MessageId Regenerate(CG2DDoc& doc, bool midRun, bool quiet);
  MessageId RandomizeTolerances(CG2DDoc& doc);
  void DrawDefines();
  // The case's model and source draws: kept after drawing, written in the branch start.
  void KeepDraws(CG2DDoc& doc);
  bool DrawsNeedRegeneration() const;
  void ApplyDraws(CG2DDoc& doc);
  void ApplyDrawnModel(ModelInstance& instance, std::size_t list, std::size_t position) const;
  void CollectToleranceDefines(CG2DDoc& doc);
  // "Stepping R2=3K R1=1K" in the run log before each stepped case.
  void LogSteppedValues() const;
  SteppingCircuit Circuit(CG2DDoc& doc);

  std::span<SteppingEntry> entries_;
  bool simultaneous_ = false;
  bool active_ = false;
  bool stepping_ = false;
  bool monteCarlo_ = false;
  bool zeroTolerance_ = false;
  bool regenerated_ = false;
  // A compile of a passed-over case was left for the next case that runs.
  bool compilePending_ = false;
  int prepared_ = -1;  // the last case prepared or passed over
  int ended_ = 0;      // the cases whose end this process has seen
  std::string sweptDefine_;  // the define a DC sweep drives (empty: none)
  double sweptDefineValue_ = 0.0;
  bool sweeping_ = false;  // a compile for a point of that sweep
  int kind_ = -1;
  int perTemperature_ = 1;
  int caseNumber_ = 0;
  int failuresInRow_ = 0;
  int casesLeftOut_ = 0;
  int casesKept_ = 0;  // Monte Carlo cases that ran to their end
  std::int64_t seed_ = 0;
  double temperature_ = 27.0;
  double steppedTemperature_ = 27.0;
  std::vector<double> temperatures_;
  MonteCarloDraws draws_;
  ReportWhenCondition reportWhen_;
  std::uint32_t drawState_ = 0;  // the generator where the case's define draws left it
  // Defines with a tolerance clause, and the values drawn for the present case.
  struct ToleranceDefine {
    std::string name;
    double nominal = 0.0, amount = 0.0;
    int distribution = 0, group = kNoToleranceGroup;
    bool dev = false;
  };
  std::vector<ToleranceDefine> defines_;
  std::vector<std::pair<std::string, std::string>> drawnDefines_;
  // A drawn model by its place in the instance lists (the same after a compile of the
  // same text), its instance when drawn and its working values.
  struct DrawnModel {
    std::size_t list = 0, position = 0;
    const ModelInstance* instance = nullptr;
    std::vector<double> values;
  };
  std::vector<DrawnModel> drawnModels_;
  std::vector<std::array<double, kSourceParameterCount>> drawnSources_;  // in device order
  bool drawsCompiled_ = false;  // the circuit was compiled for the present case's draws
  CircuitSteppingTargets targets_{SteppingCircuit{}};
};

SteppedRunControl& SteppedRuns();

// Makes every analysis run go through SteppedRuns(), and gives the compiler the stepped
// define values and the device models the stepped-value test.
void InstallSteppedRuns();

}  // namespace qv
