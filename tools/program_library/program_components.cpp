/*
 * Turns tables of parts into the component definitions of a library, each tied to an electrical
 * type and to a shape found by name. MakeProgramComponents first creates the menu groups, then
 * gathers definitions in a local list: the Parts table, the subcircuit blocks and amplifier, the
 * MSI parts and last the two-port. Table rows pass through DefinitionOf, which resolves the type
 * name. One final loop then sets the mask, checks the pin count, attaches the shape and places the
 * labels before moving each definition into the library. The shape library must therefore be
 * filled before the call, and the order of gathering is the order of the definitions.
 */
#include "tools/program_library/program_components.h"

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "circuit/electrical_types.h"
#include "tools/program_library/label_offsets.h"
#include "tools/program_library/msi_parts.h"

namespace qv::symbols {
namespace {

// One grid step is 8 units of the shape drawings, so the pin {4, 0} sits at (32, 0), where the
// right lead of the resistor ends. A pin moved here needs its lead moved in the shape as well; the
// count check in MakeProgramComponents compares numbers of pins, not their places.
struct Pin {
  int x, y;  // grid steps from the shape's origin
};

// Name, type and shape are separate because they need not agree: "Zener" is a Diode drawn by the
// Zener shape, and "PWL Source" is a VSpice drawn by "V PWL".
struct Part {
  std::string name;   // what circuit files, buttons and the Component menu name
  std::string type;   // its electrical type
  std::string shape;  // the shape that draws it
  int group;          // index into kGroups
  std::string memo;
  // The place in this list is what ties a pin to a terminal of the type; swapping two entries
  // keeps the count right but reconnects the device.
  std::vector<Pin> pins;  // in the type's pin order
  // The N-Port row uses this field for its number of ports. Rows that stop after the pins get zero
  // here and in outputs.
  int inputs = 0;         // digital parts: the gate's input count (data1)
  int outputs = 0;        // and its output count or a stimulus's width (data2)
};

// The position of a name is its group's id, so this list and the Group enumerators must keep the
// same order and length. A name inserted in the middle renumbers every group after it.
const char* const kGroups[] = {"Passive Components", "Semiconductors", "Sources",       "Analog ICs", "Connectors",
                               "Dependent Sources",  "Switches",       "Animated Parts", "Subcircuits",
                               "Digital Primitives", "Digital Parts",  "Networks"};
// Unscoped so that a value converts directly to Part::group and to groupId. For example kBlocks is
// 8, which selects "Subcircuits".
enum Group {
  kPassive, kSemiconductors, kSources, kAnalogIcs, kConnectors, kDependent, kSwitches, kAnimated, kBlocks, kDigital,
  kDigitalParts, kNetworks
};

// Shared pin layouts (see the shapes for the drawings around them).
const std::vector<Pin> kTwo = {{0, 0}, {4, 0}};
// Y grows downwards, so the collector at -2 is the upper pin, drawn at (24, -16). The IGBT shares
// this layout.
const std::vector<Pin> kNpn = {{3, -2}, {0, 0}, {3, 2}};          // collector, base, emitter
// The order is still collector, base, emitter; only the places are mirrored, which is why the
// first pin is the lower one.
const std::vector<Pin> kPnp = {{3, 2}, {0, 0}, {3, -2}};          // the emitter on top
// The JFET and MESFET rows use these three pins as they are, while the MOSFET rows append a body
// pin through With.
const std::vector<Pin> kNChannel = {{3, -2}, {0, 0}, {3, 2}};     // drain, gate, source
const std::vector<Pin> kPChannel = {{3, 2}, {0, 0}, {3, -2}};     // the source on top
// The outputs come first although they are drawn on the right. The transformer and the four-pin
// switches use the same list.
const std::vector<Pin> kFourPort = {{4, 0}, {4, 4}, {0, 0}, {0, 4}};  // out +, out -, in +, in -
// The order of kFourPort on a wider body: the outputs are 6 steps out, at x = 48 in the drawing.
// The function blocks and the relay use it.
const std::vector<Pin> kBlockPort = {{6, 0}, {6, 4}, {0, 0}, {0, 4}};
const std::vector<Pin> kGateTwoInputs = {{0, 0}, {0, 2}, {6, 1}};  // in 1, in 2, out

// Takes the list by value, so the shared layout stays unchanged. The extra pin goes last:
// With(kNpn, {4, 0}) gives collector, base, emitter, substrate.
std::vector<Pin> With(std::vector<Pin> pins, Pin more) {
  pins.push_back(more);
  return pins;
}

// Builds the table on the first call and returns the same object afterwards, so references to its
// rows stay valid. The rows copy the shared pin lists above, which must be initialized by then.
// The order of the rows carries through to the library, so a row put in the middle shifts the
// place of those after it.
const std::vector<Part>& Parts() {
  static const std::vector<Part> parts = [] {
    // Only the first stretch of the table; the generated function sources and then the remaining
    // rows are appended to it. A part without terminals, such as K, still needs its empty pin
    // list, since the pin count is compared for it too.
    std::vector<Part> p = {
        // Passive components.
        {"Resistor", "Resistor", "Resistor", kPassive, "Resistor", kTwo},
        {"Capacitor", "Capacitor", "Capacitor", kPassive, "Capacitor", kTwo},
        {"Inductor", "Inductor", "Inductor", kPassive, "Inductor", kTwo},
        {"K", "K", "Coupling", kPassive, "Mutual inductance of coupled inductors", {}},
        {"Transformer", "Transformer", "Transformer", kPassive, "Transformer of two coupled windings", kFourPort},
        {"Tline", "Tline", "Tline", kPassive, "Lossless transmission line", {{0, 0}, {0, 2}, {6, 0}, {6, 2}}},
        {"Lossy Line", "Tline", "Lossy Line", kPassive, "Lossy transmission line (R, L, G, C per length)",
         {{0, 0}, {0, 2}, {6, 0}, {6, 2}}},
        // Semiconductors.
        {"Diode", "Diode", "Diode", kSemiconductors, "Diode", kTwo},
        {"Zener", "Diode", "Zener", kSemiconductors, "Zener diode", kTwo},
        {"LED", "Diode", "LED", kSemiconductors, "Light-emitting diode", kTwo},
        {"NPN", "NPN", "NPN", kSemiconductors, "NPN bipolar transistor", kNpn},
        {"PNP", "PNP", "PNP", kSemiconductors, "PNP bipolar transistor", kPnp},
        {"NPN4", "NPN4", "NPN4", kSemiconductors, "NPN bipolar transistor with substrate", With(kNpn, {4, 0})},
        {"PNP4", "PNP4", "PNP4", kSemiconductors, "Lateral PNP bipolar transistor with substrate", With(kPnp, {4, 0})},
        {"NMOS", "NMOS", "NMOS", kSemiconductors, "N-channel MOSFET", With(kNChannel, {4, 0})},
        {"PMOS", "PMOS", "PMOS", kSemiconductors, "P-channel MOSFET", With(kPChannel, {4, 0})},
        // Three-terminal MOSFETs: the body pin lies on the source pin, so both are one node.
        {"NMOS3", "NMOS", "NMOS3", kSemiconductors, "N-channel MOSFET, body tied to source", With(kNChannel, {3, 2})},
        {"PMOS3", "PMOS", "PMOS3", kSemiconductors, "P-channel MOSFET, body tied to source", With(kPChannel, {3, -2})},
        {"NJFET", "NJFET", "NJFET", kSemiconductors, "N-channel JFET", kNChannel},
        {"PJFET", "PJFET", "PJFET", kSemiconductors, "P-channel JFET", kPChannel},
        {"GaAsFET", "GaAsFET", "GaAsFET", kSemiconductors, "N-channel GaAs MESFET", kNChannel},
        {"IGBT", "IGBT", "IGBT", kSemiconductors, "N-channel insulated-gate bipolar transistor", kNpn},
        // Independent sources.
        {"Battery", "Battery", "Battery", kSources, "DC voltage source", kTwo},
        {"Voltage Source", "VSpice", "V Source", kSources, "Voltage source (DC, AC and a time function)", kTwo},
        {"Current Source", "ISpice", "I Source", kSources, "Current source (DC, AC and a time function)", kTwo},
        {"VSpice", "VSpice", "V Source", kSources, "Voltage source (DC, AC and a time function)", kTwo},
        {"ISpice", "ISpice", "I Source", kSources, "Current source (DC, AC and a time function)", kTwo},
        {"Pulse Source", "Pulse source", "V Pulse", kSources, "Pulse voltage source", kTwo},
        {"Sine Source", "Sine source", "V Sine", kSources, "Sine voltage source", kTwo},
        {"Isource", "Isource", "I Source", kSources, "DC current source", kTwo},
        {"PWL Source", "VSpice", "V PWL", kSources, "Piecewise linear voltage source (PWL)", kTwo},
        {"Exp Source", "VSpice", "V Exp", kSources, "Exponential voltage source (EXP)", kTwo},
        {"SFFM Source", "VSpice", "V SFFM", kSources, "Frequency-modulated voltage source (SFFM)", kTwo},
        {"Pulse Current Source", "ISpice", "I Pulse", kSources, "Pulse current source (PULSE)", kTwo},
        {"Sine Current Source", "ISpice", "I Sine", kSources, "Sine current source (SIN)", kTwo},
        {"PWL Current Source", "ISpice", "I PWL", kSources, "Piecewise linear current source (PWL)", kTwo},
        {"User Source", "User source", "V User", kSources, "Voltage source playing a user waveform file", kTwo},
        {"Sample and Hold", "SAMPLE_AND_HOLD", "Sample Hold", kSources, "Sample-and-hold voltage source", kTwo},
        {"Fixed Analog", "ANALOG STATE", "Fixed Analog", kSources, "Fixed voltage from its pin to ground", {{0, 0}}},
        // Analog ICs.
        // Plus input, minus input, VEE, output, VCC.
        {"Opamp", "Opamp", "Opamp", kAnalogIcs, "Operational amplifier", {{0, 2}, {0, 0}, {3, 3}, {6, 1}, {3, -1}}},
        // Connectors.
        {"Ground", "Ground", "Ground", kConnectors, "Ground", {{0, 0}}},
        {"Tie", "Tie", "Tie", kConnectors, "Node label: joins every tie of the same name", {{0, 0}}},
        {"Jumper", "Jumper", "Jumper", kConnectors, "Jumper joining its two pins", kTwo},
        // Dependent sources.
        {"VofV", "VofV", "VofV", kDependent, "Voltage-controlled voltage source (E)", kFourPort},
        {"IofV", "IofV", "IofV", kDependent, "Voltage-controlled current source (G)", kFourPort},
        {"IofI", "IofI", "IofI", kDependent, "Current-controlled current source (F)", kFourPort},
        {"VofI", "VofI", "VofI", kDependent, "Current-controlled voltage source (H)", kFourPort},
        {"EVofV", "EVofV", "V Dependent", kDependent, "Polynomial voltage-controlled voltage source (E POLY)", kTwo},
        {"GIofV", "GIofV", "I Dependent", kDependent, "Polynomial voltage-controlled current source (G POLY)", kTwo},
        {"FIofI", "FIofI", "I Dependent", kDependent, "Polynomial current-controlled current source (F POLY)", kTwo},
        {"HVofI", "HVofI", "V Dependent", kDependent, "Polynomial current-controlled voltage source (H POLY)", kTwo},
        {"NFV", "NFV", "V Dependent", kDependent, "Function voltage source (VALUE expression)", kTwo},
        {"NFI", "NFI", "I Dependent", kDependent, "Function current source (VALUE expression)", kTwo},
    };
    // The function sources: Laplace, table, frequency table and z-domain, each controlled
    // by a voltage or a current and giving a voltage or a current.
    struct Family {
      // Joined to a control's suffix without a space, giving both the part name and the type name:
      // "LF" and "VofV" make "LFVofV".
      const char* typePrefix;
      // Joined to the suffix with a space, as in "LAPLACE VofV". MakeProgramShapes builds the same
      // names from its own list, so a prefix changed in one place must change in the other or the
      // shape lookup fails.
      const char* shapePrefix;
      const char* memo;
    };
    struct Control {
      // Reads as output "of" input: "IofV" gives a current controlled by a voltage.
      const char* suffix;
      const char* memo;
    };
    static const Family kFamilies[] = {{"LF", "LAPLACE", "Laplace transfer function"},
                                       {"NT", "TABLE", "Table"},
                                       {"LT", "FREQ", "Frequency response table"},
                                       {"ZLF", "Z", "z-domain transfer function"}};
    static const Control kControls[] = {{"VofV", "voltage of a voltage"},
                                        {"IofV", "current of a voltage"},
                                        {"IofI", "current of a current"},
                                        {"VofI", "voltage of a current"}};
    // Four families times four controls add 16 parts, family by family: LFVofV, LFIofV, LFIofI,
    // LFVofI, then NTVofV and so on.
    for (const Family& f : kFamilies)
      for (const Control& c : kControls) {
        const std::string name = std::string(f.typePrefix) + c.suffix;
        // The memo is joined in the same way, for example "Table: current of a voltage".
        p.push_back({name, name, std::string(f.shapePrefix) + " " + c.suffix, kDependent,
                     std::string(f.memo) + ": " + c.memo, kBlockPort});
      }
    // Kept apart from the first list so that these rows follow the generated ones.
    const std::vector<Part> rest = {
        // Switches.
        {"Switch", "Switch", "Switch", kSwitches, "Switch controlled by a voltage, current or time", kFourPort},
        {"S", "S", "V Switch", kSwitches, "Voltage-controlled switch", kFourPort},
        {"W", "W", "I Switch", kSwitches, "Current-controlled switch", kTwo},
        // Animated parts and meters.
        {"SPST Switch", "ANIMATED SPST SWITCH", "SPST Switch", kAnimated, "Switch that opens and closes on a click", kTwo},
        {"SPDT Switch", "ANIMATED SPDT SWITCH", "SPDT Switch", kAnimated, "Changeover switch worked by a click",
         {{0, -1}, {0, 1}, {4, 0}}},
        {"DPST Switch", "ANIMATED DPST SWITCH", "DPST Switch", kAnimated, "Two-pole switch worked by a click",
         {{0, -1}, {4, -1}, {0, 1}, {4, 1}}},
        {"Traffic Light", "ANIMATED TRAFFIC LIGHT", "Traffic Light", kAnimated, "Traffic light lit by its pin voltages",
         {{0, 0}, {0, 2}, {0, 4}}},
        {"Meter", "ANIMATED METER", "Meter", kAnimated, "Voltmeter or ammeter, analog or digital", {{0, 0}, {8, 0}}},
        {"Analog Bar", "ANIMATED ANALOG BAR", "Analog Bar", kAnimated, "Bar graph of a voltage", {{1, -5}, {1, 1}}},
        {"Relay", "ANIMATED RELAY", "Relay", kAnimated, "Relay: a coil worked contact", kBlockPort},
        {"Animated LED", "ANIMATED ANALOG LED", "Analog LED", kAnimated, "LED that lights with its current",
         {{1, 1}, {2, 1}}},
        {"DC Motor", "ANIMATED DC MOTOR", "DC Motor", kAnimated, "DC motor with a speed output",
         {{0, 0}, {6, 0}, {3, 3}}},
        {"Timer", "Timer", "Timer", kAnimated, "Timer: elapsed time, count and last time of an event",
         {{6, 0}, {6, 2}, {6, 4}, {0, 2}}},
        {"Seven Segment", "SEVEN SEGMENT", "Seven Segment", kAnimated, "Seven-segment display",
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}}},
        {"Digital LED", "DIGITAL LED", "Digital LED", kAnimated, "LED showing a digital state", {{0, 0}}},
        // Digital primitives (their pins are named by the gate's rule: inputs, then outputs).
        {"And", "AND", "And", kDigital, "Two-input AND gate", kGateTwoInputs, 2, 1},
        {"Nand", "NAND", "Nand", kDigital, "Two-input NAND gate", kGateTwoInputs, 2, 1},
        {"Or", "OR", "Or", kDigital, "Two-input OR gate", kGateTwoInputs, 2, 1},
        {"Nor", "NOR", "Nor", kDigital, "Two-input NOR gate", kGateTwoInputs, 2, 1},
        {"Xor", "XOR", "Xor", kDigital, "Exclusive-OR gate", kGateTwoInputs, 2, 1},
        {"Xnor", "NXOR", "Xnor", kDigital, "Exclusive-NOR gate", kGateTwoInputs, 2, 1},
        {"Buffer", "BUF", "Buffer", kDigital, "Buffer", {{0, 0}, {6, 0}}, 1, 1},
        {"Inverter", "INV", "Inverter", kDigital, "Inverter", {{0, 0}, {6, 0}}, 1, 1},
        // PREB, CLRB, CLK, D, Q, QB.
        {"D Flip-Flop", "DFF", "DFF", kDigital, "Edge-triggered D flip-flop with preset and clear",
         {{3, -2}, {3, 4}, {0, 2}, {0, 0}, {6, 0}, {6, 2}}, 1, 1},
        {"Digital Stimulus", "STIM", "Digital Stim", kDigital, "One-bit stimulus generator (FORMAT and COMMAND)",
         {{4, 0}}, 1, 1},
        // PREB, CLRB, CLK, J, K, Q, QB.
        {"JK Flip-Flop", "JKFF", "JKFF", kDigital, "JK flip-flop triggered by the falling clock edge, with preset and clear",
         {{3, -2}, {3, 6}, {0, 2}, {0, 0}, {0, 4}, {6, 0}, {6, 4}}, 1, 1},
        // PREB, CLRB, GATE, S, R, Q, QB.
        {"SR Latch", "SRFF", "SR Latch", kDigital, "Gated SR latch with preset and clear",
         {{3, -2}, {3, 6}, {0, 2}, {0, 0}, {0, 4}, {6, 0}, {6, 4}}, 1, 1},
        // PREB, CLRB, GATE, D, Q, QB.
        {"D Latch", "DLTCH", "D Latch", kDigital, "Gated D latch with preset and clear",
         {{3, -2}, {3, 4}, {0, 2}, {0, 0}, {6, 0}, {6, 2}}, 1, 1},
        // IN, EN, OUT.
        {"Tristate Buffer", "BUF3", "Tristate Buffer", kDigital, "Buffer with an output enable",
         {{0, 0}, {3, 2}, {6, 0}}, 1, 1},
        {"Tristate Inverter", "INV3", "Tristate Inverter", kDigital, "Inverter with an output enable",
         {{0, 0}, {3, 2}, {6, 0}}, 1, 1},
        {"Digital Pullup", "PULLUP", "Digital Pullup", kDigital, "Pull-up to a '1' of the I/O model's strength",
         {{0, 2}}, 1, 1},
        {"Digital Pulldown", "PULLDN", "Digital Pulldown", kDigital, "Pull-down to a '0' of the I/O model's strength",
         {{0, -2}}, 1, 1},
        {"Delay Line", "DLYLINE", "Delay Line", kDigital, "Digital delay line: the input after its timing model's delay",
         {{0, 0}, {6, 0}}, 1, 1},
        {"Digital Switch", "DIGITAL SWITCH", "Digital Switch", kDigital, "Switch that drives a '1' or a '0' (its STATE)",
         {{4, 0}}, 1, 1},
        {"Digital State", "DIGITAL STATE", "Digital State", kDigital, "Fixed digital state: drives its VALUE",
         {{4, 0}}, 1, 1},
    };
    p.insert(p.end(), rest.begin(), rest.end());
    return p;
  }();
  return parts;
}

