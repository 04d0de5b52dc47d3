/*
 * Builds the labels of currents, powers and conditions after a run, turns a label into text, and
 * writes and reads back the offsets of dragged labels. BuildValueLabels counts the analog pins on
 * each node, then hands each part that qualifies to Builder::Part, which takes the terminals from
 * the type table and the numbers from the reader. The parts share the node counts and use them up
 * as they go, so a current through parts in series is shown once and element order decides where.
 * Offsets come from the previous list, which is also where ReadConditionOffsetLine puts its
 * records.
 */
#include "editor/part_value_labels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/electrical_types.h"
#include "circuit/pin_geometry.h"
#include "core/text_utils.h"

namespace qv {
namespace {

// Fine units per world unit. Attribute offsets are already fine, so a part at x1 = 10 with a text
// offset of -20 has its anchor at 10 * 8 - 20 = 60.
constexpr int kFine = 8;
constexpr int kAttrZexp = 37;
constexpr int kAttrInputExpr = 38;

// Where a type's currents go: a terminal letter and the pin it is drawn at (-1: at the
// part's name text).
struct TerminalLabel {
  char terminal;
  int pin;
};

// One row serves all the types it names. The condition flag adds the condition bit to the power
// label; a row without currents still gets that power label.
struct TypeLabels {
  const char* types;  // type names separated by '|'
  std::vector<TerminalLabel> currents;
  bool condition;
};

const std::vector<TypeLabels>& LabelTable() {
  // The order of currents within a row is the order in which labels are added, and Builder::Add
  // matches old labels by index first. A terminal of '\0' asks the reader for the device's own
  // current.
  static const std::vector<TypeLabels> table = {
      {"Diode|Switch|S|W|DIGITAL SWITCH", {{'\0', -1}}, true},
      {"PMOS|NMOS", {{'G', 1}, {'D', 0}, {'S', 2}, {'B', 3}}, true},
      {"PJFET|NJFET|GaAsFET", {{'G', 1}, {'D', 0}, {'S', 2}}, true},
      {"NPN|PNP", {{'B', 1}, {'C', 0}, {'E', 2}}, true},
      {"NPN4|PNP4", {{'S', 3}, {'B', 1}, {'C', 0}, {'E', 2}}, true},
      {"IGBT", {{'C', 0}, {'G', 1}, {'E', 2}}, false},
      {"Tline|ANIMATED DPST SWITCH", {{'A', 0}, {'B', 2}}, false},
      {"ANIMATED SPDT SWITCH", {{'A', 0}, {'B', 1}, {'C', 2}}, false},
      {"ANIMATED TRAFFIC LIGHT", {{'R', 0}, {'Y', 1}, {'G', 2}}, false},
      {"ANIMATED ANALOG LED|ANIMATED METER|ANIMATED ANALOG BAR|ANIMATED DC MOTOR", {{'\0', 0}}, false},
      {"ANIMATED RELAY", {{'I', 2}, {'O', 0}}, false},
      {"Opamp", {}, true},
      {"Transformer", {}, false},
      {"Battery|Resistor|Inductor|Capacitor|ISpice|Pulse source|User source|Sine source|Isource|IofV|IofI|"
       "VofV|VofI|VSpice|LFIofV|LFIofI|LFVofV|LFVofI|NFI|NFV|NTIofV|NTIofI|NTVofV|NTVofI|LTIofV|LTIofI|"
       "LTVofV|LTVofI|GIofV|FIofI|EVofV|HVofI|ANALOG STATE|ZLFIofV|ZLFIofI|ZLFVofV|ZLFVofI|"
       "ANIMATED SPST SWITCH|SAMPLE_AND_HOLD",
       {{'\0', -1}}, false},
  };
  return table;
}

// Finds the row by the type's name, ignoring case; the first match wins. A null result means that
// the type gets no labels. The pointer stays valid because the table is static and is not changed
// after it is built.
const TypeLabels* LabelsOfType(int type) {
  if (!IsValidElectricalType(type)) return nullptr;
  const char* name = ElectricalTypeTable[type].typeName;
  if (!name || !*name) return nullptr;
  for (const TypeLabels& row : LabelTable()) {
    std::string_view list = row.types;
    while (!list.empty()) {
      const std::size_t bar = list.find('|');
      if (EqualNoCase(list.substr(0, bar), name)) return &row;
      if (bar == std::string_view::npos) break;
      // Drops the name just tested and its bar: "PMOS|NMOS" leaves "NMOS". The last name has no
      // bar, so the loop ends at the break above.
      list.remove_prefix(bar + 1);
    }
  }
  return nullptr;
}

struct Builder {
  const CCirDoc& document;
  const PartValueReader& reader;
  std::vector<PartValueLabel> previous;
  std::vector<PartValueLabel>& labels;
  // Starts as the pin count; a 2 is set to 0 once a two-pin part on that node has been handled,
  // which marks the node's current as already shown.
  std::vector<int> counters;  // analog pins on each node

