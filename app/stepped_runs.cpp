#include "app/stepped_runs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "analysis/limits_fields.h"
#include "app/run_entry.h"
#include "app/stepping_choices.h"
#include "app/user_sources.h"
#include "circuit/cct_doc.h"
#include "core/number_eval.h"
#include "core/number_text.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "expr/run_data.h"
#include "devices/model_type_table.h"
#include "devices/source_records.h"
#include "models/device_values.h"
#include "models/temperature_update.h"
#include "netlist/builders/device_expressions.h"
#include "netlist/circuit_compile.h"
#include "netlist/dc_sweep_targets.h"
#include "netlist/expansion/expand_definitions.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/models/model_document.h"
#include "netlist/reader/netlist_text.h"
#include "netlist/reader/value_tolerance.h"
#include "netlist/statements/options_table.h"
#include "plot/case_pass_over.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"
#include "solver/ac_run.h"
#include "solver/dc_sweep.h"
#include "solver/newton.h"
#include "solver/run_log.h"
#include "solver/stamping.h"
#include "sweep/temperature_list.h"

namespace qv {

constexpr MessageId kMsgMonteCarloWithoutTolerances = 14906;

// Whether a source or a model of the compiled circuit has a LOT or DEV tolerance.
static bool CircuitHasTolerances(const CG2DDoc& doc) {
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource))
    for (const SourceTolerance& tol : s->tolerances)
      if (tol.lotGiven || tol.devGiven) return true;
  if (doc.models)
    for (const auto& list : doc.models->instanceLists)
      for (const auto& instance : list)
        if (instance && instance->hasTolerances && instance->tolerances) return true;
  return false;
}

namespace {

SteppedRunControl g_steppedRuns;

// More branches than this in one run (temperatures times cases) are refused.
constexpr long long kMaxRunBranches = 1000000;

// A drawn model value the parameter does not accept keeps the value it had.
void SetDrawnValue(ModelInstance& instance, int index, double value) {
  if (CheckModelParameter(index, instance.type, value, ModelCheckSource{}, false) == kMsgOk)
    SetModelWorkingValue(instance, index, value);
}

double WorkingValue(const ModelInstance& instance, int index) {
  return instance.working.values[static_cast<std::size_t>(index)];
}

}  // namespace

SteppedRunControl& SteppedRuns() { return g_steppedRuns; }

SteppingCircuit SteppedRunControl::Circuit(CG2DDoc& doc) {
  SteppingCircuit circuit;
  circuit.models = doc.models;
  if (doc.circuit) circuit.expansion = &CompileDataOf(*doc.circuit).expansion;
  circuit.temperature = &steppedTemperature_;
  circuit.acAnalysis = kind_ == kLimitsAc;
  return circuit;
}

