// The .PARAM/.FUNC lines and the control block of the SPICE text export: initial
// conditions, .OPTIONS, library references and the analyses chosen in the export dialog,
// with the circuit's own analysis settings turned into statements of the dialect.
#include "circuit/cct_doc.h"
#include "core/text_utils.h"
#include "analysis/limits_fields.h"
#include "netlist/circuit_compile.h"
#include "netlist/reader/netlist_source.h"
#include "netlist/statements/options_table.h"
#include "netlist/statements/statement_analysis_write.h"
#include "plot/g2d_doc.h"
#include "sweep/stepping_entry.h"
#include "translate/spice_export_settings.h"
#include "translate/spice_export_writer.h"

namespace qv {
namespace {

// Skips empty text, so a formatter can return an empty string when it has nothing to say and no
// blank line appears. The text goes through "%s", as a percent sign in it would otherwise be read
// as a format.
void WriteLine(const std::string& text) {
  if (!text.empty()) AppendOutputLine(1, "%s\n", text.c_str());
}

// The temperature text of an analysis ("27" when it has none).
std::string TemperatureText(const CG2DDoc* analysis, int kind) {
  if (!analysis) return "27";
  const std::string& t = analysis->limits.kinds[static_cast<std::size_t>(kind)].fields[kTemperatureField[kind]];
  return t.empty() ? std::string("27") : t;
}

MessageId WriteOptionsLine(SpiceExportJob& job) {
  const int bits = SpiceExport().runAnalyses;
  // The options line has room for one temperature, so the first chosen analysis in the order
  // transient, AC, DC supplies it. Bits 6 (AC and DC) take it from AC; with none of the three
  // chosen, the transient limits are used.
  const int kind = bits & 1 ? kLimitsTransient : bits & 2 ? kLimitsAc : bits & 4 ? kLimitsDc : kLimitsTransient;
  double& temp = OptionsGlobals().values.TEMP;
  const double saved = temp;
  // The global TEMP is replaced only while the statement is built and then restored, so the export
  // leaves the user's options unchanged. strtod reads just the leading number, so "27,50" counts
  // as 27.
  temp = std::strtod(TemperatureText(job.analysis, kind).c_str(), nullptr);
  std::string text = BuildOptionsStatement(job.dialect, false, true);
  temp = saved;
  AppendOutputLine(1, "%s", (text + "\n*\n").c_str());
  return kMsgOk;
}

void WriteLibraryLines(SpiceExportJob& job) {
  if (job.dialect != kDialectPSpice && job.dialect != kDialectSpice3) return;
  bool any = false;
  for (const std::string& path : job.data->compile.libraryFiles) {
    // The list may hold the schematic's own path, which is not a library for the SPICE file to
    // refer to.
    if (path.empty() || EqualNoCase(path, job.data->compile.filePath)) continue;
    AppendOutputLine(1, ".LIB \"%s\"\n", path.c_str());
    any = true;
  }
  if (any) AppendOutputLine(1, "*\n");
}

// Both flags belong to WriteControlStatements and pass from one analysis to the next. Through
// them, the file gets at most one .TEMP line and one .STEP line that is in force, both from the
// earliest analysis able to give them.
void WriteAnalysis(SpiceExportJob& job, int kind, bool& temperatureWritten, bool& stepWritten) {
  const CG2DDoc* analysis = job.analysis;
  if (!analysis) return;
  const AnalysisLimitsData& limits = analysis->limits;
  const AnalysisKindLimits& k = limits.kinds[static_cast<std::size_t>(kind)];
  if (!temperatureWritten && job.dialect != kDialectSpice3) {
    const std::string& t = k.fields[kTemperatureField[kind]];
    WriteLine(t.empty() ? std::string(".TEMP 27") : FormatTempStatement(k.temperatureMethod == kTemperatureList, t));
  }
  temperatureWritten = true;
  AnalysisWriteContext context;
  context.dialect = job.dialect;
  context.lineWidth = OptionsGlobals().values.WIDTH;
  context.circuit = &job.data->expansion;
  if (kind == kLimitsTransient) WriteLine(FormatTranStatement(k));
  if (kind == kLimitsAc) {
    WriteLine(FormatAcStatement(limits));
    if (RowsNameNoise(limits, kind, context)) WriteLine(FormatNoiseStatement(limits, job.dialect));
  }
  if (kind == kLimitsDc) WriteLine(FormatDcStatement(limits, job.dialect));
  int lineCounter = 0;
  // Group "0" is formatted once, with the flag true; groups "1" to "9" are formatted a second time
  // with it false. Groups that give no text write no line.
  for (char group = '0'; group <= '9'; ++group) {
    WriteLine(FormatPrintPlotStatement(limits, kind, context, true, lineCounter, group));
    if (group != '0') WriteLine(FormatPrintPlotStatement(limits, kind, context, false, lineCounter, group));
  }
  if (job.dialect != kDialectPSpice) return;
  for (int e = 0; e < kSteppingUserEntries; ++e) {
    const std::string step = FormatStepStatement(analysis->stepping.entries[static_cast<std::size_t>(kind)][static_cast<std::size_t>(e)]);
    if (step.empty()) continue;
    // A further .STEP is kept as a comment behind ";", so the reader still sees it while only the
    // first one takes effect.
    WriteLine(stepWritten ? ";" + step : step);
    stepWritten = true;
  }
  std::string watch = FormatWatchStatement(limits, kind);
  if (watch.size() > 500) watch.resize(500);
  WriteLine(watch);
}

}  // namespace

// Writes the definitions of one scope into the group of the same number. WriteSpiceText calls it
// for scopes 0 and 1, WriteMacroBody for each macro body.
void WriteParamStatements(SpiceExportJob& job, int scope) {
  const ExpansionCircuit& expansion = job.data->expansion;
  for (const auto& entry : expansion.expander.Entries(scope)) {
    if (!entry || !entry->value) continue;
    // Entries of kDefineKind are left out at the circuit's own level but written inside macro
    // bodies. Entries of kMacroParamKind are left out everywhere.
    if ((entry->kind == kDefineKind && scope <= 1) || entry->kind == kMacroParamKind) continue;
    const std::string& value = *entry->value;
    if (entry->kind == kFuncKind) {
      const std::string head = entry->signature.empty() ? entry->name : entry->signature;
      // A body that already starts with a brace is not wrapped a second time. Signature SQ(x) with
      // the value x*x gives ".FUNC SQ(x) {x*x}".
      if (!value.empty() && value[0] == '{')
        AppendOutputLine(scope, ".FUNC %s %s\n", head.c_str(), value.c_str());
      else
        AppendOutputLine(scope, ".FUNC %s {%s}\n", head.c_str(), value.c_str());
    } else if (ValueNeedsBraces(value)) {
      AppendOutputLine(scope, ".PARAM %s={%s}\n", entry->name.c_str(), value.c_str());
    } else {
      AppendOutputLine(scope, ".PARAM %s=%s\n", entry->name.c_str(), value.c_str());
    }
  }
}

MessageId WriteControlStatements(SpiceExportJob& job, bool options, bool subcircuit) {
  for (const GridTextRecord& text : job.document->circuit.gridTexts)
    if (StartsWithNoCase(text.text, ".IC") || StartsWithNoCase(text.text, ".NODESET")) WriteLine(text.text);
  // Initial conditions are written before this return, so a subcircuit export has them too.
  // Options, libraries and analyses belong to a complete circuit and are left out of it.
  if (subcircuit) return kMsgOk;
  if (options)
    if (MessageId r = WriteOptionsLine(job)) return r;
  WriteLibraryLines(job);
  const int bits = SpiceExport().runAnalyses;
  bool temperatureWritten = false, stepWritten = false;
  if (bits & 1) WriteAnalysis(job, kLimitsTransient, temperatureWritten, stepWritten);
  if (bits & 2) WriteAnalysis(job, kLimitsAc, temperatureWritten, stepWritten);
  if (bits & 4) WriteAnalysis(job, kLimitsDc, temperatureWritten, stepWritten);
  const TransferFunctionBlock& tf = job.document->transferFunction;
  std::vector<std::string> tfOutputs;
  tf.outputs.FillCombo(tfOutputs);
  // Both an output and an input source are needed for .TF, and only the first output of the list
  // is used.
  if ((bits & 8) && !tfOutputs.empty() && !tfOutputs.front().empty() && !tf.inputSource.empty())
    AppendOutputLine(1, ".TF %s %s\n", tfOutputs.front().c_str(), tf.inputSource.c_str());
  if (bits & 0x10) {
    // Joins the outputs with single blanks and skips empty ones: V(1), an empty entry and V(2)
    // give ".SENS V(1) V(2)". If all are empty, no statement is written.
    std::string outputs;
    for (const std::string& o : job.document->sensitivity.outputs)
      if (!o.empty()) outputs += (outputs.empty() ? "" : " ") + o;
    if (!outputs.empty()) AppendOutputLine(1, ".SENS %s\n", outputs.c_str());
  }
  return kMsgOk;
}

}  // namespace qv
