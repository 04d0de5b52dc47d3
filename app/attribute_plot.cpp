/*
 * Draws the characteristic curve of a part by building a small test circuit on a hidden schematic
 * and running it. ComputePlotData ends the previous run, gathers the part's attributes and model
 * text into a request, has a test circuit described and placed, compiles it, fills in the limits
 * and executes the run. EndPlotRun undoes this and may be called at any time outside a
 * computation, also with no analysis active. The choices array carries limits texts from one
 * computation to the next, and the busy flag keeps computations from nesting.
 */
#include "app/attribute_plot.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "analysis/limits_fields.h"
#include "app/run_entry.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "circuit/cir_doc.h"
#include "circuit/electrical_types.h"
#include "circuit/part_naming.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "editor/model_name_list.h"
#include "netlist/circuit_compile.h"
#include "netlist/expansion/expand_attribute.h"
#include "plot/g2d_doc.h"
#include "plot/plot_scales.h"
#include "sweep/user_waveform_file.h"

namespace qv {
namespace {

constexpr int kAttributePlotWindowKind = 10;
constexpr int kDiodeType = 5;
constexpr int kUserSourceType = 16;
constexpr int kStimulusType = 117;
constexpr int kAttrCommand = 13;

// The last time of the waveform the test circuit's user source plays (0 without points);
// none when its file cannot be read. Its FILE and EXPRESSION are read as the run reads
// them, with the names the circuit defines (.DEFINE) replaced, so the compile of the test
// circuit must have been made.
std::optional<double> UserWaveformEnd(CCirDoc& testCircuit) {
  CircuitCompileData* data = FindCompileData(testCircuit);
  // Without expansion tables the .DEFINE names in FILE and EXPRESSION could not be replaced.
  if (!data || !data->expansion.expander.HasTables()) return std::nullopt;
  for (CircuitElement& part : testCircuit.circuit.elements) {
    if (part.kind != kElementPart || part.ElectricalType() != kUserSourceType) continue;
    MessageId error = kMsgOk;
    const std::string file = ExpandPartAttributeText(data->expansion.expander, &part, kAttrFile, error);
    const std::string label = ExpandPartAttributeValue(data->expansion, &part, AttributeIdFromName("EXPRESSION"), error);
    UserWaveform waveform;
    if (error != kMsgOk || ReadUserWaveform(file, label, "T", UserWaveformColumn::SourceY, waveform) != kMsgOk)
      return std::nullopt;
    // The first user source found decides: with times 0, 1m and 5m the result is 5m.
    return waveform.x.empty() ? 0.0 : waveform.x.back();
  }
  return std::nullopt;
}

// Every ".define" and ".lib" line of the circuit's text pages, one a line.
std::string DefinitionLines(CCirDoc& circuit) {
  std::string lines;
  for (int page = 0; page < static_cast<int>(circuit.circuit.pages.size()); ++page) {
    const TextBuffer* text = circuit.PageText(page);
    if (!text) continue;
    for (int i = 0; i < text->LineCount(); ++i) {
      std::string line(text->Line(i));
      // Lines may still end in a carriage return, which would otherwise stick to a word standing
      // alone and be doubled by the line end added below.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const std::size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos) continue;
      // When nothing follows the word, the search yields npos and the oversized length is cut at
      // the line's end. The whole word is compared, so ".library" does not count as ".lib".
      const std::string word = line.substr(first, line.find_first_of(" \t", first) - first);
      if (EqualNoCase(word, ".define") || EqualNoCase(word, ".lib")) lines += line.substr(first) + "\r\n";
    }
  }
  return lines;
}

}  // namespace

AttributePlotDocument::AttributePlotDocument() : schematic_(std::make_unique<CCirDoc>()) {
  CG2DDoc& plot = Plot();
  plot.windowKind = kAttributePlotWindowKind;
  // Numeric output is switched off for the plot's kinds, as its runs only serve the drawing.
  for (NumericOutputSettings& output : plot.numericOutput) output.write = 0;
}

AttributePlotDocument::~AttributePlotDocument() {
  EndPlotRun();
  // The schematic owns its analysis document and closes it with itself.
}

CG2DDoc& AttributePlotDocument::Plot() { return AnalysisDocumentOf(*schematic_); }

void AttributePlotDocument::EmptySchematic() {
  CircuitModel& model = schematic_->circuit;
  model.elements.clear();
  model.gridTexts.clear();
  for (CircuitPage& page : model.pages)
    if (page.text) page.text->Clear();
  RecountPartNames(model);
  model.renumberNeeded = true;
}

// The order matters: settings are stored while the analysis still exists, the view is detached
// around its end, and the schematic is emptied last, once no analysis refers to its parts. With no
// active analysis only the emptying remains.
void AttributePlotDocument::EndPlotRun() {
  if (analysisActive_) {
    MakeCurrent(*schematic_);
    if (kind_ >= 0) Plot().StoreKindSettings(kind_);
    if (detachView) detachView(true);
    EndAnalysis(*schematic_, true);
    if (detachView) detachView(false);
    ClearCurrentCircuit();
    analysisActive_ = false;
  }
  EmptySchematic();
}

MessageId AttributePlotDocument::ComputePlotData(const AttributePlotInput& input) {
  // Tested before anything is touched, so a request arriving during a run, say from an event
  // handled meanwhile, leaves that run's state alone.
  if (busy_) return kMsgBusy;
  if (!input.circuit || !input.part) return kMsgNoCurve;
  busy_ = true;
  if (onBusy) onBusy(true);
  // The clamp only picks the memory slot: curve 6 would use slot 3, while the request below still
  // carries 6.
  const int choice = std::clamp(input.curve, 0, kAttributePlotCurveChoices - 1);
  CurveChoice& remembered = choices[static_cast<std::size_t>(choice)];
  // Remembered texts therefore count only while the limits dialog is open; otherwise each
  // computation starts from the test circuit's defaults.
  if (!limitsDialogOpen) remembered.useDefaults = true;
  // The fields the limits dialog shows stay when it is open; otherwise the defaults apply.
  EndPlotRun();

  const int type = input.part->ElectricalType();
  CurveRequest request;
  request.electricalType = type;
  request.curve = input.curve;
  request.partName = GetAttributeValue(input.part, kAttrPart);
  request.value = GetAttributeValue(input.part, kAttrValue);
  request.modelName = input.modelName;
  request.level = input.level;
  request.plotWidth = input.plotWidth;
  if (input.part->definition) {
    request.componentName = input.part->definition->name;
    request.outputCount = input.part->definition->data2;
  }
  // The type indexes the table, so it is checked first. Only attributes the part really has are
  // passed on.
  if (type >= 0 && type < kElectricalTypeCount)
    for (int id : ElectricalTypeTable[type].defaultAttributes)
      if (id != 0 && FindAttribute(input.part, id)) request.typeAttributes.emplace_back(id, GetAttributeValue(input.part, id));
  // The stimulus drawn is the one the dialog shows, not the define of the circuit.
  if (type == kStimulusType && !input.stimulusCommands.empty())
    for (auto& [id, text] : request.typeAttributes)
      if (id == kAttrCommand) text = input.stimulusCommands;
  // If the circuit has no 2D analysis document, the request simply keeps its initial time range
  // and step.
  if (auto* analysis = dynamic_cast<CG2DDoc*>(input.circuit->analysisDocument)) {
    request.circuitTimeRange = *analysis->limits.Field(kLimitsTransient, kTranTimeRange);
    request.circuitMaxTimeStep = *analysis->limits.Field(kLimitsTransient, kTranMaxTimeStep);
  }
  // A user source's time span is known once the run has read the test circuit (below).
  if (type == kUserSourceType) request.userWaveformEnd = 0.0;
  if (!input.modelText.empty())
    request.modelText = input.modelText;
  else if (type >= 0 && type < kElectricalTypeCount)
    request.modelText = ModelStatementOf(*input.circuit, ElectricalTypeTable[type].modelType, input.modelName);

  MessageId result = kMsgNoCurve;
  std::optional<TestCircuit> circuit = DescribeTestCircuit(request);
  // Every return after busy_ is set has to go through here, or later computations would be refused
  // as busy.
  auto finish = [&](MessageId r) {
    busy_ = false;
    if (onBusy) onBusy(false);
    return r;
  };
  if (!circuit) return finish(result);
  // The circuit's definitions go ahead of the test circuit's text, so that names used in the
  // part's attributes can be resolved there too.
  circuit->text = DefinitionLines(*input.circuit) + circuit->text + "\r\n";
  result = PlaceTestCircuit(*schematic_, *circuit);
  if (result != kMsgOk) return finish(result);

  CG2DDoc& plot = Plot();
  const int kind = circuit->kind;
  if (detachView) detachView(true);
  result = RunAnalysis(*schematic_, kind, false);
  if (detachView) detachView(false);
  if (result != kMsgOk) return finish(result == kMsgAlreadyReported ? result : kMsgAlreadyReported);
  analysisActive_ = true;
  kind_ = kind;
  if (type == kUserSourceType) {
    // The waveform can be read only after the compile, so the test circuit is described a second
    // time with the real end time. Only the new defaults are taken over; the circuit already
    // placed and compiled stays.
    request.userWaveformEnd = UserWaveformEnd(*schematic_);
    std::optional<TestCircuit> spanned = request.userWaveformEnd ? DescribeTestCircuit(request) : std::nullopt;
    if (!spanned) {
      // The analysis is already active here, so it must be ended, unlike in the failures above.
      EndPlotRun();
      return finish(kMsgNoCurve);
    }
    circuit->defaults = spanned->defaults;
  }

  // Texts remembered for another analysis kind would land in fields of a different meaning, so a
  // change of kind also brings the defaults back.
  const bool useDefaults = remembered.useDefaults || remembered.kind != kind;
  if (useDefaults) {
    for (int f = 0; f < LimitsFieldCount(kind); ++f) *plot.limits.Field(kind, f) = std::string();
  } else {
    // Both bounds are needed: a kind may have fewer fields than the ten texts kept, or more.
    for (int f = 0; f < LimitsFieldCount(kind) && f < kAttributePlotLimitsTexts; ++f)
      *plot.limits.Field(kind, f) = remembered.texts[static_cast<std::size_t>(f)];
  }
  ApplyTestCircuitLimits(plot, *circuit, useDefaults);
  // The forward diode curve sweeps positive voltages only.
  if (type == kDiodeType && input.curve == 0 && !useDefaults) {
    // The user is told, then every minus sign is dropped: "5,-1" becomes "5,1".
    std::string& range = *plot.limits.Field(kLimitsDc, kDcRange1);
    if (range.find('-') != std::string::npos) {
      ReportMessage("E", kMsgVariable1RangeNegative);
      range.erase(std::remove(range.begin(), range.end(), '-'), range.end());
    }
  }
  plot.titleTemplate = input.curveName + circuit->titleSuffix;
  plot.autoTitle = 0;
  result = plot.ExecuteRun(kind);
  firstComputation_ = false;
  // Panels, not the run's result, decide whether the limits are remembered, so a run that stopped
  // with an error after making its plot still keeps them.
  if (plot.PanelCount() > 0) {
    AutoScaleAfterRun(plot, false);
    remembered.useDefaults = false;
    remembered.kind = kind;
    for (int f = 0; f < LimitsFieldCount(kind) && f < kAttributePlotLimitsTexts; ++f)
      remembered.texts[static_cast<std::size_t>(f)] = *plot.limits.Field(kind, f);
  }
  return finish(result);
}

}  // namespace qv