MessageId SteppedRunControl::BeginCases(CG2DDoc& doc, int kind, int& cases) {
  kind_ = kind;
  regenerated_ = compilePending_ = false;
  stepping_ = monteCarlo_ = false;
  failuresInRow_ = casesLeftOut_ = casesKept_ = 0;
  prepared_ = -1;
  ended_ = 0;
  const auto k = static_cast<std::size_t>(kind);
  // The distortion analysis steps its input amplitude through the 21st entry.
  entries_ = std::span<SteppingEntry>(doc.stepping.entries[k].data(),
                                      kind == kLimitsDistortion ? kSteppingEntriesPerKind : kSteppingUserEntries);
  simultaneous_ = doc.stepping.simultaneous[k] != 0;
  targets_.Rebind(Circuit(doc));
  auto unbind = [&]() {
    for (SteppingEntry& e : entries_) e.bound = 0;
    return kMsgAlreadyReported;
  };

  const AnalysisKindLimits& limits = doc.limits.kinds[k];
  MessageId r = BuildTemperatureList(limits.fields[static_cast<std::size_t>(kTemperatureField[k])],
                                     limits.temperatureMethod, temperatures_);
  if (r) {
    ReportMessage("BE", "Temperature", r);
    return kMsgAlreadyReported;
  }
  if (temperatures_.empty()) temperatures_.push_back(27.0);

  const SteppingCircuit circuit = Circuit(doc);
  // A stepping set-up that fails leaves its entry for the Stepping dialog to show.
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (BindSteppingEntry(entries_[i], circuit, true)) {
      if (i < static_cast<std::size_t>(kSteppingUserEntries)) FailedSteppingEntry() = static_cast<int>(i);
      return unbind();
    }
  const SteppingValidation validation = ValidateSteppingCounts(entries_, simultaneous_);
  if (validation.error) {
    ReportMessage("E", validation.error, validation.text.c_str());
    FailedSteppingEntry() = validation.failedEntry;
    return unbind();
  }
  stepping_ = validation.active;
  perTemperature_ = validation.caseCount;

  const bool monteCarloOn = (doc.monteCarloOptions[k] & kMonteCarloOn) != 0;
  // A count beyond the limit is refused like the other case limits, not run as 30000.
  if (monteCarloOn && EvaluateNumberTextOrZero(doc.monteCarloRuns[k].c_str()) > kMaxMonteCarloRuns) {
    ReportMessage("E", kMsgMonteCarloRunLimit, doc.monteCarloRuns[k].c_str());
    return unbind();
  }
  const int runs = monteCarloOn ? MonteCarloRunCount(doc.monteCarloRuns[k]) : 1;
  if (monteCarloOn && runs > 1 && stepping_) {
    ReportMessage("E", kMsgMonteCarloAndStepping);
    doc.monteCarloOptions[k] &= ~kMonteCarloOn;
    return unbind();
  }
  monteCarlo_ = monteCarloOn && runs > 1;
  if (monteCarlo_) {
    perTemperature_ = runs;
    const int distribution = doc.monteCarloOptions[k] & 3;
    draws_.distribution = distribution == 0 ? kMonteCarloGauss : distribution;
    draws_.sd = OptionsGlobals().values.SD;
    if ((r = BuildGaussPopulation(draws_))) {
      ReportMessage("E", r);
      return kMsgAlreadyReported;
    }
    SeedRandom(OptionsGlobals().values.SEED);
    MessageId error = kMsgOk;
    const std::string& seedText = doc.monteCarloSeed[k];
    const double seed = seedText.empty() ? 0.0 : EvaluateNumberText(seedText.c_str(), &error);
    // The generator takes 32 bits: a larger seed (1E20) is refused, not rounded out of
    // the integers.
    if (!error && !(seed <= kMaxMonteCarloSeed)) {
      ReportMessage("E", kMsgMonteCarloSeedRange, seedText.c_str());
      return unbind();
    }
    seed_ = error ? 0 : std::llround(seed);
    if (seed_ <= 0) SeedRandom(0);  // no seed: every analysis differs
    zeroTolerance_ = doc.monteCarloZeroTolerance[k] != 0;
    CollectToleranceDefines(doc);
    // Without a tolerance anywhere every case is the nominal circuit: the user is told
    // why the cases come out alike (the run goes on).
    if (defines_.empty() && !CircuitHasTolerances(doc)) ReportMessage("E", kMsgMonteCarloWithoutTolerances);
    reportWhen_.Begin(doc.reportWhen[k]);
  }
  const long long total = static_cast<long long>(temperatures_.size()) * perTemperature_;
  if (total > kMaxRunBranches) {
    ReportMessage("E", kMsgSteppingBranchLimit);
    return unbind();
  }
  cases = static_cast<int>(total);
  active_ = true;
  return kMsgOk;
}

