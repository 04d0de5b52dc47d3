// The 2D analysis document's numeric output: opening the file of a run, the header with
// the limits and the model warnings, the banner of each run branch and the operating
// point report after an operating point.
#include <sstream>

#include "analysis/limits_parse.h"
#include "analysis/numeric_output_banner.h"
#include "circuit/cct_doc.h"
#include "circuit/circuit_settings.h"
#include "expr/run_data.h"
#include "models/inductors.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/models/model_document.h"
#include "netlist/models/model_limits.h"
#include "devices/model_type_table.h"
#include "plot/g2d_doc.h"
#include "plot/numeric_output_devices.h"
#include "expr/device_read_flags.h"
#include "plot/run_state.h"
#include "devices/device_list.h"
#include "solver/solver_state.h"
#include "solver/transient_state.h"
#include "core/analysis_kind.h"
#include "core/message_hooks.h"

namespace qv {
namespace {

constexpr int kMinimumWidth = 10;
constexpr int kDefaultWidth = 80;

// A width below 10 columns, an unset 0 included, gives way to 80, while 10 itself is accepted: an
// option of 9 yields 80 and one of 132 stays 132.
int OutputWidth() {
  const int width = Models().optionWidth;
  return width >= kMinimumWidth ? width : kDefaultWidth;
}

// Splits at newlines and drops them. An empty text gives an empty list, and a final newline adds
// no empty last line, so "a\nb\n" gives two lines.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Falls back to the decimal number when there is no circuit, the node lies past the end of
// nodeNames or its name is empty. Just the upper bound is tested, so callers must pass a node of
// at least 0; GatherOperatingPoint starts at 1.
std::string NodeNameFor(int node) {
  const ExprCircuit* circuit = RunData().circuit;
  if (circuit && node < static_cast<int>(circuit->nodeNames.size()) && !circuit->nodeNames[static_cast<std::size_t>(node)].empty())
    return circuit->nodeNames[static_cast<std::size_t>(node)];
  return std::to_string(node);
}

}  // namespace

// Adopts the running kind only if it can index the per-kind arrays; otherwise the document keeps
// the kind it had.
void CG2DDoc::TakeCurrentAnalysisKind() {
  const int kind = CurrentAnalysis().g_analysisKind;
  if (kind >= 0 && kind < kLimitsKindCount) analysisKind = kind;
}

// The per-run state is reset even if the file could not be created. Clearing headerWritten and
// bannerWritten lets WriteNumericOutput print the header and the branch banners again for the new
// run.
MessageId CG2DDoc::OpenNumericOutput() {
  TakeCurrentAnalysisKind();
  const MessageId r = CreateNumericOutputFile(CircuitPath(), analysisKind);
  headerWritten = 0;
  bannerWritten.clear();
  for (auto& panel : panels) panel->columnWidth[kAxisX] = panel->columnWidth[kAxisY] = 0;
  return r;
}

void CG2DDoc::CloseNumericOutput() { CloseNumericOutputFile(); }

void CG2DDoc::DeleteEmptyNumericOutput() {
  TakeCurrentAnalysisKind();
  qv::DeleteEmptyNumericOutput(CircuitPath(), analysisKind);
}

// Rebuilds the list from the global warnings at each call. Kind, name and value are filled in for
// every warning; the model's name and the limit texts need a row inside this document's model
// table, so a warning with row -1 still comes out, with fewer fields.
std::vector<NumericOutputWarning> CG2DDoc::ModelWarningsForOutput() const {
  std::vector<NumericOutputWarning> out;
  for (const ModelWarning& w : Models().g_modelWarnings) {
    NumericOutputWarning warning;
    warning.kind = w.kind;
    warning.name = w.text;
    warning.value = w.value;
    if (models && w.row >= 0 && w.row < static_cast<int>(models->modelTable.size())) {
      const ModelEntry& entry = models->modelTable[static_cast<std::size_t>(w.row)];
      warning.modelName = entry.name;
      if (w.kind == kWarningLimitLow || w.kind == kWarningLimitHigh) {
        // With type 7 and subType 12 the limit text is looked up for 12; with subType -1 it is
        // looked up for 7.
        const int type = entry.subType >= 0 ? entry.subType : entry.type;  // a MOSFET's LEVEL row
        warning.valueText = FormatParameterValue(w.value);
        warning.limitText = FormatLimitValue(type, w.parameterIndex, w.kind == kWarningLimitHigh);
        if (!entry.sourceFile.empty() && entry.sourceFile != CircuitPath()) warning.sourceFile = entry.sourceFile;
      }
    }
    out.push_back(std::move(warning));
  }
  return out;
}

// A nonzero report adds the operating point tables and device reports. A nonzero force lets a call
// through that has no pending values, report or warnings, which WriteRunMessage uses to get the
// header and banner in front of its message.
void CG2DDoc::WriteNumericOutput(int report, int force) {
  if (windowKind == kWindowFilterResponse || windowKind == kWindowAttributePlot) return;
  if (LimitsGlobals().g_dynamicMode != kDynamicNone) return;
  TakeCurrentAnalysisKind();
  const int kind = analysisKind;
  if (kind < 0 || kind >= kLimitsKindCount) return;
  const NumericOutputSettings& settings = numericOutput[static_cast<std::size_t>(kind)];
  if (!settings.write || !NumericOutputOpen()) return;
  NumericOutputState& state = NumericOutput();
  const std::vector<NumericOutputWarning> warnings = ModelWarningsForOutput();
  if (!state.g_numericOutputValuesPending && !report && warnings.empty() && !force) return;
  KeyedFile& file = NumericOutputFile();
  const int branch = BranchCount();
  // Branch counts 0 and 1 both qualify, and headerWritten stops a repeat, so the limits and
  // warnings blocks inside appear at most once per opened file.
  if (branch <= 1 && !headerWritten) {
    const bool monteCarlo = (monteCarloOptions[static_cast<std::size_t>(kind)] & 0x1000) != 0;
    PrintBanner(file, {settings.headerLeft, settings.headerCenter, settings.headerRight}, CircuitFileName(), kind,
                false, true, OutputWidth());
    headerWritten = 1;
    if (file.error) {
      state.g_numericOutputValuesPending = false;
      return;
    }
    if (settings.writeLimits) {
      MonteCarloListing listing;
      listing.enabled = monteCarlo;
      // The option word holds two things: bit 0x1000 enables the listing and the low two bits
      // select the distribution, so 0x1002 means enabled with distribution 2.
      listing.distribution = monteCarloOptions[static_cast<std::size_t>(kind)] & 3;
      listing.runs = monteCarloRuns[static_cast<std::size_t>(kind)];
      listing.reportWhen = reportWhen[static_cast<std::size_t>(kind)];
      WriteLimitsBlock(file, limits, kind, listing, &stepping);
    }
    WriteWarningsBlock(file, warnings);
  }
  if (branch >= 1) {
    // Branches count from 1 and the flags grow on demand: branch 3 on an empty vector makes three
    // zeros and tests element 2. WriteBranchBanner sets the flag itself, so a banner its switches
    // suppress is asked for again at the next call.
    if (static_cast<int>(bannerWritten.size()) < branch) bannerWritten.resize(static_cast<std::size_t>(branch), 0);
    if (!bannerWritten[static_cast<std::size_t>(branch - 1)]) WriteBranchBanner(0);
  }
  if (report) {
    if (settings.writeOperatingPoint) {
      OperatingPointTables tables;
      GatherOperatingPoint(tables);
      WriteOperatingPointTables(file, tables, state.operatingPointFormat, settings.delimiter, OutputWidth());
    }
    // The reports are called even when the operating point switch is off, because the model
    // listings have a switch of their own; writeDevices passes the operating point switch on.
    DeviceReportContext context;
    context.circuit = Expansion().g_currentCircuitDoc;
    context.models = models;
    context.format = state.operatingPointFormat;
    context.delimiter = settings.delimiter;
    context.width = OutputWidth();
    context.writeModels = settings.writeModels;
    context.writeZeroModels = settings.writeZeroModels;
    context.writeUndefinedModels = settings.writeUndefinedModels;
    context.writeDevices = settings.writeOperatingPoint;
    WriteDeviceReports(file, context);
    // The devices computed their currents and powers for this report only.
    MaskDeviceFlags(~kReportDeviceFlag & 0xFF);
  }
}

// The settings are changed in place through a reference, so both saved switches must be put back
// on the way out; a new early return after the switch-on would leave them forced.
void CG2DDoc::WriteRunMessage(const std::string& prefix, const std::string& text) {
  TakeCurrentAnalysisKind();
  const int kind = analysisKind;
  if (kind < 0 || kind >= kLimitsKindCount) return;
  NumericOutputSettings& settings = numericOutput[static_cast<std::size_t>(kind)];
  // The message reaches the file whatever the switches say.
  const int write = settings.write, values = settings.writeValues;
  settings.write = settings.writeValues = 1;
  // A file this run could not create is not tried again: its failure is reported once.
  if (!NumericOutputOpen() && !NumericOutputWriteFailure()) OpenNumericOutput();
  // Runs before the message line so that a header or banner still due stands above it. It may
  // return without writing, and the message is still printed if the file is open.
  WriteNumericOutput(0, 1);
  if (NumericOutputOpen()) {
    NumericOutput().g_numericOutputMessagesWritten = true;
    NumericOutputFile().Printf("%s %s\n", prefix.c_str(), text.c_str());
  }
  settings.write = write;
  settings.writeValues = values;
}

namespace {
// A current document of another class, or none, fails the cast and turns the routing off.
bool RunMessagesRouted() {
  return Transient().g_routeMessagesToNumericOutput && dynamic_cast<CG2DDoc*>(CurrentCircuit().g_currentAnalysisDoc);
}
void WriteRoutedMessage(const MessageRecord& record) {
  if (auto* doc = dynamic_cast<CG2DDoc*>(CurrentCircuit().g_currentAnalysisDoc))
    doc->WriteRunMessage(record.caption, record.text);
}
}  // namespace

void InstallRunMessageRouting() {
  MessageDestinationHooks().numericOutput.isOpen = RunMessagesRouted;
  MessageDestinationHooks().numericOutput.write = WriteRoutedMessage;
}

void CG2DDoc::WriteBranchBanner(int force) {
  const NumericOutputSettings& settings = numericOutput[static_cast<std::size_t>(analysisKind)];
  if (!(settings.writeValues || settings.writeModels || settings.writeOperatingPoint || force) || !NumericOutputOpen())
    return;
  const int branch = BranchCount();
  if (branch >= 1) {
    // The size is checked here too, since this method can be called without WriteNumericOutput.
    // With a branch count of 0 the banner is printed but no flag is set.
    if (static_cast<int>(bannerWritten.size()) < branch) bannerWritten.resize(static_cast<std::size_t>(branch), 0);
    bannerWritten[static_cast<std::size_t>(branch - 1)] = 1;
  }
  const std::vector<std::string> lines = SplitLines(MakeBranchLabel(0, 1, true));
  WriteBranchBannerFrame(NumericOutputFile(), lines, MakeBranchLabel(0, 1, false), OutputWidth());
}

// Node voltages and inductor currents come from the same solution vector, indexed by node number
// or by inductor branch. Node 0 is left out, and both loops check the vector's size, so a short
// solution gives fewer nodes instead of a read past its end.
void CG2DDoc::GatherOperatingPoint(OperatingPointTables& tables) const {
  const SolverState& s = Solver();
  const int nodes = s.g_nodeCount;
  const int size = static_cast<int>(s.g_solution.size());
  for (int node = 1; node <= nodes && node < size; ++node) {
    tables.nodeNames.push_back(NodeNameFor(node));
    tables.nodeVoltages.push_back(s.g_solution[static_cast<std::size_t>(node)]);
  }
  for (const Inductor* inductor : Devices<Inductor>(DeviceKind::Inductor)) {
    const int branch = InductorBranch(inductor);
    tables.inductorNames.push_back(GetScopedPartName(Expansion().g_currentCircuitDoc, inductor->header.part));
    // An inductor whose branch is outside the solution still gets an entry, with 0.0, which keeps
    // names and currents parallel.
    tables.inductorCurrents.push_back(branch >= 0 && branch < size ? s.g_solution[static_cast<std::size_t>(branch)] : 0.0);
  }
}

}  // namespace qv