  int& Counter(const CircuitElement& part, int pin) {
    // Stands in for a pin without a countable node. It is shared and handed out by reference, so
    // callers must not write to it: they change a count only after testing for 2 or for at least
    // 0, which -1 fails.
    static int none = -1;
    if (pin < 0 || pin >= part.PinCount()) return none;
    const int node = part.pinNodes[static_cast<std::size_t>(pin)];
    if (node < 0 || node >= static_cast<int>(counters.size())) return none;
    return counters[static_cast<std::size_t>(node)];
  }

  // The hidden bits go into the flags before old labels are compared, because the comparison is on
  // the complete flags. A null value leaves the numbers at zero.
  void Add(int flags, const double value[3][2], int parameter, GridPoint anchor, const CircuitElement& part) {
    PartValueLabel label;
    if (!part.showPower && (flags & (kLabelPowerStored | kLabelPowerGenerated | kLabelPowerDissipated)))
      flags |= kLabelPowerHidden;
    if (!part.showCurrent && (flags & kLabelCurrent)) flags |= kLabelCurrentHidden;
    if (!part.showCondition && (flags & kLabelCondition)) flags |= kLabelConditionHidden;
    label.flags = flags;
    if (value) std::copy(&value[0][0], &value[0][0] + 6, &label.value[0][0]);
    label.parameter = parameter;
    label.anchor = anchor;
    label.part = &part;
    label.partPosition = {part.x1, part.y1};
    label.partName = GetAttributeValue(&part, kAttrPart).substr(0, 12);
    // A dragged label keeps its place: first the record at the same index, else the last
    // record anywhere for the same part, anchor and flags.
    const std::size_t index = labels.size();
    // The old part pointer is only compared, not followed, so it may be stale; position and
    // shortened name then recognise the part instead.
    const auto same = [&](const PartValueLabel& p, bool byPosition) {
      if (p.anchor != anchor || p.flags != flags) return false;
      return p.part == &part || (byPosition && p.partPosition == label.partPosition && p.partName == label.partName);
    };
    if (index < previous.size() && same(previous[index], true)) {
      label.offset = previous[index].offset;
      label.sign = previous[index].sign;
      // The drawn rectangle is taken over only from the same index; a label found by the search
      // below starts with the default rectangle.
      label.rect = previous[index].rect;
    } else {
      for (auto it = previous.rbegin(); it != previous.rend(); ++it)
        if (same(*it, true)) {
          label.offset = it->offset;
          label.sign = it->sign;
          break;
        }
    }
    labels.push_back(std::move(label));
  }

  void AddCurrent(const CircuitElement& part, double re, double im, GridPoint anchor, bool suppressed) {
    const double value[3][2] = {{re, im}, {0, 0}, {0, 0}};
    Add(kLabelCurrent | (suppressed ? kLabelSuppressed : 0), value, 0, anchor, part);
  }

  // Only two-pin parts take part in the suppression. With more pins the terminal currents differ,
  // so each one is labelled.
  void AddPinCurrentLabel(const CircuitElement& part, double re, double im, int pin) {
    const GridPoint at = GetPinPosition(&part, pin);
    bool suppressed = false;
    if (part.PinCount() == 2) {
      int& counter = Counter(part, pin);
      if (counter == 0) suppressed = true;
      else if (counter == 2) counter = 0;
    }
    AddCurrent(part, re, im, {at.x * kFine, at.y * kFine}, suppressed);
  }