MessageId SteppedRunControl::Prepare(CG2DDoc& doc, int index, PrepareMode mode) {
  // A case is prepared once: the run's process follows the cases the workers ran (it
  // passes over each as its end is replayed) and may then go on with the next itself.
  if (mode != kPrepareToRun && index <= prepared_) return kMsgOk;
  prepared_ = index;
  const bool passOver = mode != kPrepareToRun;
  // A passed-over case needs no compile of its own (nothing later follows on from the
  // compiled circuit): the next case that runs compiles with the values it has then. A
  // worker still compiles a Monte Carlo case's draws (a drawn define or LEVEL may change
  // which draws the next case makes); the run's process, following a worker, never does.
  const bool deferCompile = passOver && (mode == kFollowCase || !monteCarlo_);
  int compiles = 0;
  auto compileCase = [&]() {
    if (deferCompile) {
      compilePending_ = regenerated_ = true;
      return kMsgOk;
    }
    ++compiles;
    return Regenerate(doc, index > 0, false);
  };
  const int t = index / perTemperature_;
  const int c = index % perTemperature_;
  caseNumber_ = c + 1;
  MessageId r = kMsgOk;
  if (c == 0) {
    temperature_ = temperatures_[static_cast<std::size_t>(t)];
    if (stepping_) {
      if (t > 0) RestoreStepping(entries_, targets_);
      r = InitStepping(entries_, simultaneous_, targets_);
    }
  }
  // A stepped temperature entry writes its value over the list's as it advances.
  steppedTemperature_ = temperature_;
  // Values compiled from run-time quantities (a model's IS={...TEMP...}) take each
  // branch's own: the circuit is compiled again for every case.
  bool compile = doc.modelValuesDependOnRun || doc.analysisNumbersDependOnRun;
  const bool pending = !passOver && compilePending_;
  if (pending) compilePending_ = false;
  if (stepping_ && !r) {
    bool regenerate = false;
    r = AdvanceStepping(entries_, simultaneous_, targets_, regenerate);
    // The log of a passed-over case is the worker's that runs it.
    if (!r && !passOver) LogSteppedValues();
    if (!r && (regenerate || compile)) r = compileCase();
    compile = false;
  }
  if (monteCarlo_) {
    // The group numbers and the defines are drawn now: a drawn define takes a compile.
    const bool nominal = zeroTolerance_ && caseNumber_ == 1;
    const bool varied = !drawnDefines_.empty() || drawsCompiled_;
    drawnDefines_.clear();
    drawnModels_.clear();
    drawnSources_.clear();
    drawsCompiled_ = false;
    if (!nominal) DrawDefines();
    if (!drawnDefines_.empty() || varied || compile) r = compileCase();
    compile = false;
    // Then the models and sources, kept for the branch start; a drawn value that changes
    // the circuit's structure (a LEVEL, a series resistance drawn to or from zero) is
    // compiled in, the new models taking the draws as they are built.
    if (!r && !nominal) {
      CG2DDoc::ApplyModelParameters(doc.models);
      r = RandomizeTolerances(doc);
      if (!r) KeepDraws(doc);
      if (!r && DrawsNeedRegeneration()) {
        drawsCompiled_ = true;
        r = compileCase();
      }
    }
  }
  if (!r && compile) r = compileCase();
  // The compile the passed-over cases left, when the case has none of its own: the
  // circuit as it was compiled then (the run log has no line for it).
  if (!r && pending && compiles == 0) r = Regenerate(doc, index > 0, true);
  if (r) {
    if (!IsSilentMessage(r)) ReportMessage("E", r);
    for (SteppingEntry& e : entries_) e.bound = 0;
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

MessageId SteppedRunControl::Regenerate(CG2DDoc& doc, bool midRun, bool quiet) {
  if (!doc.circuit) return kMsgOk;
  CircuitCompileData& data = CompileDataOf(*doc.circuit);
  regenerated_ = true;
  FreeSecondaryMatrices();
  FreeSimulationData();
  ForgetCompiledDeviceExpressions();
  ForgetUserSourceWaveforms();
  data.analysisTarget.regenerating = true;
  if (!quiet) RunLog(kLogText, "Re-Generate\n");
  // TEMP in compiled values reads the temperature of the branch the compile is for.
  RunData().vars.temperature = steppedTemperature_;
  // Model instances built now take the case's stepped values.
  ModelState& modelState = Models();
  modelState.analysisSetup = stepping_ || drawsCompiled_ || sweeping_;
  modelState.steppingRowCount = static_cast<int>(entries_.size());
  MessageId r = CompileForRun(*doc.circuit);
  modelState.analysisSetup = false;
  data.analysisTarget.regenerating = false;
  if (r) return r;
  // The entries find their targets in the new circuit and go on where they were; their
  // device values are written before the solver's set-up, which settles some of them (a
  // lossy line's constants). Model values follow in the branch start.
  const SteppingCircuit circuit = Circuit(doc);
  targets_.Rebind(circuit);
  for (SteppingEntry& e : entries_) {
    if (!e.bound) continue;
    std::string text;
    if ((r = ResolveSteppingTarget(e, circuit, text))) return r;
  }
  if (stepping_ && (r = ReapplyStepping(entries_, targets_))) return r;
  CG2DDoc::ApplyModelParameters(doc.models);
  double temperature = 27.0;
  if ((r = UpdateModelTemperatures(temperature)) || (r = UpdateDeviceTemperatures(temperature))) return r;
  if ((r = PrepareSolverForKind(*doc.circuit, kind_))) return r;
  reportWhen_.CircuitCompiled();
  return midRun ? doc.RecompilePanelExpressions() : kMsgOk;
}

MessageId SteppedRunControl::ApplyCaseValues(CG2DDoc& doc) {
  PlotRunState& run = PlotRun();
  run.g_steppingActive = stepping_;
  run.g_monteCarloActive = monteCarlo_;
  run.g_temperatureStepped = temperatures_.size() > 1;
  steppedTemperature_ = temperature_;
  if (stepping_)
    if (MessageId r = ReapplyStepping(entries_, targets_)) return r;
  if (monteCarlo_) ApplyDraws(doc);
  run.g_runTemperature = steppedTemperature_;
  BeginUserSourceBranch();
  return kMsgOk;
}

void SteppedRunControl::LogSteppedValues() const {
  // The case's values as its branch label names them: the highest entry first.
  std::string label;
  for (std::size_t i = entries_.size(); i-- > 0;) {
    const SteppingEntry& e = entries_[i];
    if (!e.bound) continue;
    if (!label.empty()) label += ' ';
    label += SteppingEntryName(e, false) + "=" + BranchValueText(e.currentValue);
  }
  if (!label.empty()) RunLog(kLogText | kLogStatusBar, "Stepping %s\n", label.c_str());
}

void SteppedRunControl::CollectToleranceDefines(CG2DDoc& doc) {
  defines_.clear();
  drawnDefines_.clear();
  if (!doc.circuit) return;
  for (const auto& scope : CompileDataOf(*doc.circuit).expansion.expander.scopes) {
    for (const auto& entry : scope) {
      if (!entry || !entry->tolerancePrefix || entry->HasParameters()) continue;
      ToleranceDefine d;
      d.name = entry->name;
      d.nominal = EvaluateNumberTextOrZero(entry->sourceValue.c_str());
      // The clause between the braces ("LOT=10%", "DEV/2/GAUSS=5"), read against the
      // nominal value when the compile left it unread.
      ToleranceSpec t = entry->tolerance;
      const std::string& clause = *entry->tolerancePrefix;
      const std::size_t equals = clause.find('=');
      if (t.lot == 0.0 && t.dev < 0.0 && equals != std::string::npos) {
        bool lot = false, dev = false;
        int distribution = 0;
        std::string group;
        std::string keyword = clause.substr(0, equals), amount = clause.substr(equals + 1);
        TrimSpace(keyword);
        TrimSpace(amount);
        ParseToleranceKeyword(keyword, &lot, &dev, &distribution, &group);
        if ((lot || dev) && SetTolerance(t, d.nominal, amount, lot, group, distribution) != kMsgOk) continue;
      }
      d.dev = t.lot == 0.0;
      d.amount = d.dev ? t.dev : t.lot;
      d.distribution = d.dev ? t.devDistribution : t.lotDistribution;
      d.group = d.dev ? t.devGroup : t.lotGroup;
      if (d.amount > 0.0 || (!d.dev && d.amount != 0.0)) defines_.push_back(d);
    }
  }
}

void SteppedRunControl::DrawDefines() {
  std::uint32_t before = 0;
  if (seed_ > 0) before = SetRandomSeed(static_cast<std::uint32_t>(seed_));
  DrawGroupNumbers(draws_);
  for (const ToleranceDefine& d : defines_) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g",
                  DrawToleranceValue(draws_, d.nominal, d.amount, d.distribution, d.group, d.dev));
    drawnDefines_.emplace_back(d.name, text);
  }
  if (seed_ > 0) drawState_ = SetRandomSeed(before);
}

