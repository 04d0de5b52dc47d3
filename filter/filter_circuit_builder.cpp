#include "filter/filter_circuit_builder.h"

#include "editor/text_placement.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/circuit_file.h"
#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "circuit/part_naming.h"
#include "circuit/selection_ops.h"
#include "core/paths.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "editor/element_geometry.h"
#include "editor/view_coordinates.h"
#include "filter/design_entry.h"
#include "filter/filter_build_state.h"
#include "filter/filter_designer.h"
#include "filter/filter_documents.h"
#include "filter/filter_messages.h"
#include "filter/stage_writers.h"
#include "netlist/statements/text_node.h"

namespace qv {
namespace {

constexpr int kPartBattery = 1, kPartResistor = 2, kPartInductor = 3, kPartCapacitor = 4, kPartPulse = 13,
              kPartGround = 18, kPartOpamp = 19, kPartSpdtSwitch = 138;
constexpr std::uint16_t kGeneratedValue = 0x20;
constexpr std::uint16_t kShowValueFlag = 0x2000;
constexpr double kRemovedValue = 1e50, kShortedValue = 1e-50;

int g_newCircuitNumber = 0;

bool IsProgramLibrary(const std::string& path) {
  const std::string own = GetDefaultComponentLibraryName();
  std::error_code ec;
  return std::filesystem::equivalent(NativePath(path), NativePath(own), ec) || EqualNoCase(path, own);
}

// The component of the type that the stage templates were drawn with: the program's own
// (its library in the program folder), whose pins lie where the templates' wires end; the
// first of the type in any library only when the program's library has none. A component
// of the user's with other pin places would leave the stages unconnected.
const ComponentDefinition* BuilderComponent(int electricalType) {
  for (const ComponentLibraryFile& library : ComponentLibraries().g_componentLibraries) {
    if (!IsProgramLibrary(library.stamp.path)) continue;
    for (const ComponentDefinition& component : library.definitions)
      if (component.type == electricalType) return &component;
  }
  return FindComponentByType(electricalType);
}

// "circuit%i.cir" with the next number no open document uses.
std::string NewCircuitName() {
  while (true) {
    const std::string name = FormatToString("circuit%d.cir", ++g_newCircuitNumber);
    bool used = false;
    for (CDoc* doc = g_documentList.head; doc && !used; doc = doc->docNext)
      if (auto* circuit = dynamic_cast<CCTDoc*>(doc)) used = EqualNoCase(GetFileName(circuit->PathName()), name);
    if (!used) return name;
  }
}

// Empties a circuit the designer built before, so the build starts over in it.
void EmptyCircuit(CCirDoc& circuit) {
  circuit.circuit.elements.clear();
  circuit.circuit.gridTexts.clear();
  for (CircuitPage& page : circuit.circuit.pages)
    if (page.text) page.text->Clear();
  RecountPartNames(circuit.circuit);
  circuit.circuit.renumberNeeded = true;
}

// Gives the part the name when no other part of the circuit has it; else it keeps the
// next free name of its type it was given.
void NamePartIfFree(CCirDoc& circuit, CircuitElement& part, std::string_view name) {
  for (const CircuitElement& e : circuit.circuit.elements)
    if (&e != &part && e.kind == kElementPart && EqualNoCase(GetAttributeValue(&e, kAttrPart), name)) return;
  SetAttributeValue(circuit.circuit, part, kAttrPart, name);
}

// The test sources at the filter's input: a switch choosing between the step and the
// impulse source, its common pin on the input. Returns the row below them.
int AddSources(FilterBuild& build, CCirDoc& circuit, GridPoint input) {
  int lowest = input.y;
  // The switch stands left of the input label, joined to it by a wire, so that its name
  // and state keep apart from the label.
  constexpr int kSwitchDistance = 3;
  const GridPoint common{input.x - kSwitchDistance, input.y};
  CircuitElement* sw = build.spdtSwitch ? AddPartWithPinAt(build, circuit, build.spdtSwitch, 2, common, 0, true) : nullptr;
  if (sw) AddBuildWire(circuit, common, input);
  GridPoint stepThrow{input.x - 4, input.y + 1}, impulseThrow{input.x - 4, input.y - 1};
  if (sw) {
    SetAttributeValue(circuit.circuit, *sw, kAttrState, std::string_view("DOWN"));
    impulseThrow = PinPosition(*sw, 0);
    stepThrow = PinPosition(*sw, 1);
  }
  // Each source stands a few rows away from its throw, joined to it by a wire, so that
  // the names and models of the sources and the switch keep apart.
  constexpr int kSourceDistance = 4;
  struct Source {
    const char* model;
    GridPoint throwPin;
    int direction;    // +1 below the switch, -1 above it
    int orientation;  // plus pin towards the switch, minus pin away from it
    int groundOrientation;
  } sources[2] = {{"Step", stepThrow, 1, 7, 0}, {"Impulse", impulseThrow, -1, 3, 2}};
  for (const Source& s : sources) {
    const GridPoint plus{s.throwPin.x, s.throwPin.y + s.direction * kSourceDistance};
    CircuitElement* v = AddPartWithPinAt(build, circuit, build.pulse, 0, plus, s.orientation, true);
    if (!v) continue;
    AddBuildWire(circuit, s.throwPin, plus);
    if (AttributeRecord* a = SetAttributeValue(circuit.circuit, *v, kAttrModel, std::string_view(s.model)))
      a->displayFlags |= kShowValueFlag;
    if (AttributeRecord* a = FindAttribute(v, AttributeKeyRef(kAttrPart))) a->displayFlags |= kShowValueFlag;
    // Below the switch the texts start at the plus pin, beside the source's circle: they
    // move right of it (eight text units per grid step).
    if (s.direction > 0)
      for (AttributeRecord& a : v->attributes) a.offsetX += 12;
    AddBuildPart(build, circuit, build.ground, PinPosition(*v, 1).x, PinPosition(*v, 1).y, s.groundOrientation, false);
    lowest = std::max(lowest, PinPosition(*v, 1).y + 2);  // below the ground symbol
  }
  return lowest;
}

// The supplies of the opamps: +15 V on "VP", -15 V on "VM".
void AddSupplies(FilterBuild& build, int y) {
  CCirDoc& circuit = *build.target;
  struct Supply {
    GridPoint label;
    const char* name;
    int pinOnLabel;  // plus on VP, minus on VM
  } supplies[2] = {{{6, y + 5}, "VP", 0}, {{14, y + 5}, "VM", 1}};
  for (const Supply& s : supplies) {
    AddBuildText(build, circuit, s.name, s.label.x, s.label.y);
    CircuitElement* v = AddPartWithPinAt(build, circuit, build.battery, s.pinOnLabel, s.label, 1, true);
    if (!v) continue;
    SetAttributeValue(circuit.circuit, *v, kAttrValue, std::string_view("15"));
    const GridPoint foot = PinPosition(*v, 1 - s.pinOnLabel);
    AddBuildPart(build, circuit, build.ground, foot.x, foot.y, 0, false);
  }
}

// A text block below the others; texts of three characters or less are left out.
int AddTextBlock(FilterBuild& build, CCirDoc& circuit, std::string text, int x, int y) {
  if (text.size() <= 3) return 0;
  while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  int lines = 1;
  for (char c : text) lines += c == '\n';
  const int height = 2 * lines;
  AddBuildText(build, circuit, text, x, y + 4);
  return height + 2 + 4;
}

// Resistors and capacitors the design leaves out (above 1e50) go, remembering their pin
// points; those it shorts (below 1e-50) become wires.
void FinishPlacedParts(FilterBuild& build) {
  CCirDoc& target = *build.target;
  std::vector<CircuitElement*> removed;
  for (CircuitElement* part : build.placedParts) {
    const int type = part->ElectricalType();
    if (AttributeRecord* value = FindAttribute(part, AttributeKeyRef(kAttrValue))) value->displayFlags |= kGeneratedValue;
    const char* model = type == kPartResistor ? "RM1" : type == kPartCapacitor ? "CM1" : type == kPartInductor ? "IM1" : nullptr;
    if (model) SetAttributeValue(target.circuit, *part, kAttrModel, std::string_view(model));
    if (type != kPartResistor && type != kPartCapacitor) continue;
    const auto found = build.partValues.find(part);
    if (found == build.partValues.end()) continue;
    if (found->second > kRemovedValue) {
      for (int pin = 0; pin < part->PinCount(); ++pin) build.removedPoints.push_back(PinPosition(*part, pin));
      removed.push_back(part);
    } else if (found->second < kShortedValue) {
      AddBuildWire(target, PinPosition(*part, 0), PinPosition(*part, 1));
      removed.push_back(part);
    }
  }
  auto& elements = target.circuit.elements;
  for (CircuitElement* part : removed) {
    build.placedParts.erase(std::remove(build.placedParts.begin(), build.placedParts.end(), part), build.placedParts.end());
    build.partValues.erase(part);
    for (auto it = elements.begin(); it != elements.end(); ++it)
      if (&*it == part) {
        elements.erase(it);
        break;
      }
  }
}

// Connections at a grid point: labels there, wire ends and part pins.
int CountConnectionsAt(const CCirDoc& circuit, GridPoint p) {
  int count = 0;
  for (const GridTextRecord& t : circuit.circuit.gridTexts)
    if (t.x == p.x && t.y == p.y && (t.flags & kGridTextNodeName)) ++count;
  for (const CircuitElement& e : circuit.circuit.elements) {
    if (e.kind == kElementWire) {
      count += (e.x1 == p.x && e.y1 == p.y) + (e.x2 == p.x && e.y2 == p.y);
    } else if (e.kind == kElementPart) {
      for (int pin = 0; pin < e.PinCount(); ++pin)
        if (PinPosition(e, pin) == p) ++count;
    }
  }
  return count;
}

// The label name with its trailing number raised until no label of the circuit has it.
std::string UniqueLabelName(const CCirDoc& circuit, const std::string& name) {
  std::size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  const std::string base = name.substr(0, digits);
  long number = digits < name.size() ? std::atol(name.c_str() + digits) : 0;
  while (true) {
    const std::string candidate = base + std::to_string(++number);
    bool used = false;
    for (const GridTextRecord& t : circuit.circuit.gridTexts) used = used || EqualNoCase(t.text, candidate);
    if (!used) return candidate;
  }
}

// Added to a circuit that has them already, the build's own "VP", "VM", "IN" and "OUT"
// labels take a new name, the same one for every label of a name.
void RenameClashingLabels(FilterBuild& build) {
  if (build.designer.saveTo != 2) return;
  CCirDoc& target = *build.target;
  const auto placed = [&](const GridTextRecord& t) {
    return std::find(build.placedTexts.begin(), build.placedTexts.end(), &t) != build.placedTexts.end();
  };
  for (const char* name : {"VP", "VM", "IN", "OUT"}) {
    bool exists = false;
    for (const GridTextRecord& t : target.circuit.gridTexts) exists = exists || (!placed(t) && EqualNoCase(t.text, name));
    if (!exists) continue;
    std::string renamed;
    for (GridTextRecord* t : build.placedTexts) {
      if (!EqualNoCase(t->text, name)) continue;
      if (renamed.empty()) renamed = UniqueLabelName(target, t->text);
      t->text = renamed;
      UpdateGridTextNodeFlag(*t);
    }
  }
  target.circuit.renumberNeeded = true;
}

// Wires (and grounds) that only led to removed parts.
void RemoveDanglingWires(FilterBuild& build) {
  CCirDoc& target = *build.target;
  auto& elements = target.circuit.elements;
  bool again = true;
  std::vector<GridPoint> points = build.removedPoints;
  while (again) {
    again = false;
    for (auto it = elements.begin(); it != elements.end(); ++it) {
      const bool groundPart = it->kind == kElementPart && it->ElectricalType() == kPartGround;
      if (it->kind != kElementWire && !groundPart) continue;
      const GridPoint a{it->x1, it->y1};
      const GridPoint b = groundPart ? a : GridPoint{it->x2, it->y2};
      bool dangling = false;
      for (const GridPoint& p : points)
        if ((a == p || b == p) && (CountConnectionsAt(target, a) == 1 || CountConnectionsAt(target, b) == 1))
          dangling = true;
      if (!dangling) continue;
      // The far end of a removed wire may now dangle in turn.
      points.push_back(a == points.back() ? b : a);
      points.push_back(b);
      elements.erase(it);
      again = true;
      break;
    }
  }
}

// A node label whose text lies over a symbol (a supply's VP on its battery, In or Out on a
// termination) moves a few grid steps up, down, left or right, joined to its old point by
// a wire so that it names the same node, to the nearest point where its text meets no
// symbol and no other text and the wire crosses no symbol, wire or connection.
void MoveLabelsOffSymbols(FilterBuild& build) {
  CCirDoc& target = *build.target;
  CircuitModel& circuit = target.circuit;
  const TextMeasure measure = EstimatedTextMeasure();
  const auto pointBox = [](GridPoint q) {
    return GridRect{q.x * kFinePerWorld - 1, q.y * kFinePerWorld - 1, q.x * kFinePerWorld + 1, q.y * kFinePerWorld + 1};
  };
  for (GridTextRecord& label : circuit.gridTexts) {
    if (label.page != 0 || !(label.flags & kGridTextNodeName)) continue;
    PageObstacles o = CollectPageObstacles(circuit, 0, measure);
    const GridRect own = GridTextRect(label, measure);
    if (!OverlapsAny(own, o.bodies)) continue;
    if (auto self = std::find(o.texts.begin(), o.texts.end(), own); self != o.texts.end()) o.texts.erase(self);
    const GridPoint from{label.x, label.y};
    const auto freeWay = [&](GridPoint step, int steps) {
      for (int k = 1; k <= steps; ++k) {
        const GridPoint q{from.x + step.x * k, from.y + step.y * k};
        if (q.x < 0 || q.y < 0 || CountConnectionsAt(target, q) > 0) return false;
        if (OverlapsAny(pointBox(q), o.bodies) || OverlapsAny(pointBox(q), o.wires)) return false;
      }
      return true;
    };
    bool placed = false;
    for (int steps = 1; steps <= 4 && !placed; ++steps)
      for (const GridPoint step : {GridPoint{0, -1}, GridPoint{0, 1}, GridPoint{-1, 0}, GridPoint{1, 0}}) {
        GridTextRecord moved = label;
        moved.x = from.x + step.x * steps;
        moved.y = from.y + step.y * steps;
        const GridRect box = GridTextRect(moved, measure);
        if (OverlapsAny(box, o.bodies) || OverlapsAny(box, o.texts) || !freeWay(step, steps)) continue;
        label.x = moved.x;
        label.y = moved.y;
        AddBuildWire(target, from, GridPoint{moved.x, moved.y});
        placed = true;
        break;
      }
  }
}

}  // namespace

void ForgetFilterOwnedWindows() {
  for (CDoc* doc = g_documentList.head; doc; doc = doc->docNext)
    if (auto* circuit = dynamic_cast<CCTDoc*>(doc)) MarkFilterOwned(circuit, false);
}

MessageId AddFilterCircuit(CFilterDesigner& d, int stageCount, int order, bool createCircuit) {
  (void)createCircuit;
  FilterBuild build(d);
  build.ground = BuilderComponent(kPartGround);
  build.resistor = BuilderComponent(kPartResistor);
  build.capacitor = BuilderComponent(kPartCapacitor);
  build.inductor = BuilderComponent(kPartInductor);
  build.pulse = BuilderComponent(kPartPulse);
  build.opamp = BuilderComponent(kPartOpamp);
  build.battery = BuilderComponent(kPartBattery);
  build.spdtSwitch = BuilderComponent(kPartSpdtSwitch);
  const FilterRequirements& s = d.spec;
  const bool withZeros = ResponseHasZeros(s.response);
  const bool oddOrder = order % 2 == 1;
  const int savedSaveTo = d.saveTo, savedSaveAs = d.saveAs;
  auto restore = [&] {
    if (d.showUpdating || d.responseBuild) {
      d.saveTo = savedSaveTo;
      d.saveAs = savedSaveAs;
    }
  };
  if (d.responseBuild) {
    if (d.responseCircuit) EmptyCircuit(*d.responseCircuit);
    d.saveTo = 1;
    d.saveAs = 1;
  } else if (d.openedDocument && IsOpenDocument(d.openedDocument)) {
    if (auto* opened = dynamic_cast<CCirDoc*>(d.openedDocument)) EmptyCircuit(*opened);
    d.saveTo = 1;
  } else if (d.showUpdating) {
    d.saveTo = 1;
  }
  if (MessageId r = LoadStageLibrary(build.library)) {
    restore();
    return r;
  }
  if (d.saveAs == 2) {
    std::string name = d.macroName;
    if (MessageId r = CheckMacroFileName(build.macroPath, name)) {
      ReportMessage("AE", r);
      restore();
      return r;
    }
  }

  // The live circuit of a macro design is the macro's own circuit: no main circuit is made
  // for it (one per update, each with test sources and no filter, was left open).
  const bool liveMacro = d.showUpdating && !d.responseBuild && d.saveAs == 2;
  // The main circuit.
  bool createdMain = false;
  if (liveMacro) {
    const bool opened = d.openedDocument && IsOpenDocument(d.openedDocument) && dynamic_cast<CCirDoc*>(d.openedDocument);
    build.main = opened ? static_cast<CCirDoc*>(d.openedDocument) : NewFilterSchematic(build.macroPath);
    createdMain = !opened;
    if (!build.main) {
      restore();
      return kMsgOutOfMemory;
    }
  } else if (d.responseBuild && d.responseCircuit) {
    build.main = d.responseCircuit;
  } else if (d.saveTo == 2 && d.currentCircuit && IsOpenDocument(d.currentCircuit)) {
    build.main = d.currentCircuit;
    if (d.saveAs == 2 && EqualNoCase(NativePath(build.main->PathName()), NativePath(build.macroPath))) {
      ReportMessage("AE", kMsgMacroIsMainCircuit);
      restore();
      return kMsgAlreadyReported;
    }
  } else if (d.showUpdating && d.saveAs == 1 && d.openedDocument && IsOpenDocument(d.openedDocument) &&
             dynamic_cast<CCirDoc*>(d.openedDocument)) {
    build.main = static_cast<CCirDoc*>(d.openedDocument);
  } else {
    build.main = NewFilterSchematic(NewCircuitName());
    createdMain = true;
    if (!build.main) {
      restore();
      return kMsgOutOfMemory;
    }
  }
  if (d.saveTo == 2 && d.saveAs == 1 && !createdMain) {
    int lowest = 0;
    for (const CircuitElement& e : build.main->circuit.elements) lowest = std::max({lowest, e.y1, e.y2});
    for (const GridTextRecord& t : build.main->circuit.gridTexts) lowest = std::max(lowest, t.y);
    build.firstRow = lowest + 2;
  }

  // The macro circuit.
  if (d.saveAs == 2) {
    if (liveMacro)
      build.macro = build.main;
    else if (d.showUpdating && d.openedDocument && IsOpenDocument(d.openedDocument) && dynamic_cast<CCirDoc*>(d.openedDocument))
      build.macro = static_cast<CCirDoc*>(d.openedDocument);
    else
      build.macro = NewFilterSchematic(build.macroPath);
    if (!build.macro) {
      if (createdMain) CloseFilterDocument(build.main);
      restore();
      return kMsgOutOfMemory;
    }
  }
  build.target = d.saveAs == 2 ? build.macro : build.main;
  d.targetCircuit = build.target;
  d.mainCircuit = build.main;
  d.macroCircuit = build.macro;
  auto fail = [&](MessageId r) {
    if (createdMain) CloseFilterDocument(build.main);
    if (build.macro && build.macro != build.main && !(d.showUpdating && build.macro == d.openedDocument))
      CloseFilterDocument(build.macro);
    d.targetCircuit = d.mainCircuit = d.macroCircuit = nullptr;
    restore();
    return r;
  };

  // The stages in a chain, each one's input on the previous one's output.
  GridPoint firstIn{0, 0}, lastOut{0, 0};
  build.lowestRow = build.firstRow;
  build.leftEdge = 30000;
  for (int i = 1; i <= stageCount; ++i) {
    const int circuit = GetStageCircuit(d, i);
    const bool lastOdd = withZeros && oddOrder && i == stageCount;
    std::string name = d.GetStageCircuitCode(withZeros ? 1 : 0, circuit, s.filterType);
    if (lastOdd && s.filterType == kFilterBandpass) name = d.GetStageCircuitCode(0, 1, s.filterType);
    else if (lastOdd && s.filterType == kFilterNotch) name = "RME";
    const std::vector<StageRecord>* records = build.library.Find(name);
    if (!records) return fail(kMsgAlreadyReported);
    const StageGeometry g = MeasureStageTemplate(build, *records);
    const int dx = i == 1 ? 0 : lastOut.x - g.in.x;
    const int dy = i == 1 ? build.firstRow : lastOut.y - g.in.y;
    if (i == 1) firstIn = {g.in.x + dx, g.in.y + dy};
    lastOut = {g.out.x + dx, g.out.y + dy};
    build.leftEdge = std::min(build.leftEdge, g.box.left + dx);
    CopyStageLabels(build, *records, g.shiftX + dx, dy);
    const int bottom = AddStageLabel(build, false, i, g.box.left + dx, g.box.right + dx, g.box.bottom + dy, 0, 0);
    build.lowestRow = std::max({build.lowestRow, bottom, g.box.bottom + dy});
    if (MessageId r = PlaceStageParts(build, *records, g.shiftX + dx, dy, i)) return fail(r);
  }

  // Sources, supplies, terminations, labels.
  GridPoint input = firstIn;
  CCirDoc& target = *build.target;
  const bool sources = !liveMacro && (d.saveAs == 1 || d.saveTo == 1);
  if (!d.isActive) {
    const int span = build.resistor && build.resistor->PinCount() >= 2
                         ? std::abs(build.resistor->pins[1].x - build.resistor->pins[0].x)
                         : 4;
    input = {firstIn.x - span, firstIn.y};
    const double rs = d.resistorValues.RoundToPartValue(s.sourceLoadResistor * s.impedanceScale);
    if (CircuitElement* r = AddPartWithPinAt(build, target, build.resistor, 1, firstIn, 0, true)) {
      NamePartIfFree(target, *r, "RS");
      SetAttributeValue(target.circuit, *r, kAttrValue, std::string_view(FormatCompNumber(d, rs)));
      build.partValues[r] = rs;
    }
  }
  int mainTextRow = 20;  // where the describing texts start in a new main circuit
  if (sources) {
    if (d.saveAs == 2) {
      AddBuildText(build, *build.main, "In", 15, 14);
      AddBuildText(build, *build.main, "Out", 35, 14);
      mainTextRow = std::max(mainTextRow, AddSources(build, *build.main, GridPoint{15, 14}));
    } else {
      // The texts below the stages start below the sources too.
      build.lowestRow = std::max(build.lowestRow, AddSources(build, target, input));
    }
  }
  if (d.isActive) AddSupplies(build, build.firstRow);
  build.outLabel = AddBuildText(build, target, "Out", lastOut.x, lastOut.y);
  AddBuildText(build, target, "In", input.x, input.y);
  build.leftEdge = std::min(build.leftEdge, input.x);

  // Texts: the title, then the describing blocks below the stages.
  int y = build.lowestRow + 2;
  if (d.saveTitleText) {
    const std::string title = MakeDesignTitle(d);
    AddBuildText(build, *build.main, title, 20, y + 2);
    int lines = 1;
    for (char c : title) lines += c == '\n';
    y += 2 * lines + 4;
  }
  if (d.savePolynomialText) {
    const std::string blocks[4] = {d.responseNoteText, d.unitDefineText, d.lowPassProductText, d.bandProductText};
    // Definitions of the same names already in the current circuit give way to the new ones.
    if (d.saveTo == 2)
      for (const std::string* text : {&d.unitDefineText, &d.lowPassProductText, &d.bandProductText})
        CommentOutDefine(*build.main, *text);
    int blockY = y;
    for (const std::string& text : blocks) blockY += AddTextBlock(build, target, text, std::max(1, build.leftEdge), blockY);
    if (d.saveAs == 2 && d.saveTo == 1 && build.main != build.macro) {
      int mainY = mainTextRow;
      for (const std::string& text : blocks) mainY += AddTextBlock(build, *build.main, text, 5, mainY);
    }
  }
  WriteModelText(build);

  // Stages at the output: the gain adjusting stage, then the odd stage.
  const int type = s.filterType;
  bool gainStage = false;
  if (d.isActive && d.gainAdjustNeeded && s.gainAdjustStage != 0) {
    const int lastCircuit = GetStageCircuit(d, stageCount);
    const bool lastOddZero = withZeros && oddOrder;
    if ((type == kFilterNotch && (lastOddZero || lastCircuit == kCircuitSallenKey ||
                                  lastCircuit == kCircuitFleischerTow || lastCircuit == kCircuitTowThomas2)) ||
        type == kFilterBandpass || ((type == kFilterLowPass || type == kFilterHighPass) && withZeros))
      gainStage = PlaceStageAtOutput(build, false, "GADJ", stageCount + 1, 1, stageCount);
  }
  if (oddOrder) {
    std::string name;
    if (d.isActive && type == kFilterLowPass) name = FormatToString("LODD%d", std::clamp(s.oddLowPassStage, 0, 2) + 1);
    else if (d.isActive && type == kFilterHighPass) name = FormatToString("HODD%d", std::clamp(s.oddHighPassStage, 0, 2) + 1);
    else if (!d.isActive && type != kFilterDelay) name = std::string(d.GetStageCircuitCode(0, s.passiveCircuit, type)) + "_E";
    // The writers keep the first-order stage's values one column further when a gain
    // adjusting stage comes first; the stage is numbered after the stages before it.
    const bool afterGainColumn = d.isActive && withZeros && (type == kFilterLowPass || d.gainAdjustNeeded);
    const int number = stageCount + 1 + (afterGainColumn ? 1 : 0);
    if (!name.empty() && !PlaceStageAtOutput(build, gainStage, name, number, 2, 0)) return fail(kMsgAlreadyReported);
  }

  // The passive load at the output, running right from it to ground (the stage's own
  // wiring stands below its output).
  if (!d.isActive && build.outLabel) {
    const double rl = d.resistorValues.RoundToPartValue(s.sourceLoadResistor * s.impedanceScale);
    if (CircuitElement* r =
            AddPartWithPinAt(build, target, build.resistor, 0, GridPoint{build.outLabel->x, build.outLabel->y}, 0, true)) {
      NamePartIfFree(target, *r, "RL");
      SetAttributeValue(target.circuit, *r, kAttrValue, std::string_view(FormatCompNumber(d, rl)));
      build.partValues[r] = rl;
      const GridPoint foot = PinPosition(*r, 1);
      AddBuildPart(build, target, build.ground, foot.x, foot.y, 0, false);
    }
  }

  FinishPlacedParts(build);
  if (d.plotGain && (type == kFilterDelay || s.specMode[type] == 1)) {
    if (type != kFilterDelay) {
      if (CG2DDoc* analysis = FilterAnalysisDocument(target)) DrawRequirementsMask(d, *analysis);
      if (build.macro && build.macro != build.main && d.saveTo == 1)
        if (CG2DDoc* analysis = FilterAnalysisDocument(*build.main)) DrawRequirementsMask(d, *analysis);
    }
  }
  RenameClashingLabels(build);
  RemoveDanglingWires(build);
  MoveLabelsOffSymbols(build);
  // The stage templates' text places are made for their own parts: in the chain the names
  // and values of neighbours, labels and supplies meet, so the generated texts move clear.
  SpreadAttributeTexts(target.circuit, 0, build.placedParts, EstimatedTextMeasure());

  if (d.saveAs == 2 && !d.showUpdating && !d.responseBuild)
    if (MessageId r = PlaceMacroPart(build)) return fail(r);
  if (!d.showUpdating || d.responseBuild) {
    if (d.saveTo == 1) {
      SetUpResponseAnalysis(d, target);
      if (build.macro) SetUpResponseAnalysis(d, *build.main);
    }
  }
  target.SetDirty(1);
  if (build.macro && build.macro != build.main) build.main->SetDirty(1);
  if (build.macro && !d.showUpdating && !d.responseBuild) {
    if (MessageId r = SaveCircuitFileCurrent(*build.macro, build.macroPath)) {
      if (!IsSilentMessage(r)) ReportMessage("E", r, build.macroPath.c_str());
      return fail(kMsgAlreadyReported);
    }
  }
  restore();
  if (d.showUpdating && !d.responseBuild) d.openedDocument = build.target;
  return kMsgOk;
}

}  // namespace qv