// The two-port network of a Touchstone file: port 1 (1P, 1M) on the left, port 2 (2P, 2M)
// on the right; two ports (data1). Its group comes last, after the components that tool
// buttons and older settings number by their place in the Component menu.
const Part& TwoPort() {
  // The final 2 is the port count and lands in data1; outputs stays zero. The pins run 1P, 1M, 2P,
  // 2M, so {6, 4} is 2M, at the lead ending at (48, 32).
  static const Part part = {"N-Port", "N_PORT", "N-Port 2", kNetworks,
                            "Two-port network from a Touchstone file named by FILE (the program's example: "
                            "example_rlc.s2p)",
                            {{0, 0}, {0, 4}, {6, 0}, {6, 4}}, 2};
  return part;
}

// A component of the table's part: its type, name, memo, group, shape name and pins.
bool DefinitionOf(const Part& part, ComponentDefinition& d) {
  d.type = FindElectricalTypeByName(part.type);
  // A type number of zero or less counts as not found.
  if (d.type <= 0) {
    std::fprintf(stderr, "'%s': no electrical type '%s'\n", part.name.c_str(), part.type.c_str());
    return false;
  }
  d.name = part.name;
  d.memo = part.memo;
  d.groupId = static_cast<std::int16_t>(part.group);
  d.shapeName = part.shape;
  d.data1 = static_cast<std::int16_t>(part.inputs);
  d.data2 = static_cast<std::int16_t>(part.outputs);
  // Only the position is set; the pin's name and kind keep the defaults of ComponentPin, unlike
  // the numbered pins of the subcircuits below.
  for (const Pin& pin : part.pins) {
    ComponentPin p;
    p.x = static_cast<std::int16_t>(pin.x);
    p.y = static_cast<std::int16_t>(pin.y);
    d.pins.push_back(p);
  }
  return true;
}