std::optional<std::string> SteppedRunControl::DrawnDefineValue(std::string_view name) const {
  if (!active_) return std::nullopt;
  for (const auto& [define, value] : drawnDefines_)
    if (EqualNoCase(define, name)) return value;
  return std::nullopt;
}

MessageId SteppedRunControl::RandomizeTolerances(CG2DDoc& doc) {
  // The draws go on from where the case's define draws left the generator.
  std::uint32_t before = 0;
  if (seed_ > 0) before = SetRandomSeed(drawState_);
  // Sources: each toleranced parameter around its nominal value.
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource)) {
    for (int k = 0; k < kSourceParameterCount; ++k) {
      const SourceTolerance& tol = s->tolerances[k];
      if (!tol.lotGiven && !tol.devGiven) continue;
      double value = s->nominalParameters[k];
      if (tol.lotGiven) value = DrawToleranceValue(draws_, value, tol.lot, tol.lotDistribution, tol.lotGroup, false);
      if (tol.devGiven) value = DrawToleranceValue(draws_, value, tol.dev, tol.devDistribution, tol.devGroup, true);
      s->parameters[k] = value;
    }
  }
  // Models: LOT moves a model and all its devices together, DEV each device on its own
  // around the model's LOT value (a device's private copy follows its parent).
  if (doc.models) {
    for (auto& list : doc.models->instanceLists) {
      for (int pass = 1; pass <= 2; ++pass) {
        for (auto& instance : list) {
          if (!instance || !instance->hasTolerances || !instance->tolerances) continue;
          ModelInstance& m = *instance;
          const ModelInstance* parent = m.sourceInstance;
          const int named = std::min<int>(static_cast<int>(m.tolerances->size()), static_cast<int>(m.nominal->values.size()));
          for (int k = 0; k < named; ++k) {
            const ToleranceSpec& spec = (*m.tolerances)[static_cast<std::size_t>(k)];
            const bool dev = spec.dev >= 0.0;
            if (pass == 1 && parent) {
              if (dev)
                SetDrawnValue(m, k, DrawToleranceValue(draws_, WorkingValue(*parent, k), spec.dev, spec.devDistribution,
                                                       spec.devGroup, true));
              else if (spec.lot != 0.0)
                SetModelWorkingValue(m, k, WorkingValue(*parent, k));
            } else if (pass == 1 && spec.lot != 0.0) {
              SetDrawnValue(m, k, DrawToleranceValue(draws_, m.nominal->values[static_cast<std::size_t>(k)], spec.lot,
                                                     spec.lotDistribution, spec.lotGroup, false));
            } else if (pass == 2 && !parent && dev) {
              SetDrawnValue(m, k, DrawToleranceValue(draws_, WorkingValue(m, k), spec.dev, spec.devDistribution,
                                                     spec.devGroup, true));
            }
          }
        }
      }
    }
  }
  if (seed_ > 0) {
    const std::uint32_t reached = SetRandomSeed(before);
    seed_ = std::llabs(static_cast<std::int64_t>(static_cast<std::int32_t>(reached)));
    if (seed_ == 0) seed_ = 1;
  }
  return kMsgOk;
}