  // A node with exactly two analog pins carries one current through both. With V1 on nodes 1 and
  // 0, R1 on 1 and 2, and C1 on 2 and 0, V1 is shown and sets node 1 from 2 to 0; R1 finds that 0,
  // is suppressed and sets node 2 to 0, which suppresses C1. A node with three pins stays at 3 and
  // suppresses nothing.
  void AddPartCurrentLabel(const CircuitElement& part, double re, double im) {
    GridPoint anchor = NameAnchor(part);
    bool suppressed = false;
    if (part.PinCount() == 2) {
      int& a = Counter(part, 0);
      int& b = Counter(part, 1);
      // Must be decided before the counts are cleared below, or the part would suppress its own
      // label.
      suppressed = a == 0 || b == 0;
      if (a == 2) a = 0;
      if (b == 2) b = 0;
    }
    AddCurrent(part, re, im, anchor, suppressed);
  }

  static GridPoint NameAnchor(const CircuitElement& part) {
    GridPoint at{part.x1 * kFine, part.y1 * kFine};
    if (const AttributeRecord* name = FindAttribute(&part, kAttrPart)) {
      at.x += name->offsetX;
      at.y += name->offsetY;
    }
    // Keeps the anchor at 1 or more: x1 = 2 with an offset of -30 gives -14, which becomes 1.
    return {std::max(at.x, 1), std::max(at.y, 1)};
  }

