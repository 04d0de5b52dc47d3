#pragma once
// What the analysis set-up windows (limits window, watch window, Breakpoints dialog,
// State Variables editor, data point reduction dialogs) need of the analysis being run.
// The analysis limits sit below the compiler, the solver and the plot document in the
// program's layers, so these windows reach them through this one interface; the main
// window's code implements it over the run entry and the analysis document (app/ui).
#include <string>
#include <vector>

#include "analysis/expression_menu.h"
#include "analysis/limits_data.h"
#include "core/message_id.h"
#include "core/number_format.h"

namespace qv {

class AnalysisWindowLinks {
 public:
  virtual ~AnalysisWindowLinks() = default;

  // ---- The analysis
  // The limits of the current analysis document; null when no analysis is current.
  virtual AnalysisLimitsData* Limits() = 0;
  // The current analysis kind (-1 none).
  virtual int Kind() = 0;
  virtual bool ProbeMode() = 0;
  virtual bool RunInProgress() = 0;
  // A stop of the run in progress was asked for (Esc, closing the main window).
  virtual bool RunStopRequested() = 0;
  virtual bool BatchMode() = 0;
  // The circuit was changed (its document-changed notification).
  virtual void MarkCircuitChanged() = 0;
  // A limits field of the kind changed (what depends on the fields is rebuilt).
  virtual void LimitsFieldChanged(int kind) = 0;
  // The State Variables choice changed: the end state of earlier runs is not used.
  virtual void StateChoiceChanged() = 0;
  // The operating point is out of date.
  virtual void OperatingPointChanged() = 0;
  // A limits row was removed: the plot panels that showed it lose it, later ones move up.
  virtual void LimitsRowRemoved(int row) = 0;
  // The distortion rows are rebuilt from the fields.
  virtual void RebuildDistortionRows() = 0;
  // The distortion plots' titles follow the Place Text option.
  virtual void PlaceDistortionTitles() = 0;

  // ---- The circuit, for the menus and combo boxes
  virtual bool HasLossyLines() = 0;
  virtual ExpressionMenuCircuit MenuCircuit() = 0;
  virtual std::vector<std::string> NoiseInputSources() = 0;   // "None", then the sources
  virtual std::vector<std::string> DcSweepNames() = 0;        // TEMP, sources, models, PARAM p
  // The sweepable parameters of the model type a DC name's first word names (empty when
  // it names none).
  virtual std::vector<std::string> ModelParameters(const std::string& name) = 0;
  virtual std::vector<std::string> DistortionSources() = 0;

  // ---- Watch values and breakpoints
  // The value text of a watch expression in the simulator's present state ("error" when
  // it cannot be had).
  virtual std::string WatchValue(const std::string& expression, const NumberFormat& format) = 0;
  // The analysis document's print-values flag (values refreshed during a run).
  virtual bool PrintValues() = 0;
  virtual void SetPrintValues(bool on) = 0;
  // Compiles the enabled breakpoints of the current kind (a failure is reported and the
  // breakpoint disabled).
  virtual MessageId CompileBreakpoints() = 0;

  // ---- The simulation state (State Variables editor)
  virtual int StateRowCount() = 0;
  virtual std::vector<std::string> StateNodeNames() = 0;
  virtual std::vector<std::string> StateInductorNames() = 0;
  virtual bool StateNodeVoltage(int node, double& value) = 0;
  virtual bool StateInductorCurrent(int inductor, double& value) = 0;
  virtual bool SetStateNodeVoltage(int node, double value, bool& changed) = 0;
  virtual bool SetStateInductorCurrent(int inductor, double value, bool& changed) = 0;
  virtual std::string StateTitle() = 0;
  virtual bool DcSweepAnalysis() = 0;
  virtual MessageId ClearState() = 0;
  virtual MessageId ReadStateFile(const std::string& path) = 0;
  virtual MessageId WriteStateFile(const std::string& path) = 0;
  virtual std::string StateFileName() = 0;  // the circuit's path with "TOP"
  // Writes the print file (.SVV) and opens it read-only; its path.
  virtual std::string PrintState() = 0;
  // The .IC statements of the state appended to the circuit's text page, as one undoable
  // edit; false without a text page.
  virtual bool AppendInitialConditions() = 0;

  // ---- Data point reduction
  virtual bool HasPanelsInUse() = 0;
  virtual bool AnyTransformedPanel() = 0;
  virtual int& DisplayEvery() = 0;  // of the current kind
  virtual int& SaveEvery() = 0;
  // Keeps every n-th point of the stored curves and redraws.
  virtual void ReduceDataPointsNow(int n) = 0;
};

// The installed links (app/ui installs them with its windows); null before.
AnalysisWindowLinks* AnalysisLinks();
void InstallAnalysisWindowLinks(AnalysisWindowLinks* links);

}  // namespace qv