void SteppedRunControl::KeepDraws(CG2DDoc& doc) {
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource)) {
    std::array<double, kSourceParameterCount> values{};
    std::copy(s->parameters, s->parameters + kSourceParameterCount, values.begin());
    drawnSources_.push_back(values);
  }
  if (!doc.models) return;
  for (std::size_t t = 0; t < doc.models->instanceLists.size(); ++t) {
    const auto& list = doc.models->instanceLists[t];
    for (std::size_t p = 0; p < list.size(); ++p) {
      const ModelInstance* m = list[p].get();
      if (!m || !m->hasTolerances || !m->tolerances || !m->nominal) continue;
      const auto named = static_cast<std::ptrdiff_t>(std::min(m->nominal->values.size(), m->working.values.size()));
      drawnModels_.push_back({t, p, m, std::vector<double>(m->working.values.begin(), m->working.values.begin() + named)});
    }
  }
}

bool SteppedRunControl::DrawsNeedRegeneration() const {
  for (const DrawnModel& d : drawnModels_) {
    const ModelInstance& m = *d.instance;
    for (std::size_t k = 0; k < d.values.size() && k < m.tolerances->size(); ++k) {
      const ToleranceSpec& spec = (*m.tolerances)[k];
      if (spec.lot == 0.0 && spec.dev < 0.0) continue;
      if (ParameterChangeNeedsRegeneration(m.type, static_cast<int>(k), true, m.nominal->values[k], d.values[k]))
        return true;
    }
  }
  return false;
}