  void Part(const CircuitElement& part, const TypeLabels& row) {
    for (const TerminalLabel& t : row.currents) {
      double re = 0.0, im = 0.0;
      // A terminal without a current is passed over before any node count is touched, so it cannot
      // suppress a neighbour's label.
      if (!reader.TerminalCurrent(part, t.terminal, re, im)) continue;
      if (t.pin < 0) AddPartCurrentLabel(part, re, im);
      else AddPinCurrentLabel(part, re, im, t.pin);
    }
    const AttributeRecord* text = nullptr;
    // The power label sits at the first of these texts that the part has, in this order. Without
    // any of them it gets no power label, though its currents are already added.
    for (int key : {static_cast<int>(kAttrValue), static_cast<int>(kAttrModel), static_cast<int>(kAttrPart), kAttrZexp,
                    kAttrInputExpr})
      if ((text = FindAttribute(&part, key)) != nullptr) break;
    if (!text) return;
    double value[3][2] = {};
    int condition = 0;
    if (!reader.ComplexPowers(part, value, condition)) return;
    const GridPoint anchor{text->offsetX + part.x1 * kFine, text->offsetY + part.y1 * kFine};
    Add(kLabelPowerStored | kLabelPowerGenerated | kLabelPowerDissipated | (row.condition ? kLabelCondition : 0), value,
        condition, anchor, part);
  }
};

}  // namespace

const char* GetConditionName(int code) {
  // Code 0 and codes outside the table both give an empty name, which the label text leaves out.
  static const char* const kNames[8] = {"", "SAT", "ON", "OFF", "HOT", "ZENER", "LIN", "WEAK"};
  return code >= 1 && code <= 7 ? kNames[code] : "";
}

void BuildValueLabels(const CCirDoc& document, const PartValueReader& reader, std::vector<PartValueLabel>& labels) {
  // The old list is moved into the builder while the builder's reference still points at the
  // caller's vector; the clear that follows gives the moved-from vector a known empty state.
  Builder b{document, reader, std::move(labels), labels, {}};
  labels.clear();
  const CircuitModel& circuit = document.circuit;
  int highest = 0;
  for (const CircuitElement& e : circuit.elements)
    if (e.kind == kElementPart)
      for (int node : e.pinNodes) highest = std::max(highest, node);
  // One entry more than the highest node number, so that number is itself a valid index; without
  // parts there is still an entry for node 0.
  b.counters.assign(static_cast<std::size_t>(highest) + 1, 0);
  std::size_t parts = 0;
  // This count has to be complete before the first label is made. It includes parts that get no
  // label, such as grounds, since their pins also make a node a branching point.
  for (const CircuitElement& e : circuit.elements) {
    if (e.kind != kElementPart || !e.definition) continue;
    ++parts;
    for (int pin = 0; pin < e.PinCount(); ++pin)
      if (!IsDigitalPin(e, pin)) {
        int& counter = b.Counter(e, pin);
        if (counter >= 0) ++counter;
      }
  }
  labels.reserve((b.previous.empty() ? parts : b.previous.size()) + 20);
  for (const CircuitElement& e : circuit.elements) {
    if (e.kind != kElementPart || !e.definition || e.origin != 1) continue;
    const int type = e.ElectricalType();
    if (type == kTypeGround || type == kTypeBlank) continue;
    if (!reader.HasDevice(e)) continue;
    if (const TypeLabels* row = LabelsOfType(type)) b.Part(e, *row);
  }
}

std::string ValueLabelText(const PartValueLabel& label, const PartValueDisplay& display,
                           const std::function<std::string(double)>& format, bool realDisplay) {
  // The imaginary part is dropped here, so the given format sees real parts only.
  return ComplexValueLabelText(label, display, [&](double re, double) { return format(re); }, realDisplay);
}

std::string ComplexValueLabelText(const PartValueLabel& label, const PartValueDisplay& display,
                                  const std::function<std::string(double, double)>& format, bool realDisplay) {
  if (label.flags & kLabelSuppressed) return "";
  if (label.flags & kLabelCurrent) {
    if ((label.flags & kLabelCurrentHidden) || !display.current) return "";
    // Only the real part of a current loses its sign, and only in a real display: -0.002 is
    // formatted as 0.002. Powers below keep their sign.
    return format(realDisplay ? std::fabs(label.value[0][0]) : label.value[0][0], label.value[0][1]);
  }
  std::string text;
  // A power shows when either part is not zero.
  const auto line = [&](const char* prefix, const double (&value)[2]) {
    if (value[0] == 0.0 && value[1] == 0.0) return;
    if (!text.empty()) text += "\r\n";
    text += prefix + format(value[0], value[1]);
  };
  if (display.power && !(label.flags & kLabelPowerHidden)) {
    // The lines run generated, dissipated, stored, while the values are stored as dissipated,
    // generated, stored; hence the indices 1, 0, 2.
    if (label.flags & kLabelPowerGenerated) line("pg=", label.value[1]);
    if (label.flags & kLabelPowerDissipated) line("pd=", label.value[0]);
    if (label.flags & kLabelPowerStored) line("ps=", label.value[2]);
  }
  if (display.condition && (label.flags & kLabelCondition) && !(label.flags & kLabelConditionHidden)) {
    const std::string name = GetConditionName(label.parameter);
    if (!name.empty()) {
      if (!text.empty()) text += "\r\n";
      text += name;
    }
  }
  return text;
}

std::vector<std::string> ConditionOffsetLines(const std::vector<PartValueLabel>& labels) {
  std::vector<std::string> lines;
  for (const PartValueLabel& l : labels) {
    if ((l.offset.x == 0 && l.offset.y == 0) || !l.part || l.partName.empty()) continue;
    // A name of 12 characters, five commas and five 32-bit numbers of up to 11 characters need 73
    // bytes with the terminator, so the line fits.
    char text[96];
    std::snprintf(text, sizeof text, "%s,%d,%d,%d,%d,%d", l.partName.c_str(), l.flags, l.anchor.x, l.anchor.y, l.offset.x,
                  l.offset.y);
    lines.push_back(text);
  }
  return lines;
}

// "R1,8,400,240,16,-8" becomes a current label of R1 at (400, 240), moved by (16, -8). It carries
// no values; the next BuildValueLabels takes its offset if part, anchor and flags agree. On
// failure the list is unchanged.
bool ReadConditionOffsetLine(const CCirDoc& document, const std::string& text, std::vector<PartValueLabel>& labels) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || comma == 0) return false;
  const std::string name = text.substr(0, comma);
  int numbers[5];
  std::istringstream in(text.substr(comma + 1));
  char separator = 0;
  for (int i = 0; i < 5; ++i) {
    if (i > 0 && !(in >> separator && separator == ',')) return false;
    if (!(in >> numbers[i])) return false;
  }
  for (const CircuitElement& e : document.circuit.elements) {
    if (e.kind != kElementPart || !EqualNoCase(GetAttributeValue(&e, kAttrPart), name)) continue;
    PartValueLabel label;
    label.flags = numbers[0];
    label.anchor = {numbers[1], numbers[2]};
    label.offset = {numbers[3], numbers[4]};
    label.part = &e;
    label.partPosition = {e.x1, e.y1};
    label.partName = GetAttributeValue(&e, kAttrPart).substr(0, 12);
    labels.push_back(std::move(label));
    return true;
  }
  return false;
}

}  // namespace qv
