#include "plot/dc_sweep_models.h"

#include "circuit/cct_doc.h"
#include "expr/run_data.h"
#include "models/temperature_update.h"
#include "netlist/dc_sweep_targets.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"
#include "solver/dc_sweep.h"

namespace qv {

MessageId ApplyDcSweepModels(const DcSweepRecord& record) {
  const auto* analysis = dynamic_cast<const CG2DDoc*>(CurrentCircuit().g_currentAnalysisDoc);
  ModelDocument* models = analysis ? analysis->models : nullptr;
  // The nominal copy overwrites every working value, the swept ones too: they are written
  // again after it, and the temperature update then starts from the user's values.
  CG2DDoc::ApplyModelParameters(models);
  if (models) {
    for (const DcSweepVariable& variable : record.variables)
      if (variable.kind == kDcKindModelParameter)
        if (MessageId r = SetDcSweepModelParameter(*models, variable)) return r;
  }
  double temperature = PlotRun().g_runTemperature;
  RunData().vars.temperature = temperature;
  if (MessageId r = UpdateModelTemperatures(temperature)) return r;
  return UpdateDeviceTemperatures(temperature);
}

void InstallDcSweepModelUpdate() {
  DcSweepHooks& hooks = DcSweepHookTable();
  // The temperature the run branches and the temperature update read.
  hooks.runTemperature = [] { return &PlotRun().g_runTemperature; };
  hooks.applyModels = ApplyDcSweepModels;
}

}  // namespace qv