namespace {

void WriteDrawnValues(ModelInstance& instance, const std::vector<double>& values) {
  for (std::size_t k = 0; k < values.size() && k < instance.working.values.size(); ++k)
    SetModelWorkingValue(instance, static_cast<int>(k), values[k]);
}

}  // namespace

void SteppedRunControl::ApplyDrawnModel(ModelInstance& instance, std::size_t list, std::size_t position) const {
  // The draws were kept in list and position order.
  const auto at = std::lower_bound(drawnModels_.begin(), drawnModels_.end(), std::make_pair(list, position),
                                   [](const DrawnModel& d, const std::pair<std::size_t, std::size_t>& key) {
                                     return std::make_pair(d.list, d.position) < key;
                                   });
  if (at != drawnModels_.end() && at->list == list && at->position == position) WriteDrawnValues(instance, at->values);
}

void SteppedRunControl::ApplyDraws(CG2DDoc& doc) {
  // The case's draws go into the records as they are now (after the branch start's copy of
  // the nominal values, or a compile since the draw). The nominal case of ZERO (drawing
  // nothing) has its sources at their nominal values whatever the case before it drew.
  std::size_t i = 0;
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource)) {
    if (i < drawnSources_.size()) std::copy(drawnSources_[i].begin(), drawnSources_[i].end(), s->parameters);
    else std::copy(s->nominalParameters, s->nominalParameters + kSourceParameterCount, s->parameters);
    ++i;
  }
  if (!doc.models) return;
  for (DrawnModel& d : drawnModels_) {
    if (d.list >= doc.models->instanceLists.size() || d.position >= doc.models->instanceLists[d.list].size()) continue;
    ModelInstance* m = doc.models->instanceLists[d.list][d.position].get();
    if (!m) continue;
    d.instance = m;
    WriteDrawnValues(*m, d.values);
  }
}

void SteppedRunControl::ApplyDrawnModelWhileCompiling(ModelDocument& models, ModelInstance& instance) const {
  if (!active_ || !drawsCompiled_ || instance.type < 0 ||
      static_cast<std::size_t>(instance.type) >= models.instanceLists.size())
    return;
  // The instance being built is the last of its list.
  const auto& list = models.instanceLists[static_cast<std::size_t>(instance.type)];
  for (std::size_t p = list.size(); p-- > 0;) {
    if (list[p].get() != &instance) continue;
    ApplyDrawnModel(instance, static_cast<std::size_t>(instance.type), p);
    return;
  }
}