// A subcircuit block of n pins named 1 to n: the first half down the left side, the rest
// down the right (as the "Block n" shapes draw them).
ComponentDefinition SubcircuitBlock(int n) {
  // The group is left for the caller to set.
  ComponentDefinition d;
  d.type = kTypeSubckt;
  d.name = "Subckt " + std::to_string(n);
  d.memo = "Subcircuit block of " + std::to_string(n) + " pins (its NAME names the subcircuit)";
  // Must match the name that Block in program_shapes.cpp gives its drawing.
  d.shapeName = "Block " + std::to_string(n);
  // Rounds up, so an odd pin goes to the left. With n = 3, pins 1 and 2 are at (0, 0) and (0, 2)
  // and pin 3 at (6, 0). Block splits its leads by the same formula, and the two must change
  // together.
  const int left = (n + 1) / 2;
  for (int i = 0; i < n; ++i) {
    ComponentPin p;
    p.kind = 'a';
    p.name = std::to_string(i + 1);
    p.x = static_cast<std::int16_t>(i < left ? 0 : 6);
    // The right side starts again from the top: with n = 6, the pin with i = 5 gets y = 2 * (5 -
    // 3) = 4.
    p.y = static_cast<std::int16_t>(2 * (i < left ? i : i - left));
    d.pins.push_back(p);
  }
  return d;
}

