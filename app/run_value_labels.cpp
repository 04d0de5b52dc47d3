/*
 * Keeps, per circuit document, what the latest run left to show on its schematic, and turns it
 * into labels to draw. RebuildRunValueLabels is the entry after a run: a RunEndReader supplies
 * currents and powers by evaluating expressions at the end of the run, and the results land in the
 * document's table, the node labels and the animated parts. DrawnRunValueLabels later merges that
 * table with the dynamic mode's labels according to the view switches, formatting stored values
 * without evaluating anything again. The switch functions share the same table, except that the
 * node voltage switch lives in the circuit's own view flags.
 */
#include "app/run_value_labels.h"

#include <map>
#include <unordered_set>

#include "analysis/limits_fields.h"
#include "app/complex_value_display.h"
#include "app/dynamic_mode.h"
#include "app/dynamic_mode_text.h"
#include "app/preferences.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "core/analysis_kind.h"
#include "core/state_registry.h"
#include "devices/device_list.h"
#include "devices/display_records.h"
#include "circuit/animation_states.h"
#include "editor/animated_readings.h"
#include "editor/motor_rotation.h"
#include "editor/condition_offsets_section.h"
#include "solver/solver_state.h"
#include "editor/page_renderer.h"
#include "editor/probe_target.h"
#include "app/run_entry.h"
#include "plot/g2d_doc.h"
#include "plot/run_end_values.h"
#include "plot/run_state.h"

namespace qv {
namespace {

// A function-local static is built at the first call, so the table exists whichever source file's
// static initialisers run first.
std::map<const CCTDoc*, RunValueLabels>& Tables() {
  static std::map<const CCTDoc*, RunValueLabels> tables;
  return tables;
}

void ResetTables() { Tables().clear(); }
// The constant exists for its initialiser, which registers the reset at program start.
const bool g_registered = RegisterStateReset(&ResetTables);

constexpr int kFine = 8;
constexpr int kDynamicAcMode = 4;

// Formats with the node voltage preference and cuts the padding blanks at both ends, so a label
// holds just the number. A result of blanks alone becomes an empty string.
std::string FormatLabelNumber(double value) {
  char text[64];
  Preferences().nodeVoltageFormat.FormatValue(text, sizeof text, value, 0, 0);
  std::string number = text;
  const std::size_t first = number.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return number.substr(first, number.find_last_not_of(' ') - first + 1);
}

// The values at the end of the run, read through the expression engine's device values;
// after an AC run as real and imaginary parts.
class RunEndReader : public PartValueReader {
 public:
  explicit RunEndReader(int kind) : kind_(kind) {}
  bool HasDevice(const CircuitElement& part) const override { return part.device != nullptr; }
  // Builds the current expression from the part name and an optional terminal letter: part Q1 with
  // terminal 'C' gives IC(Q1), and a zero terminal gives I(Q1). A part without a name cannot be
  // addressed in an expression, so it reports no value.
  bool TerminalCurrent(const CircuitElement& part, char terminal, double& re, double& im) const override {
    const std::string& name = GetAttributeValue(&part, kAttrPart);
    if (name.empty()) return false;
    std::string expression = "I";
    if (terminal) expression += terminal;
    return Value(expression + "(" + name + ")", re, im);
  }
  // Outside AC the base class answers. In AC each of the three power functions is evaluated as a
  // real and an imaginary part, and one success is enough for the part to have powers.
  bool ComplexPowers(const CircuitElement& part, double powers[3][2], int& condition) const override {
    if (kind_ != kLimitsAc) return PartValueReader::ComplexPowers(part, powers, condition);
    const std::string& name = GetAttributeValue(&part, kAttrPart);
    if (name.empty() || !part.device) return false;
    const char* const functions[3] = {"PD", "PG", "PS"};
    bool any = false;
    for (int i = 0; i < 3; ++i) {
      powers[i][0] = powers[i][1] = 0.0;
      // The evaluation stands left of the ||, so it runs even when an earlier function has already
      // succeeded. With the operands swapped, the first success would skip the remaining powers.
      any = Value(std::string(functions[i]) + "(" + name + ")", powers[i][0], powers[i][1]) || any;
    }
    condition = 0;  // no operating region in AC
    return any;
  }
  // The real counterpart of ComplexPowers: a function that does not apply to the part leaves the
  // others usable, and the operating region comes straight from the device instance rather than
  // from an expression.
  bool Powers(const CircuitElement& part, double powers[3], int& condition) const override {
    const std::string& name = GetAttributeValue(&part, kAttrPart);
    if (name.empty() || !part.device) return false;
    const char* const functions[3] = {"PD", "PG", "PS"};
    bool any = false;
    for (int i = 0; i < 3; ++i) {
      powers[i] = 0.0;
      any = EvaluateAtRunEnd(std::string(functions[i]) + "(" + name + ")", kind_, powers[i]) || any;
    }
    condition = static_cast<const DeviceInstance*>(part.device)->region;
    return any;
  }