void SteppedRunControl::DescribeBranch(CG2DDoc& /*doc*/, BranchRecord& record) {
  record.temperature = PlotRun().g_runTemperature;
  record.monteCarloCase = caseNumber_;
  for (std::size_t i = 0; i < entries_.size() && i < record.steppingValues.size(); ++i)
    record.steppingValues[i] = entries_[i].bound ? entries_[i].currentValue : 0.0;
}

bool SteppedRunControl::ContinueAfter(CG2DDoc& doc, MessageId& result) {
  // A case a worker ran: this process passes over it, so that its draws, stepped values
  // and compiles are where the serial run has them (the run's end compiles back then).
  const int index = ended_++;
  if (index > prepared_) Prepare(doc, index, kFollowCase);
  if (result == kMsgOk) {
    failuresInRow_ = 0;
    ++casesKept_;
    if (monteCarlo_) {
      // A Report When condition that does not compile was reported: the run ends as a failure.
      if (MessageId r = reportWhen_.CheckBranch(doc)) {
        result = r;
        return false;
      }
    }
    return true;
  }
  // A Monte Carlo case that fails (reported by the driver) is left out, but not for ever:
  // a circuit that fails for every draw ends the run.
  if (!monteCarlo_ || result != kMsgAlreadyReported) return false;
  if (++failuresInRow_ > kMaxCaseRepeats) {
    ReportMessage("E", kMsgMonteCarloCaseRepeats, kMaxCaseRepeats + 1);
    return false;
  }
  ++casesLeftOut_;
  return true;
}

MessageId SteppedRunControl::EndCases(CG2DDoc& doc, MessageId result) {
  // A run that changed values leaves the circuit as the analysis found it: nominal values
  // at 27 degrees. A plain run leaves its models as they ran (the transfer function and
  // the sensitivity read them after the run).
  if (stepping_ || monteCarlo_) {
    if (stepping_) RestoreStepping(entries_, targets_);
    if (monteCarlo_)
      for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource))
        for (int k = 0; k < kSourceParameterCount; ++k) s->parameters[k] = s->nominalParameters[k];
    CG2DDoc::ApplyModelParameters(doc.models);
    double temperature = 27.0;
    if (!UpdateModelTemperatures(temperature)) UpdateDeviceTemperatures(temperature);
  }
  for (SteppingEntry& e : entries_) e.bound = 0;
  active_ = false;
  drawnDefines_.clear();
  reportWhen_.Clear();
  // A circuit compiled with stepped or swept values goes back to its own, at 27 degrees.
  steppedTemperature_ = 27.0;
  sweptDefine_.clear();
  if (regenerated_) Regenerate(doc, true, false);
  regenerated_ = false;
  stepping_ = monteCarlo_ = false;
  if (casesLeftOut_) ReportMessage("E", kMsgMonteCarloCasesLeftOut, casesLeftOut_);
  PlotRun().g_steppingActive = PlotRun().g_monteCarloActive = 0;
  // A Monte Carlo run whose every case was left out computed nothing: it failed.
  if (result == kMsgOk && casesLeftOut_ > 0 && casesKept_ == 0) return kMsgAlreadyReported;
  return result;
}

std::optional<double> SteppedRunControl::SteppedDefineValue(std::string_view name) const {
  if (!active_) return std::nullopt;
  if (!sweptDefine_.empty() && EqualNoCase(sweptDefine_, name)) return sweptDefineValue_;
  for (const SteppingEntry& e : entries_)
    if (e.bound && (e.flags & kStepSymbolic) && EqualNoCase(e.upperName, name)) return e.currentValue;
  return std::nullopt;
}

double* SteppedRunControl::SweepDefine(CG2DDoc& doc, std::string_view name) {
  if (!active_ || !doc.circuit || !FindDefineByScopedName(CompileDataOf(*doc.circuit).expansion, name)) return nullptr;
  sweptDefine_ = std::string(name);
  return &sweptDefineValue_;
}