// The operational amplifier symbol for a subcircuit with the usual five numbered nodes
// of amplifier macro models: 1 plus input, 2 minus input, 3 positive supply, 4 negative
// supply, 5 output.
ComponentDefinition OpampSubcircuit() {
  // Shares the "Opamp" shape with the built-in amplifier but not its pin order, which is plus,
  // minus, VEE, output, VCC.
  ComponentDefinition d;
  d.type = kTypeSubckt;
  d.name = "Opamp Subckt";
  d.memo = "Five-pin amplifier subcircuit: +in, -in, V+, V-, out (its NAME names the subcircuit)";
  d.shapeName = "Opamp";
  // Listed by node number, not by position: node 3 is the upper supply lead at {3, -1}, node 4 the
  // lower one at {3, 3}, and node 5 the output. The places themselves are those of the Opamp row
  // in the table.
  const std::int16_t places[5][2] = {{0, 2}, {0, 0}, {3, -1}, {3, 3}, {6, 1}};
  for (int i = 0; i < 5; ++i) {
    ComponentPin p;
    p.kind = 'a';
    p.name = std::to_string(i + 1);
    p.x = places[i][0];
    p.y = places[i][1];
    d.pins.push_back(p);
  }
  return d;
}

}  // namespace

// Stops at the first problem. A bad type name is met before any definition reaches the library; a
// wrong pin count or a missing shape is met in the last loop, when earlier definitions have
// already been added. The groups are in place by then in either case, so on false the caller
// should not use the library as complete.
bool MakeProgramComponents(ComponentLibraryFile& library, ShapeLibraryFile& shapes) {
  // Replaces any earlier group tree, whereas definitions are appended to those the library already
  // has.
  library.groupRoot = std::make_unique<ComponentGroup>();
  library.groupRoot->name = "Demo";
  for (std::size_t g = 0; g < std::size(kGroups); ++g) {
    auto group = std::make_unique<ComponentGroup>();
    group->name = kGroups[g];
    // The id equals the index in kGroups, which is what links a definition's groupId to its group.
    group->id = static_cast<std::int16_t>(g);
    // A plain back pointer; the root owns its children through their unique_ptr.
    group->parent = library.groupRoot.get();
    group->kind = 99;
    library.groupRoot->children.push_back(std::move(group));
  }
  // Definitions from all sources wait here so that one loop can apply the same checks and settings
  // to them.
  std::vector<ComponentDefinition> definitions;
  for (const Part& part : Parts()) {
    ComponentDefinition d;
    if (!DefinitionOf(part, d)) return false;
    definitions.push_back(std::move(d));
  }
  // The same sizes are listed in MakeProgramShapes; a size added only here would find no "Block n"
  // shape and end the run with false.
  for (int n : {2, 3, 4, 6, 8}) {
    definitions.push_back(SubcircuitBlock(n));
    definitions.back().groupId = kBlocks;
  }
  definitions.push_back(OpampSubcircuit());
  definitions.back().groupId = kBlocks;
  for (ComponentDefinition& d : MakeMsiComponents()) {
    // The group is set here whatever value the definition arrived with.
    d.groupId = kDigitalParts;
    definitions.push_back(std::move(d));
  }
  // Filled in place at the end of the list, which keeps the two-port behind every other component.
  if (!DefinitionOf(TwoPort(), definitions.emplace_back())) return false;
  for (ComponentDefinition& d : definitions) {
    // Palette 1 ("Analog") or 3 ("Digital"); part name and value shown on the schematic.
    const int palette = d.groupId == kDigital || d.groupId == kDigitalParts ? 3 : 1;
    // Assigns the whole mask, replacing any earlier value. The palette follows the group, not the
    // kind of signal: "Digital LED" is in the animated group and so gets palette 1.
    d.mask = static_cast<std::uint16_t>(palette | kMaskShowPart | kMaskShowValue);
    // Compares the count required for the definition with the pins it was given, so a row with a
    // pin too many or too few is caught here.
    if (GetComponentPinCount(d) != d.PinCount()) {
      std::fprintf(stderr, "'%s' needs %d pins\n", d.name.c_str(), GetComponentPinCount(d));
      return false;
    }
    const ShapeRecord* shape = FindShapeInLibrary(shapes, d.shapeName);
    if (!shape) {
      std::fprintf(stderr, "'%s': no shape '%s'\n", d.name.c_str(), d.shapeName.c_str());
      return false;
    }
    SetComponentShape(d, shape);
    // Both label steps work from the definition and its shape, so they come after the pins are in
    // place and the shape is known to exist.
    ChooseLabelOffsets(d, *shape);
    ChoosePinTextOffsets(d, *shape);
    // Moves the definition out, so nothing may use d after this line.
    library.definitions.push_back(std::move(d));
  }
  return true;
}

}  // namespace qv::symbols