 private:
  // In AC the expression is wrapped twice, I(R1) becoming RE(I(R1)) and IM(I(R1)), and both must
  // succeed. Otherwise it is evaluated once and the imaginary part stays 0.
  bool Value(const std::string& expression, double& re, double& im) const {
    im = 0.0;
    if (kind_ != kLimitsAc) return EvaluateAtRunEnd(expression, kind_, re);
    return EvaluateAtRunEnd("RE(" + expression + ")", kind_, re) && EvaluateAtRunEnd("IM(" + expression + ")", kind_, im);
  }
  int kind_;
};

// The analysis limits' complex display choice of the circuit.
void ComplexDisplayOf(const CCirDoc& document, int& first, int& second) {
  // The const_cast is there because AnalysisDocumentOf takes a non-const document. The limits are
  // read through a const reference and copied, so making the pair consistent changes the caller's
  // two numbers and not the circuit's settings.
  const AnalysisLimitsData& limits = AnalysisDocumentOf(const_cast<CCirDoc&>(document)).limits;
  first = limits.dynamicAcFirstValue;
  second = limits.dynamicAcSecondValue;
  MakeComplexDisplayConsistent(first, second);
}

// Node numbers index nodeLabels directly. Counting starts at 1, which leaves out ground, and stops
// at the label count or the vector's end, whichever comes first.
void FillNodeValues(CCirDoc& document, int kind) {
  CircuitModel& circuit = document.circuit;
  for (int n = 1; n <= circuit.nodeLabelCount && n < static_cast<int>(circuit.nodeLabels.size()); ++n) {
    NodeLabelEntry& entry = circuit.nodeLabels[static_cast<std::size_t>(n)];
    if (entry.kind == kNodeLabelUnused || entry.kind == kNodeLabelDigital) continue;
    std::string name = ProbeNodeName(document, n, entry.page);
    // A node without a name is addressed by its number, so node 5 is read as V(5).
    if (name.empty()) name = std::to_string(n);
    double value = 0.0;
    // When the expression cannot be evaluated, the entry keeps the value it had.
    if (EvaluateAtRunEnd("V(" + name + ")", kind, value)) entry.value = value;
    entry.secondValue = 0.0;
  }
}

constexpr int kAnalogLedType = 141;
constexpr int kMeterType = 142;
constexpr int kDcMotorType = 145;
constexpr double kLedTurnOnMargin = 1.001;  // the device's turn-on voltage is the COLOR voltage x this

// What the animated parts show: a meter its volts or amps, an LED whether it is lit (its
// forward voltage has reached its COLOR voltage).
void SetAnimatedReadings(CCirDoc& document, int kind) {
  ForgetAnimatedReadings(document.circuit);
  const std::vector<double>& x = Solver().g_solution;
  // Node voltages come straight from the solution vector by node number. Ground and numbers beyond
  // the vector read as 0, so a part with a grounded pin needs no special case.
  const auto node = [&](int n) { return n > 0 && n < static_cast<int>(x.size()) ? x[static_cast<std::size_t>(n)] : 0.0; };
  for (const CircuitElement& e : document.circuit.elements) {
    if (e.kind != kElementPart || !e.device) continue;
    const int type = e.ElectricalType();
    AnimatedReading reading;
    if (type == kMeterType) {
      const std::string& name = GetAttributeValue(&e, kAttrPart);
      if (IsAmpsMode(&e)) {
        // A meter whose current cannot be evaluated gets no reading, rather than a false 0.
        if (!EvaluateAtRunEnd("I(" + name + ")", kind, reading.value)) continue;
      } else {
        const auto* meter = static_cast<const AnimatedMeter*>(e.device);
        reading.value = node(meter->plus) - node(meter->minus);
      }
    } else if (type == kDcMotorType) {
      // The shaft turns with the armature volts of the point shown; AC and DC sweeps
      // take no time.
      const auto* motor = static_cast<const DcMotor*>(e.device);
      if (auto* state = dynamic_cast<DcMotorAnimationState*>(e.Animation()))
        ShowMotorRunPoint(*state, PlotRun().g_runNumber, node(motor->armature[0]) - node(motor->armature[1]),
                          kind == kLimitsTransient ? Solver().g_time : 0.0);
      continue;
    } else if (type == kAnalogLedType) {
      const auto* led = static_cast<const AnalogLed*>(e.device);
      // Dividing by the margin undoes the factor in the device's turn-on voltage. With a COLOR
      // voltage of 2 V the device holds 2.002 V, and 2.002 / 1.001 brings the threshold back to 2
      // V.
      reading.lit = node(led->anode) - node(led->cathode) >= led->turnOnVoltage / kLedTurnOnMargin;
    } else {
      continue;
    }
    AnimatedReadings()[&e] = reading;
  }
}

}  // namespace

RunValueLabels& RunValueLabelsOf(const CCirDoc& document) { return Tables()[&document]; }

void ForgetRunValueLabels(const CCTDoc& document) { Tables().erase(&document); }

bool HasRunValueLabels(const CCTDoc* document) { return Tables().count(document) != 0; }

// Takes the table only after the document and analysis kind have passed, so a SPICE text circuit
// or a plain AC run makes no entry here and leaves an existing one as it was.
void RebuildRunValueLabels(CCTDoc& circuit, int analysisKind) {
  auto* document = dynamic_cast<CCirDoc*>(&circuit);
  // AC values show on the schematic only in Dynamic AC (one frequency per run).
  const bool dynamicAc = analysisKind == kLimitsAc && DynamicMode().mode == kDynamicAcMode;
  if (!document || (analysisKind != kLimitsTransient && analysisKind != kLimitsDc && !dynamicAc)) return;
  RunValueLabels& table = RunValueLabelsOf(*document);
  // Offsets read from the circuit file carry over into the first labels of a run.
  if (table.parts.empty()) LoadConditionOffsets(*document, table.parts);
  BuildValueLabels(*document, RunEndReader(analysisKind), table.parts);
  // The offsets go back to the document after the labels are built, so the two agree for the next
  // load.
  StoreConditionOffsets(*document, table.parts);
  table.complexValues = dynamicAc;
  table.partValuesAvailable = true;
  if (dynamicAc) return;  // the node values of Dynamic AC are its own labels
  FillNodeValues(*document, analysisKind);
  SetAnimatedReadings(*document, analysisKind);
  table.nodeValuesAvailable = true;
}

// The first three switches belong to the document's table, which is made here if the document has
// not run yet, so a switch can be set before the first run.
void ToggleValueDisplay(CCirDoc& document, int command) {
  RunValueLabels& table = RunValueLabelsOf(document);
  switch (command) {
    case kShowCurrentCommand: table.display.current = !table.display.current; break;
    case kShowPowerCommand: table.display.power = !table.display.power; break;
    case kShowConditionCommand: table.display.condition = !table.display.condition; break;
    case kShowNodeVoltagesCommand: document.circuit.viewFlags ^= kShowNodeVoltages; break;
    default: return;
  }
}

// Looks the table up without creating it, so asking about a document that never ran adds no entry.
// Such a document reports the default switches of PartValueDisplay.
bool ValueDisplayChecked(const CCirDoc& document, int command) {
  const auto it = Tables().find(&document);
  const PartValueDisplay display = it == Tables().end() ? PartValueDisplay{} : it->second.display;
  switch (command) {
    case kShowCurrentCommand: return display.current;
    case kShowPowerCommand: return display.power;
    case kShowConditionCommand: return display.condition;
    case kShowNodeVoltagesCommand: return document.circuit.viewFlags & kShowNodeVoltages;
    default: return false;
  }
}

// Current and power need part values from a finished run. Node voltages are also offered while an
// analysis is current, before values have been stored.
bool ValueDisplayEnabled(const CCirDoc& document, int command) {
  const auto it = Tables().find(&document);
  const bool parts = it != Tables().end() && it->second.partValuesAvailable;
  const bool nodes = it != Tables().end() && it->second.nodeValuesAvailable;
  switch (command) {
    case kShowCurrentCommand: case kShowPowerCommand: return parts;
    case kShowConditionCommand:
      // AC results carry no operating region (ComplexPowers returns condition 0), so the condition
      // switch is disabled there. Mode 4 is the same value as kDynamicAcMode.
      return parts && CurrentAnalysis().g_analysisKind != kLimitsAc && DynamicMode().mode != 4;
    case kShowNodeVoltagesCommand: return nodes || CurrentAnalysis().g_analysisKind != kNoAnalysis;
    default: return false;
  }
}

// With no part switch on, the dynamic mode's list is returned untouched, which may be null.
// Otherwise the result points into the document's table: the next call rebuilds it and
// ForgetRunValueLabels destroys it, so callers must not keep the pointer.
const std::vector<ValueLabel>* DrawnRunValueLabels(const CCirDoc& document) {
  const std::vector<ValueLabel>* dynamic = DynamicLabelsOf(document);
  const auto it = Tables().find(&document);
  if (it == Tables().end() || !it->second.display.Any()) return dynamic;
  RunValueLabels& table = it->second;
  table.drawn.clear();
  // drawnParts is filled in step with drawn. Each push to one needs a push to the other, or a
  // drawn label would lead back to the wrong part.
  table.drawnParts.clear();
  // With Current on, the part labels show the currents: the dynamic mode's own current
  // labels would repeat them.
  if (dynamic)
    for (const ValueLabel& label : *dynamic)
      if (!label.current || !table.display.current) {
        table.drawn.push_back(label);
        table.drawnParts.push_back(-1);
      }
  int first = kDynamicFirstMagnitude, second = kDynamicSecondDegrees;
  ComplexDisplayOf(document, first, second);
  const bool realDisplay = IsRealValueDisplay(table.complexValues, first, second);
  const auto complexFormat = [&](double re, double im) {
    return FormatComplexValue(re, im, first, second, FormatLabelNumber);
  };
  // Parts deleted since the run have no label.
  std::unordered_set<const CircuitElement*> parts;
  // The stored part pointers may outlive their elements. Comparing addresses with the present
  // elements decides this without dereferencing a pointer that may be dangling.
  for (const CircuitElement& e : document.circuit.elements) parts.insert(&e);
  for (std::size_t index = 0; index < table.parts.size(); ++index) {
    PartValueLabel& label = table.parts[index];
    if (!label.part || !parts.count(label.part)) continue;
    ValueLabel drawn;
    drawn.text = table.complexValues ? ComplexValueLabelText(label, table.display, complexFormat, realDisplay)
                                     : ValueLabelText(label, table.display, FormatLabelNumber);
    // A label with nothing to show under the present switches has an empty text and is left out.
    if (drawn.text.empty()) continue;
    drawn.page = label.part->page;
    // Anchor and offset are in fine steps, eight to a grid unit. A sum of 83 gives grid position
    // 10 and fine remainder 3. For negative sums both parts carry the sign, -11 giving -1 and -3,
    // so position times 8 plus remainder still restores the sum.
    const GridPoint at{label.anchor.x + label.offset.x, label.anchor.y + label.offset.y};
    drawn.world = {at.x / kFine, at.y / kFine};
    drawn.fine = {at.x % kFine, at.y % kFine};
    drawn.current = label.flags & kLabelCurrent;
    drawn.power = !drawn.current;
    // Written back into the stored label, not the drawn copy, which is why the loop takes a
    // non-const reference. Zero counts as positive.
    label.sign = label.value[0][0] >= 0.0 ? 1 : 0;
    table.drawn.push_back(std::move(drawn));
    table.drawnParts.push_back(static_cast<int>(index));
  }
  return &table.drawn;
}

}  // namespace qv