MessageId SteppedRunControl::RegenerateForSweep(CG2DDoc& doc) {
  // TEMP reads the point's temperature (the sweep's own when it sweeps TEMP).
  const double branchTemperature = steppedTemperature_;
  steppedTemperature_ = PlotRun().g_runTemperature;
  sweeping_ = true;
  const MessageId r = Regenerate(doc, true, false);
  sweeping_ = false;
  steppedTemperature_ = branchTemperature;
  return r;
}

bool SteppedRunControl::IsStepped(const double* value) const {
  if (!active_ || !stepping_) return false;
  for (const SteppingEntry& e : entries_)
    if (e.bound && e.direct && e.target == value) return true;
  return false;
}

void SteppedRunControl::ApplySteppedModelValue(ModelInstance& instance, int row) const {
  if (!active_ || !stepping_ || row < 0 || static_cast<std::size_t>(row) >= entries_.size()) return;
  const SteppingEntry& e = entries_[static_cast<std::size_t>(row)];
  if (!e.bound || e.direct || e.parameterIndex < 0 || e.modelType != instance.type || !instance.scopedName ||
      !EqualNoCase(e.modelName, *instance.scopedName) ||
      static_cast<std::size_t>(e.parameterIndex) >= instance.working.values.size())
    return;
  SetModelWorkingValue(instance, e.parameterIndex, e.currentValue);
}

namespace {

CG2DDoc* CurrentAnalysisDocument() { return dynamic_cast<CG2DDoc*>(CurrentCircuit().g_currentAnalysisDoc); }

void MarkAnalysisNumbersDependOnRun() {
  if (CG2DDoc* analysis = CurrentAnalysisDocument()) analysis->analysisNumbersDependOnRun = true;
}

double* FindSweptDefine(const std::string& name) {
  CG2DDoc* analysis = CurrentAnalysisDocument();
  return analysis ? g_steppedRuns.SweepDefine(*analysis, name) : nullptr;
}

MessageId RegenerateForDcSweepPoint() {
  CG2DDoc* analysis = CurrentAnalysisDocument();
  return analysis ? g_steppedRuns.RegenerateForSweep(*analysis) : kMsgOk;
}

// A model built by a compile in the middle of a DC sweep takes the swept model parameters.
void ApplyDcSweepToNewModel(ModelDocument& models, ModelInstance&) {
  const DcSweepRecord* sweep = ActiveDcSweep();
  if (!sweep) return;
  for (const DcSweepVariable& variable : sweep->variables)
    if (variable.kind == kDcKindModelParameter) SetDcSweepModelParameter(models, variable);
}

}  // namespace

void InstallSteppedRuns() {
  SetRunCaseControl(&g_steppedRuns);
  SetPassOverCase([](CG2DDoc& doc, int index) { return g_steppedRuns.PassOverCase(doc, index); });
  RunModelHooks().markRunTimeDependent = [](ModelDocument&) {
    if (CG2DDoc* analysis = CurrentAnalysisDocument()) analysis->modelValuesDependOnRun = true;
  };
  SetAnalysisNumberFlagHook(&MarkAnalysisNumbersDependOnRun);
  DcSweepHookTable().findParameter = FindSweptDefine;
  DcSweepHookTable().regenerateCircuit = RegenerateForDcSweepPoint;
  RunModelHooks().applySweep = ApplyDcSweepToNewModel;
  Expansion().hooks.steppedParameterValue = [](std::string_view name) { return g_steppedRuns.SteppedDefineValue(name); };
  Expansion().hooks.runDefinitionValue = [](std::string_view name, int) { return g_steppedRuns.DrawnDefineValue(name); };
  ModelHookTable().isValueStepped = [](const double* value) { return g_steppedRuns.IsStepped(value); };
  RunModelHooks().applyStepping = [](ModelDocument&, ModelInstance& instance, int row) {
    g_steppedRuns.ApplySteppedModelValue(instance, row);
  };
  RunModelHooks().applyMonteCarlo = [](ModelDocument& models, ModelInstance& instance) {
    g_steppedRuns.ApplyDrawnModelWhileCompiling(models, instance);
  };
}

}  // namespace qv
