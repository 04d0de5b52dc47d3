#include "app/dynamic_mode.h"

#include "app/complex_value_display.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/limits_fields.h"
#include "analysis/limits_parse.h"
#include "app/dynamic_mode_text.h"
#include "app/run_entry.h"
#include "app/run_value_labels.h"
#include "netlist/reader/compile_settings.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/node_label_text.h"
#include "circuit/pin_geometry.h"
#include "core/analysis_kind.h"
#include "core/document_list.h"
#include "core/number_text.h"
#include "core/value_list.h"
#include "editor/element_geometry.h"
#include "editor/grid_text_value_boxes.h"
#include "editor/node_label_boxes.h"
#include "editor/page_renderer.h"
#include "editor/text_placement.h"
#include "editor/view_coordinates.h"
#include "editor/probe_target.h"
#include "editor/schematic_changes.h"
#include "plot/g2d_doc.h"
#include "plot/run_end_values.h"

namespace qv {
namespace {

DynamicModeState g_dynamic;
DynamicRerunPoster g_rerunPoster = nullptr;

constexpr int kModeAc = 4;
constexpr int kModeDc = 5;

std::string NodeExpressionName(CCirDoc& document, int node, int page) {
  const std::string name = ProbeNodeName(document, node, page);
  return name.empty() ? std::to_string(node) : name;
}

// Dynamic AC shows the values chosen in its limits (magnitude and phase in degrees unless
// chosen otherwise); a magnitude or real part carries the unit, a level in dB "dB".
std::string AcText(CCirDoc& document, const DynamicModeState::AcValue& value) {
  const AnalysisLimitsData& limits = AnalysisDocumentOf(document).limits;
  int first = limits.dynamicAcFirstValue, second = limits.dynamicAcSecondValue;
  MakeComplexDisplayConsistent(first, second);
  const auto number = [](double v) { return DynamicValueText(v, ""); };
  std::string text = FormatComplexValue(value.re, value.im, first, kDynamicSecondNone, number);
  if (first == kDynamicFirstMagnitude || first == kDynamicFirstReal) text += value.unit;
  else if (first == kDynamicFirstDb) text += "dB";
  const std::string tail = FormatComplexValue(value.re, value.im, kDynamicFirstNone, second, number);
  if (tail.empty()) return text;
  return (text.empty() ? "" : text + ",") + tail + (second == kDynamicSecondDegrees ? "\xC2\xB0" : "");
}

// The label's text; in Dynamic AC its complex value is kept (acValues, when given).
std::string ValueText(CCirDoc& document, const std::string& variable, int kind, const char* unit,
                      std::vector<DynamicModeState::AcValue>* acValues) {
  if (kind == kLimitsAc) {
    DynamicModeState::AcValue value;
    value.unit = unit;
    if (!EvaluateAtRunEnd("RE(" + variable + ")", kind, value.re)) return "";
    if (!EvaluateAtRunEnd("IM(" + variable + ")", kind, value.im)) return "";
    if (acValues) acValues->push_back(value);
    return AcText(document, value);
  }
  double value = 0.0;
  if (!EvaluateAtRunEnd(variable, kind, value)) return "";
  return DynamicValueText(value, unit);
}

// The painter draws a label's text from its point 3 pixels right and its first baseline 3
// pixels up; an 8-point line is about 13 pixels high and a character 6 to 7 wide (fine
// units at 100 %; the wider figure, so a label's box is not underestimated).
constexpr int kLabelDx = 3, kLabelDy = -13, kLabelLine = 13, kLabelCharacter = 7;

// The size of a label's box in fine units, by the estimate above.
struct LabelSize {
  int width = 0, height = 0;
};
LabelSize LabelSizeOf(const std::string& text) {
  int lines = 1, longest = 0, current = 0;
  for (char c : text) {
    if (c == '\n') ++lines, current = 0;
    else if (c != '\r') longest = std::max(longest, ++current);
  }
  return {longest * kLabelCharacter + 2, lines * kLabelLine};
}

// A part's current label goes beside the part, on a side where no symbol, attribute text,
// grid text or label placed before stands (it was drawn across the names). Returns the
// label's box.
GridRect PlaceCurrentLabel(ValueLabel& label, const CircuitElement& part, const std::vector<GridRect>& avoid) {
  const auto [width, height] = LabelSizeOf(label.text);
  const GridPoint place = PlaceBesidePart(part, width, height, avoid);
  label.fine = {place.x - label.world.x * kFinePerWorld - kLabelDx, place.y - label.world.y * kFinePerWorld - kLabelDy};
  return GridRect{place.x, place.y, place.x + width, place.y + height};
}

// The box a node's number label takes where the drawing puts it (on its side of the node's
// point), sized by the estimate above with its number and value.
GridRect NodeNumberLabelBox(const NodeLabelEntry& e, unsigned viewFlags, NodeLabelSide side) {
  unsigned flags = kLabelShowNumber;
  if ((viewFlags & kShowNodeVoltages) && !e.named) flags |= kLabelShowValue;
  const int width = static_cast<int>(FormatNodeLabel(e, flags, NodeValueSource{}).size()) * kLabelCharacter + 6;
  return NodeLabelFrame(e, side, width, kLabelLine);
}

// The grid points of a wire, its middle first, then outwards from it.
std::vector<GridPoint> PointsFromTheMiddle(const CircuitElement& wire) {
  const int steps = std::max(std::abs(wire.x2 - wire.x1), std::abs(wire.y2 - wire.y1));
  const GridPoint middle{(wire.x1 + wire.x2) / 2, (wire.y1 + wire.y2) / 2};
  std::vector<GridPoint> points{middle};
  if (steps == 0 || (wire.x1 != wire.x2 && wire.y1 != wire.y2)) return points;
  const int dx = wire.x2 > wire.x1 ? 1 : wire.x2 < wire.x1 ? -1 : 0;
  const int dy = wire.y2 > wire.y1 ? 1 : wire.y2 < wire.y1 ? -1 : 0;
  for (int k = 1; k <= steps; ++k)
    for (const int sign : {1, -1}) {
      const GridPoint p{middle.x + sign * k * dx, middle.y + sign * k * dy};
      const bool onWire = std::min(wire.x1, wire.x2) <= p.x && p.x <= std::max(wire.x1, wire.x2) &&
                          std::min(wire.y1, wire.y2) <= p.y && p.y <= std::max(wire.y1, wire.y2);
      if (onWire) points.push_back(p);
    }
  return points;
}

// The drawn wires of each node on each page, in the circuit's order.
using NodeWires = std::map<std::pair<int, int>, std::vector<const CircuitElement*>>;  // (page, node)
NodeWires WiresByNode(const CircuitModel& circuit) {
  NodeWires wires;
  for (const CircuitElement& e : circuit.elements)
    if (e.kind == kElementWire && e.origin == 1 && e.wireNode > 0) wires[{e.page, e.wireNode}].push_back(&e);
  return wires;
}

// A node's voltage label goes at the middle of the node's first wire on the page, its text
// above the wire (right of an upright one). Where a symbol, a text, the node's number label
// or a label placed before stands there, it moves along the node's wires, then below them,
// to the first free point. Returns the label's box.
GridRect PlaceNodeVoltageLabel(ValueLabel& label, const std::vector<const CircuitElement*>& wires,
                               const std::vector<GridRect>& avoid) {
  // Plain names, not a structured binding: the lambda below captures them, which older
  // compilers (clang before 16, the fuzz build's) refuse for bindings.
  const LabelSize size = LabelSizeOf(label.text);
  const int width = size.width, height = size.height;
  const auto boxAt = [&](GridPoint p, bool below) {
    const int left = p.x * kFinePerWorld + kLabelDx;
    const int top = below ? p.y * kFinePerWorld + 2 : p.y * kFinePerWorld + kLabelDy;
    return GridRect{left, top, left + width, top + height};
  };
  const GridRect first = boxAt(label.world, false);
  for (const bool below : {false, true})
    for (const CircuitElement* wire : wires) {
      for (const GridPoint p : PointsFromTheMiddle(*wire)) {
        const GridRect box = boxAt(p, below);
        if (OverlapsAny(box, avoid)) continue;
        label.fine = {box.left - p.x * kFinePerWorld - kLabelDx, box.top - p.y * kFinePerWorld - kLabelDy};
        label.world = p;
        return box;
      }
    }
  return first;
}

// One label per node and page, on the node's wires; one per two-pin part with its current,
// beside the part.
std::vector<ValueLabel> BuildLabels(CCirDoc& document, int kind) {
  std::vector<ValueLabel> labels;
  std::vector<DynamicModeState::AcValue>& acValues = g_dynamic.acValues[&document];
  acValues.clear();
  std::set<std::pair<int, int>> shown;
  // What each page's current labels keep clear of: the symbols and the texts, then the
  // labels placed so far.
  std::map<int, std::vector<GridRect>> taken;
  const auto takenOn = [&](int page) -> std::vector<GridRect>& {
    auto [it, added] = taken.try_emplace(page);
    if (added) {
      PageObstacles o = CollectPageObstacles(document.circuit, page, EstimatedTextMeasure());
      it->second = std::move(o.bodies);
      it->second.insert(it->second.end(), o.texts.begin(), o.texts.end());
      // The node marks the drawing adds: the node labels (number circles) and the value
      // boxes of node-name texts.
      // A number label's box is taken as wide as its number and value could be, on the side
      // of its point the drawing puts it.
      const CircuitModel& c = document.circuit;
      std::map<int, NodeLabelSide> sides;
      for (const NodeLabelBox& mark : PlaceNodeLabels(document, page, EstimatedTextMeasure(), NodeValueSource{}, kLabelLine))
        sides[mark.node] = mark.side;
      for (int n = 1; n <= c.nodeLabelCount && n < static_cast<int>(c.nodeLabels.size()); ++n) {
        const NodeLabelEntry& entry = c.nodeLabels[static_cast<std::size_t>(n)];
        if (entry.page != page || entry.kind == kNodeLabelUnused) continue;
        const auto side = sides.find(n);
        it->second.push_back(NodeNumberLabelBox(entry, c.viewFlags, side == sides.end() ? NodeLabelSide::kCentred : side->second));
      }
      for (const GridTextValueBox& value : PlaceGridTextValueBoxes(document, page, EstimatedTextMeasure(), NodeValueSource{}))
        it->second.push_back(value.box);
    }
    return it->second;
  };
  const NodeWires wiresOfNode = WiresByNode(document.circuit);
  for (const CircuitElement& e : document.circuit.elements) {
    if (e.origin != 1) continue;
    if (e.kind == kElementWire && e.wireNode > 0 && shown.insert({e.page, e.wireNode}).second) {
      ValueLabel label;
      label.page = e.page;
      label.world = {(e.x1 + e.x2) / 2, (e.y1 + e.y2) / 2};
      label.text = ValueText(document, "V(" + NodeExpressionName(document, e.wireNode, e.page) + ")", kind, "V", &acValues);
      if (label.text.empty()) continue;
      std::vector<GridRect>& avoid = takenOn(e.page);
      avoid.push_back(PlaceNodeVoltageLabel(label, wiresOfNode.at({e.page, e.wireNode}), avoid));
      labels.push_back(std::move(label));
    } else if (e.kind == kElementPart && e.PinCount() == 2) {
      const std::string& name = GetAttributeValue(&e, kAttrPart);
      if (name.empty()) continue;
      ValueLabel label;
      label.page = e.page;
      const GridPoint a = GetPinPosition(&e, 0), b = GetPinPosition(&e, 1);
      label.world = {(a.x + b.x) / 2, (a.y + b.y) / 2};
      label.text = ValueText(document, "I(" + name + ")", kind, "A", &acValues);
      label.current = true;
      if (label.text.empty()) continue;
      // Its own symbol is not in the way of the label: only the others are.
      std::vector<GridRect>& avoid = takenOn(e.page);
      std::vector<GridRect> others = avoid;
      const GridRect own = ComputeElementBounds(e);
      if (const auto it = std::find(others.begin(), others.end(), own); it != others.end()) others.erase(it);
      avoid.push_back(PlaceCurrentLabel(label, e, others));
      labels.push_back(std::move(label));
    }
  }
  return labels;
}

std::vector<double> FrequencyList(const CG2DDoc& analysis) {
  int count = 0;
  MessageId error = kMsgOk;
  const std::string text = analysis.limits.dynamicAcFrequencies.empty() ? "1E6" : analysis.limits.dynamicAcFrequencies;
  std::vector<double> values = ParseNumberList(text.c_str(), count, error);
  if (error != kMsgOk) values.clear();
  if (count >= 0 && static_cast<std::size_t>(count) < values.size()) values.resize(static_cast<std::size_t>(count));
  return values;
}

void SetGlobalsOfMode(int mode) {
  g_dynamic.mode = mode;
  // A mode starts with the user's own choice about floating nodes; its re-runs after an
  // edit add their resistors without asking.
  ProgramCompileSettings().dynamicRerun = false;
  RunEntry().dynamicMode = mode >= 0;
  LimitsGlobals().g_dynamicMode = mode == kModeAc ? kDynamicAc : mode == kModeDc ? kDynamicDc : kDynamicNone;
}

}  // namespace

DynamicModeState& DynamicMode() { return g_dynamic; }

std::string DynamicValueText(double value, const char* unit) {
  char text[40];
  FormatNumber(text, sizeof text, value, 4, 0, 0);
  std::string number = text;
  while (!number.empty() && number.back() == ' ') number.pop_back();
  return number + unit;
}

int ToggleDynamicMode(int command, const std::vector<CCirDoc*>& schematics) {
  const int mode = command == kDynamicAcCommand ? kModeAc : kModeDc;
  if (CurrentAnalysis().g_analysisKind != kNoAnalysis) return g_dynamic.mode;
  if (mode == g_dynamic.mode) {
    ExitDynamicMode();
    return g_dynamic.mode;
  }
  if (g_dynamic.mode >= 0) ExitDynamicMode();
  SetGlobalsOfMode(mode);
  // The drawing shows something: node voltages when no part value is switched on
  // (Dynamic AC has no condition).
  for (CCirDoc* document : schematics) {
    if (!document) continue;
    if (mode == kModeAc && ValueDisplayChecked(*document, kShowConditionCommand))
      ToggleValueDisplay(*document, kShowConditionCommand);
    if (!ValueDisplayChecked(*document, kShowCurrentCommand) && !ValueDisplayChecked(*document, kShowPowerCommand) &&
        !ValueDisplayChecked(*document, kShowConditionCommand))
      document->circuit.viewFlags |= kShowNodeVoltages;
  }
  for (CCirDoc* document : schematics)
    if (document && g_dynamic.mode >= 0) RerunDynamicAnalysis(*document);
  return g_dynamic.mode;
}

void ExitDynamicMode() {
  if (g_dynamic.mode < 0) return;
  g_dynamic.leaving = true;
  SetGlobalsOfMode(-1);
  g_dynamic.labels.clear();
  g_dynamic.acValues.clear();
  g_dynamic.frequency = 0.0;
  for (CDoc* d = g_documentList.head; d; d = d->docNext)
    if (auto* schematic = dynamic_cast<CCirDoc*>(d)) RemoveDynamicText(*schematic);
  g_dynamic.textPlaced.clear();
  g_dynamic.leaving = false;
}

MessageId RerunDynamicAnalysis(CCirDoc& document) {
  if (g_dynamic.mode < 0 || g_dynamic.rerunning || CurrentAnalysis().g_analysisKind != kNoAnalysis) return kMsgOk;
  g_dynamic.rerunning = true;
  const int kind = g_dynamic.mode == kModeAc ? kLimitsAc : kLimitsTransient;
  MessageId result = RunAnalysis(document, kind, false);
  if (result == kMsgOk) {
    CG2DDoc& analysis = AnalysisDocumentOf(document);
    if (kind == kLimitsAc) {
      // One frequency per run: the list's first (the Dynamic AC dialog writes one at a time).
      const std::vector<double> frequencies = FrequencyList(analysis);
      if (frequencies.empty()) {
        result = kMsgAlreadyReported;
      } else {
        const double f = frequencies.front();
        const std::string list = analysis.limits.dynamicAcFrequencies;
        char text[40];
        FormatNumber(text, sizeof text, f, 15, 'g', 0);
        analysis.limits.dynamicAcFrequencies = text;
        result = analysis.ExecuteRun(kind);
        analysis.limits.dynamicAcFrequencies = list;
        if (result == kMsgOk) g_dynamic.frequency = f;
      }
    } else {
      result = analysis.ExecuteRun(kind);
    }
    if (result == kMsgOk) {
      g_dynamic.labels[&document] = BuildLabels(document, kind);
      RebuildRunValueLabels(document, kind);
      double temperature = 0.0;
      if (EvaluateAtRunEnd("TEMP", kind, temperature)) g_dynamic.temperature = temperature;
      g_dynamic.branchLabel = analysis.MakeBranchLabel(0, -1, false);
    }
    EndAnalysis(document, true);
    if (result == kMsgOk) UpdateDynamicText(document);
  }
  g_dynamic.rerunning = false;
  // The error was reported by the run; a Dynamic DC that cannot run ends.
  if (result != kMsgOk && g_dynamic.mode == kModeDc) ExitDynamicMode();
  return result;
}

void OnSchematicChangedInDynamicMode(CCirDoc& document) {
  OnSchematicChanged(document);
  if (g_dynamic.mode < 0) return;
  ProgramCompileSettings().dynamicRerun = true;
  if (g_dynamic.rerunning) return;
  if (g_rerunPoster) g_rerunPoster(document);
  else RerunDynamicAnalysis(document);
}

void SetDynamicRerunPoster(DynamicRerunPoster poster) { g_rerunPoster = poster; }
DynamicRerunPoster GetDynamicRerunPoster() { return g_rerunPoster; }

void ReformatDynamicAcLabels(CCirDoc& document) {
  const auto labels = g_dynamic.labels.find(&document);
  const auto values = g_dynamic.acValues.find(&document);
  if (g_dynamic.mode != kModeAc || labels == g_dynamic.labels.end() || values == g_dynamic.acValues.end() ||
      labels->second.size() != values->second.size())
    return;
  for (std::size_t i = 0; i < labels->second.size(); ++i) labels->second[i].text = AcText(document, values->second[i]);
}

const std::vector<ValueLabel>* DynamicLabelsOf(const CCirDoc& document) {
  const auto it = g_dynamic.labels.find(&document);
  return it == g_dynamic.labels.end() ? nullptr : &it->second;
}

}  // namespace qv
