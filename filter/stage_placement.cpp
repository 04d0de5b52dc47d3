// Stage templates laid into the circuit being built: their geometry, their parts valued
// from the element table, their labels, and the describing text of each stage.
#include <algorithm>
#include <cstdlib>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cir_doc.h"
#include "circuit/electrical_types.h"
#include "circuit/part_naming.h"
#include "circuit/pin_geometry.h"
#include "circuit/selection_ops.h"
#include "circuit/shape_primitives.h"
#include "core/text_utils.h"
#include "filter/band_transforms.h"
#include "filter/filter_build_state.h"
#include "filter/filter_designer.h"
#include "filter/stage_writers.h"

namespace qv {
namespace {

// Lays stage templates into build.target and keeps track of what was placed. PlaceStageAtOutput is
// the chaining step: it measures the template, shifts it so that its "In" meets the current "Out"
// label, replaces that label by the template's own "Out", then adds the describing text and last
// the valued parts. The state carried between calls is build.outLabel, which has to be set before
// the first stage, and build.lowestRow. The AddBuild functions create single elements and mark the
// circuit for renumbering; texts and parts that go into build.target are also listed in the build.
constexpr int kPartResistor = 2, kPartInductor = 3, kPartCapacitor = 4, kPartGround = 18, kPartOpamp = 19,
              kPartTie = 23;
constexpr std::uint16_t kShowValueFlag = 0x2000;

// The element row of a template part from its name: R1..R12 rows 0..11, C1..C5 rows
// 12..16, L1..L5 rows 17..21; -1 for any other name.
int ElementRow(int type, const std::string& name) {
  if (name.size() < 2) return -1;
  const std::string digits = name.substr(1);
  // The whole tail has to be digits, so a name like R1A gives -1 instead of being read as R1 by
  // atoi.
  if (digits.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int n = std::atoi(digits.c_str());
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  // Letter and electrical type have to agree: a capacitor named C3 gives 3 + 11 = row 14, an
  // inductor L2 gives 2 + 16 = row 18, but a resistor named C3 gives -1.
  if (type == kPartResistor && letter == 'R' && n >= 1 && n <= 12) return n - 1;
  if (type == kPartCapacitor && letter == 'C' && n >= 1 && n <= 5) return n + 11;
  if (type == kPartInductor && letter == 'L' && n >= 1 && n <= 5) return n + 16;
  return -1;
}

// The result points into the designer and is valid only as long as the designer is. Null means the
// type has no value series, and PlaceStageParts then keeps the exact value.
const PartValueSelector* SelectorOf(const CFilterDesigner& d, int type) {
  switch (type) {
    case kPartResistor: return &d.resistorValues;
    case kPartCapacitor: return &d.capacitorValues;
    case kPartInductor: return &d.inductorValues;
    default: return nullptr;
  }
}

// A part without the attribute is left as it is; no attribute is created here.
void SetOffsets(CircuitElement& part, int attribute, const int offset[2]) {
  if (AttributeRecord* a = FindAttribute(&part, AttributeKeyRef(attribute))) {
    a->offsetX = offset[0];
    a->offsetY = offset[1];
  }
}

// The size of a text block on the schematic grid: a grid step holds about one character
// across and half a line down.
void MeasureTextGrid(const std::string& text, int& width, int& height) {
  // Lines start at 1 because a text without a break still fills one: "AB\r\nABCD" gives width 4
  // and height 4. A trailing break would count as a further line, so AddStageLabel strips those
  // first.
  int longest = 0, lines = 1, current = 0;
  for (char c : text) {
    if (c == '\n') {
      ++lines;
      current = 0;
    } else if (c != '\r') {
      longest = std::max(longest, ++current);
    }
  }
  width = longest;
  height = 2 * lines;
}

}  // namespace

// A type without a case gives null, and both MeasureStageTemplate and PlaceStageParts pass over
// such a record.
const ComponentDefinition* FilterBuild::ComponentOfType(int electricalType) const {
  switch (electricalType) {
    case kPartGround: return ground;
    case kPartResistor: return resistor;
    case kPartCapacitor: return capacitor;
    case kPartInductor: return inductor;
    case kPartOpamp: return opamp;
    case 13: return pulse;
    case 1: return battery;
    default: return nullptr;
  }
}

GridPoint PinPosition(const CircuitElement& part, int pin) { return GetPinPosition(&part, pin); }

// Unlike texts and parts, wires are not listed in the build.
void AddBuildWire(CCirDoc& circuit, GridPoint a, GridPoint b) {
  CircuitElement& e = *circuit.circuit.NewElement();
  e.kind = kElementWire;
  e.x1 = a.x;
  e.y1 = a.y;
  e.x2 = b.x;
  e.y2 = b.y;
  e.page = 0;
  circuit.circuit.renumberNeeded = true;
}

GridTextRecord* AddBuildText(FilterBuild& build, CCirDoc& circuit, const std::string& text, int x, int y) {
  GridTextRecord& t = *circuit.circuit.NewGridText();
  t.text = text;
  t.x = x;
  t.y = y;
  t.page = 0;
  UpdateGridTextNodeFlag(t);
  circuit.circuit.renumberNeeded = true;
  // The list keeps the address of the text, so code that erases a text from the target has to drop
  // its entry here first, as PlaceStageAtOutput does.
  if (&circuit == build.target) build.placedTexts.push_back(&t);
  return &t;
}

// Returns null without a component, or when the default attributes or the name cannot be made;
// placedParts receives finished parts only.
CircuitElement* AddBuildPart(FilterBuild& build, CCirDoc& circuit, const ComponentDefinition* component, int x, int y,
                             int orientation, bool named) {
  if (!component) return nullptr;
  CircuitElement& e = *circuit.circuit.NewElement();
  e.kind = kElementPart;
  e.definition = component;
  e.x1 = x;
  e.y1 = y;
  // The mask keeps the three low bits, so the stored rotation is always 0 to 7.
  e.rotation = static_cast<std::int16_t>(orientation & 7);
  e.page = 0;
  e.pinNodes.assign(component->pins.size(), 0);
  if (AddDefaultAttributesPlain(circuit.circuit, e, 0) != kMsgOk) return nullptr;
  if (named) {
    AttributeRecord* name = AssignPartName(circuit.circuit, e);
    if (!name) return nullptr;
    name->displayFlags |= kShowValueFlag;
  }
  circuit.circuit.renumberNeeded = true;
  if (&circuit == build.target) build.placedParts.push_back(&e);
  return &e;
}

// Works back from a pin to the part's origin: with an oriented pin offset of (3, 0) and a target
// of (20, 10) the part goes to (17, 10). Pins count from 0, and one at or past PinCount() gives
// null.
CircuitElement* AddPartWithPinAt(FilterBuild& build, CCirDoc& circuit, const ComponentDefinition* component, int pin,
                                 GridPoint at, int orientation, bool named) {
  if (!component || pin >= component->PinCount()) return nullptr;
  const GridPoint offset = OrientPinOffset(orientation, component->pins[pin].x, component->pins[pin].y);
  return AddBuildPart(build, circuit, component, at.x - offset.x, at.y - offset.y, orientation, named);
}

// Wires and the pins of known parts span the box; texts do not. The returned box, in and out
// already contain shiftX, while the records stay unshifted, so a caller has to add shiftX to
// record positions but not to these results.
StageGeometry MeasureStageTemplate(const FilterBuild& build, const std::vector<StageRecord>& records) {
  StageGeometry g;
  auto extend = [&](int x, int y) {
    g.box.left = std::min(g.box.left, x);
    g.box.top = std::min(g.box.top, y);
    g.box.right = std::max(g.box.right, x);
    g.box.bottom = std::max(g.box.bottom, y);
  };
  // Starts above the coordinates a template is expected to use, so a template without wires or
  // known parts gets no shift.
  int smallestX = 30000;
  for (const StageRecord& r : records) {
    if (r.kind == kStageRecordKindGridText) {
      // In and Out are found by text, ignoring case; if a label occurs twice, the later record
      // wins.
      if (EqualNoCase(r.text, "In")) g.in = {r.x, r.y}, g.hasIn = true;
      if (EqualNoCase(r.text, "Out")) g.out = {r.x, r.y}, g.hasOut = true;
    } else if (r.kind == kStageRecordKindWire) {
      extend(r.x, r.y);
      extend(r.x2, r.y2);
      smallestX = std::min({smallestX, r.x, r.x2});
    } else if (const ComponentDefinition* c = build.ComponentOfType(r.kind)) {
      smallestX = std::min(smallestX, r.x);
      for (const ComponentPin& pin : c->pins) {
        const GridPoint p = OrientAndOffsetPoint(r.orientation, pin.x, pin.y, r.x, r.y);
        extend(p.x, p.y);
      }
    }
  }
  // Brings the leftmost wire end or part origin to column 12: a smallest x of 5 gives a shift of
  // 7, and a smallest x of 12 or more needs none.
  if (smallestX <= 11) g.shiftX = 12 - smallestX;
  g.box.left += g.shiftX;
  g.box.right += g.shiftX;
  g.in.x += g.shiftX;
  g.out.x += g.shiftX;
  return g;
}

// Leaves out the In and Out markers, texts containing "Cell" (case matters here) and texts with a
// space. The offsets are added as given, so dx has to include any shiftX.
void CopyStageLabels(FilterBuild& build, const std::vector<StageRecord>& records, int dx, int dy) {
  for (const StageRecord& r : records) {
    if (r.kind != kStageRecordKindGridText) continue;
    if (EqualNoCase(r.text, "In") || EqualNoCase(r.text, "Out")) continue;
    if (r.text.find("Cell") != std::string::npos || r.text.find(' ') != std::string::npos) continue;
    AddBuildText(build, *build.target, r.text, r.x + dx, r.y + dy);
  }
}

// The stage number is the column of stageElements. With a column out of range the parts are still
// placed but keep their default values. The first part that cannot be made ends the run, and what
// was placed before it stays.
MessageId PlaceStageParts(FilterBuild& build, const std::vector<StageRecord>& records, int dx, int dy, int stage) {
  CFilterDesigner& d = build.designer;
  for (const StageRecord& r : records) {
    if (r.kind == kStageRecordKindGridText) continue;
    if (r.kind == kStageRecordKindWire) {
      AddBuildWire(*build.target, {r.x + dx, r.y + dy}, {r.x2 + dx, r.y2 + dy});
      continue;
    }
    const ComponentDefinition* component = build.ComponentOfType(r.kind);
    // Has to come before AddBuildPart, whose null for a missing component would be taken for lack
    // of memory below.
    if (!component) continue;
    const bool named = r.kind != kPartGround && r.kind != kPartTie;
    CircuitElement* part = AddBuildPart(build, *build.target, component, r.x + dx, r.y + dy, r.orientation, named);
    if (!part) return kMsgOutOfMemory;
    SetOffsets(*part, kAttrPart, r.partOffset);
    SetOffsets(*part, kAttrValue, r.valueOffset);
    if (r.kind == kPartOpamp) SetAttributeValue(build.target->circuit, *part, kAttrModel, std::string_view(d.spec.opampModel));
    // The row comes from the template's name, not from the one AssignPartName gave the new part:
    // R1 of stage 3 reads stageElements[0][3] whatever it is now called.
    const int row = ElementRow(r.kind, r.text);
    if (row < 0 || stage < 0 || stage >= kElementColumns) continue;
    const double exact = d.stageElements[row][stage];
    const PartValueSelector* selector = SelectorOf(d, r.kind);
    const double value = selector ? selector->RoundToPartValue(exact) : exact;
    // The number is kept beside its formatted text, and both use the rounded value.
    build.partValues[part] = value;
    SetAttributeValue(build.target->circuit, *part, kAttrValue, std::string_view(FormatCompNumber(d, value)));
  }
  return kMsgOk;
}

// Returns the row below the text, or y unchanged when no label is written, so the caller can use
// the result as the lower edge either way.
int AddStageLabel(FilterBuild& build, bool afterGain, int stageNumber, int x0, int x1, int y, int labelKind,
                  int gainIndex) {
  CFilterDesigner& d = build.designer;
  if (!d.isActive || !d.savePolynomialText) return y;
  const FilterRequirements& s = d.spec;
  std::string text;
  if (labelKind == 1) {
    text = FormatToString("Stage %d:Gain Adjustment stage\r\n", stageNumber);
    // A gainIndex of 0 means there is no gain to show; otherwise the gain is one slot further, so
    // gainIndex 3 prints stageGain[4].
    if (gainIndex != 0 && gainIndex + 1 < kStageSlots) text += FormatToString("Gain = %g\r\n", d.stageGain[gainIndex + 1]);
  } else {
    const bool band = s.filterType == kFilterBandpass || s.filterType == kFilterNotch;
    if (labelKind == 2 && s.response == kResponseElliptic && band) {
      text = FormatToString("Stage %d\r\n%s", stageNumber, "MFB");
    } else {
      std::string circuit;
      if (labelKind == 2) {
        const int choice = s.filterType == kFilterLowPass ? s.oddLowPassStage : s.oddHighPassStage;
        // The clamped choice 0 to 2 becomes the suffix 1 to 3, for example LODD1 for choice 0 of a
        // low-pass.
        circuit = FormatToString("%s%d", s.filterType == kFilterLowPass ? "LODD" : "HODD", std::clamp(choice, 0, 2) + 1);
      } else {
        const int c = GetStageCircuit(d, stageNumber);
        circuit = c >= 0 && c < kFilterCircuitCount ? FilterCircuitNameTable[c] : "";
      }
      text = FormatToString("Stage %d:%s", stageNumber, circuit.c_str());
    }
    // stageText counts from 0 and has no entry for a gain adjusting stage: stage 3 reads entry 2,
    // and so does stage 4 when it follows the gain stage.
    const int index = stageNumber - (afterGain ? 2 : 1);
    if (index >= 0 && index < kStageSlots && !d.stageText[index].empty()) text += "\r\n" + d.stageText[index];
    // No break is put in between, as the texts the stage writers build end with one.
    if (labelKind == 2 && index + 1 >= 0 && index + 1 < kStageSlots && !d.stageText[index + 1].empty())
      text += d.stageText[index + 1];
  }
  while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
  int width = 0, height = 0;
  MeasureTextGrid(text, width, height);
  // Centres the text under the stage: x0 = 20, x1 = 40 and width 10 give 25. A wider text sticks
  // out on both sides, held at the left edge by the lower limits.
  const int x = std::max(0, x0 + (x1 - x0 - width) / 2);
  const int labelY = std::max(0, y + 2);
  AddBuildText(build, *build.target, text, std::max(x, 1), labelY);
  return labelY + height;
}

// Returns false with nothing changed when the template is unknown or no "Out" label is current.
bool PlaceStageAtOutput(FilterBuild& build, bool afterGain, const std::string& name, int stageNumber, int labelKind,
                        int gainIndex) {
  const std::vector<StageRecord>* records = build.library.Find(name);
  if (!records || !build.outLabel) return false;
  const StageGeometry g = MeasureStageTemplate(build, *records);
  // Copied now, because the label it is read from is erased below.
  const GridPoint at{build.outLabel->x, build.outLabel->y};
  // The current "Out" moves to the end of the new stage.
  auto& texts = build.target->circuit.gridTexts;
  // The label is found by its address, and its placedTexts entry goes first since erasing would
  // leave that pointer dangling. The other pointers held by the build rely on a container whose
  // remaining elements do not move.
  for (auto it = texts.begin(); it != texts.end(); ++it)
    if (&*it == build.outLabel) {
      build.placedTexts.erase(std::remove(build.placedTexts.begin(), build.placedTexts.end(), &*it),
                              build.placedTexts.end());
      texts.erase(it);
      break;
    }
  // Stays null if the new template has no "Out", and the next call then returns false.
  build.outLabel = nullptr;
  // g.in already contains the shift. With a smallest x of 5, "In" at 5 and the old label at 50,
  // g.in.x is 12 and dx is 38; a record at 5 then lands at 5 + 7 + 38 = 50.
  const int dx = at.x - g.in.x, dy = at.y - g.in.y;
  for (const StageRecord& r : *records) {
    if (r.kind != kStageRecordKindGridText) continue;
    if (EqualNoCase(r.text, "VP") || EqualNoCase(r.text, "VM"))
      AddBuildText(build, *build.target, r.text, r.x + g.shiftX + dx, r.y + dy);
    else if (EqualNoCase(r.text, "Out"))
      build.outLabel = AddBuildText(build, *build.target, "Out", r.x + g.shiftX + dx, r.y + dy);
  }
  const int bottom = AddStageLabel(build, afterGain, stageNumber, g.box.left + dx, g.box.right + dx, g.box.bottom + dy,
                                   labelKind, gainIndex);
  // Rows grow downwards, so the lowest row is the largest y of the label, the box and the earlier
  // stages.
  build.lowestRow = std::max({build.lowestRow, bottom, g.box.bottom + dy});
  PlaceStageParts(build, *records, g.shiftX + dx, dy, stageNumber);
  return true;
}

}  // namespace qv
