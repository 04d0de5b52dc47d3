/*
 * Connects a group of device kinds to the solver by filling its registration tables with their
 * record sizes, destroy functions, branch numbering and set-up, load, AC and noise routines. The
 * lossy lines and IGBTs are added through their own install functions. It also puts a step limit
 * of its own in the transient hooks, which calls the limit it replaced and then tightens the
 * result.
 */
#include "models/behavioural_sources_install.h"

#include <algorithm>
#include <limits>

#include "models/controlled_pins.h"
#include "models/function_sources.h"
#include "models/igbts.h"
#include "models/laplace_sources.h"
#include "models/lossy_lines.h"
#include "solver/ac_stamping.h"
#include "solver/noise_sources.h"
#include "solver/stamping.h"
#include "solver/transient_run.h"

namespace qv {
namespace {

// The cast holds only when T is the record type registered for the same kind, so both
// registrations of a kind must name one type.
template <class T>
int NumberPins(DeviceInstance* d, int last) {
  return NumberControlledPinsBranches(reinterpret_cast<T*>(d)->pins, last);
}

// The step limit that was installed before ours; the convolution's step and the lossy
// lines' delays limit it further.
double (*g_earlierStepLimit)() = nullptr;

// Takes the smallest of the limits. A convolution step of zero or less means no limit: with 1e-6
// earlier, 0 from the convolution and 2e-7 from the lines, the result is 2e-7.
double StepLimitWithConvolution() {
  double limit = g_earlierStepLimit ? g_earlierStepLimit() : std::numeric_limits<double>::max();
  const double convolution = ConvolutionMaxStep();
  if (convolution > 0.0) limit = std::min(limit, convolution);
  return std::min(limit, LossyLineStepLimit());
}

}  // namespace

void InstallBehaviouralSourcesLinesAndIgbts() {
  RegisterDeviceKind(DeviceKind::FunctionSource, sizeof(FunctionSource), DestroyFunctionSource);
  RegisterDeviceKind(DeviceKind::TableSource, sizeof(TableSource), DestroyTableSource);
  RegisterDeviceKind(DeviceKind::LaplaceSource, sizeof(LaplaceSource), DestroyLaplaceSource);
  RegisterDeviceKind(DeviceKind::Table3Source, sizeof(Table3Source), DestroyTable3Source);
  RegisterBranchNumbering(DeviceKind::Table3Source, NumberPins<Table3Source>);
  RegisterSetUpRoutine(SetUpStep::Table3Sources, SetUpTable3Sources);
  RegisterLoadRoutine(LoadStep::Table3Sources, LoadTable3Sources);
  RegisterAcLoadRoutine(AcLoadStep::Table3Sources, LoadAcTable3Sources);
  RegisterBranchNumbering(DeviceKind::FunctionSource, NumberFunctionSourceBranch);
  RegisterBranchNumbering(DeviceKind::TableSource, NumberPins<TableSource>);
  RegisterBranchNumbering(DeviceKind::LaplaceSource, NumberPins<LaplaceSource>);
  RegisterSetUpRoutine(SetUpStep::FunctionSources, SetUpFunctionSources);
  RegisterSetUpRoutine(SetUpStep::TableSources, SetUpTableSources);
  RegisterSetUpRoutine(SetUpStep::LaplaceSources, SetUpLaplaceSources);
  RegisterLoadRoutine(LoadStep::FunctionSources, LoadFunctionSources);
  RegisterLoadRoutine(LoadStep::TableSources, LoadTableSources);
  RegisterLoadRoutine(LoadStep::LaplaceSources, LoadLaplaceSources);
  RegisterAcLoadRoutine(AcLoadStep::FunctionSources, LoadAcFunctionSources);
  RegisterNoiseRoutine(NoiseStep::FunctionSources, FunctionSourceNoise);
  RegisterAcLoadRoutine(AcLoadStep::TableSources, LoadAcTableSources);
  RegisterAcLoadRoutine(AcLoadStep::LaplaceSources, LoadAcLaplaceSources);
  InstallLossyLines();
  InstallIgbts();
  TransientDeviceHooks& hooks = TransientHooks();
  // A repeated install must not save this function as its own predecessor, since the limit would
  // then call itself without end.
  if (hooks.sourceTimeStepLimit != StepLimitWithConvolution) {
    g_earlierStepLimit = hooks.sourceTimeStepLimit;
    hooks.sourceTimeStepLimit = StepLimitWithConvolution;
  }
}

}  // namespace qv
