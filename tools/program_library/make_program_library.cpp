// Writes the component library the program ships (Demo.cmp, the library it loads when
// the settings name none): the analog primitives a circuit needs most, grouped as the
// Component menu shows them. The build runs this and puts the file beside the program's
// other data files (build/share/quasivolt).
//
// Every component draws with the generated box symbol ("AutoMacro"), which needs no
// shape library; `autoRect` is the box around its pins, in grid units like the pins.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "circuit/component_library.h"
#include "circuit/component_library_file.h"
#include "circuit/electrical_types.h"
#include "circuit/shape_primitives.h"

namespace qv {
namespace {

struct Pin {
  int x, y;
};

struct Part {
  const char* name;  // the component's name (what circuit files and buttons name)
  const char* type;  // its electrical type
  int group;         // index into kGroups
  const char* memo;
  std::vector<Pin> pins;  // in the type's pin order
};

const char* const kGroups[] = {"Passive Components", "Semiconductors", "Sources", "Analog ICs", "Connectors"};

// Two-terminal parts run left to right over four grid steps (first pin at the origin);
// three- and four-terminal devices have their control pin at the origin.
const std::vector<Pin> kTwoPins = {{0, 0}, {4, 0}};
const std::vector<Pin> kBjtPins = {{2, -2}, {0, 0}, {2, 2}};        // collector, base, emitter
const std::vector<Pin> kJfetPins = {{2, -2}, {0, 0}, {2, 2}};       // drain, gate, source
const std::vector<Pin> kMosPins = {{2, -2}, {0, 0}, {2, 2}, {4, 0}};  // drain, gate, source, body

const Part kParts[] = {
    {"Resistor", "Resistor", 0, "Resistor", kTwoPins},
    {"Capacitor", "Capacitor", 0, "Capacitor", kTwoPins},
    {"Inductor", "Inductor", 0, "Inductor", kTwoPins},
    {"K", "K", 0, "Mutual inductance of coupled inductors", {}},
    {"Diode", "Diode", 1, "Diode", kTwoPins},
    {"NPN", "NPN", 1, "NPN bipolar transistor", kBjtPins},
    {"PNP", "PNP", 1, "PNP bipolar transistor", kBjtPins},
    {"NMOS", "NMOS", 1, "N-channel MOSFET", kMosPins},
    {"PMOS", "PMOS", 1, "P-channel MOSFET", kMosPins},
    {"NJFET", "NJFET", 1, "N-channel JFET", kJfetPins},
    {"PJFET", "PJFET", 1, "P-channel JFET", kJfetPins},
    {"Battery", "Battery", 2, "DC voltage source", kTwoPins},
    {"Voltage Source", "VSpice", 2, "Voltage source (DC, AC and a time function)", kTwoPins},
    {"Current Source", "ISpice", 2, "Current source (DC, AC and a time function)", kTwoPins},
    {"VSpice", "VSpice", 2, "Voltage source (DC, AC and a time function)", kTwoPins},
    {"ISpice", "ISpice", 2, "Current source (DC, AC and a time function)", kTwoPins},
    {"Pulse Source", "Pulse source", 2, "Pulse voltage source", kTwoPins},
    {"Sine Source", "Sine source", 2, "Sine voltage source", kTwoPins},
    // Plus input, minus input, VEE, output, VCC.
    {"Opamp", "Opamp", 3, "Operational amplifier", {{0, 2}, {0, 0}, {2, 3}, {4, 1}, {2, -1}}},
    {"Ground", "Ground", 4, "Ground", {{0, 0}}},
    // Throw 1, throw 2, common; the filter designer's test circuits switch between their
    // step and impulse sources with it.
    {"SPDT Switch", "ANIMATED SPDT SWITCH", 4, "Single-pole double-throw switch", {{0, 0}, {0, 2}, {4, 1}}},
};

// The box of the generated symbol: the pins' bounding box, at least one grid step wide
// and high.
void SetBox(ComponentDefinition& d) {
  int left = 0, top = 0, right = 1, bottom = 1;
  if (!d.pins.empty()) {
    left = right = d.pins.front().x;
    top = bottom = d.pins.front().y;
  }
  for (const ComponentPin& p : d.pins) {
    left = std::min<int>(left, p.x);
    right = std::max<int>(right, p.x);
    top = std::min<int>(top, p.y);
    bottom = std::max<int>(bottom, p.y);
  }
  if (right == left) ++right;
  if (bottom == top) ++bottom;
  const int box[4] = {left, top, right, bottom};
  for (int i = 0; i < 4; ++i) d.autoRect[i] = static_cast<std::int16_t>(box[i]);
}

int Build(const std::string& path) {
  ComponentLibraryFile library;
  library.groupRoot = std::make_unique<ComponentGroup>();
  library.groupRoot->name = "Demo";
  for (std::size_t g = 0; g < std::size(kGroups); ++g) {
    auto group = std::make_unique<ComponentGroup>();
    group->name = kGroups[g];
    group->id = static_cast<std::int16_t>(g);
    group->parent = library.groupRoot.get();
    group->kind = 99;
    library.groupRoot->children.push_back(std::move(group));
  }
  for (const Part& part : kParts) {
    ComponentDefinition d;
    d.type = FindElectricalTypeByName(part.type);
    if (d.type <= 0) {
      std::fprintf(stderr, "no electrical type '%s'\n", part.type);
      return 1;
    }
    d.name = part.name;
    d.memo = part.memo;
    d.groupId = static_cast<std::int16_t>(part.group);
    // Palette 1 ("Analog"); part name and value shown on the schematic.
    d.mask = static_cast<std::uint16_t>(1 | kMaskShowPart | kMaskShowValue);
    for (const Pin& pin : part.pins) {
      ComponentPin p;
      p.x = static_cast<std::int16_t>(pin.x);
      p.y = static_cast<std::int16_t>(pin.y);
      d.pins.push_back(p);
    }
    if (GetComponentPinCount(d) != d.PinCount()) {
      std::fprintf(stderr, "'%s' needs %d pins\n", part.name, GetComponentPinCount(d));
      return 1;
    }
    SetComponentShape(d, &g_autoMacroShape);
    SetBox(d);
    library.definitions.push_back(std::move(d));
  }
  library.stamp.path = path;
  library.stamp.writable = 1;
  if (WriteComponentLibrary(library, kComponentLibraryVersion) != kMsgOk) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_program_library <output.cmp>\n");
    return 2;
  }
  return qv::Build(argv[1]);
}
