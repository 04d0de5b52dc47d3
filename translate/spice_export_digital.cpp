// Digital primitives in the SPICE text export, in PSpice's digital form:
//   U<name> <kind>(<counts>) <power> <ground> <pins...>
//   + <timing model> <I/O model> [IO_LEVEL=n] [MNTYMXDLY=n]
// followed by the kind's own continuation lines (PLD files, stimulus commands, logic
// expressions, pin delays, constraints). N and O parts are PSpice's interface bridges.
#include <cctype>
#include <cstring>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "circuit/compiler_node_names.h"
#include "circuit/component_definition.h"
#include "circuit/electrical_types.h"
#include "circuit/node_names.h"
#include "core/text_utils.h"
#include "netlist/reader/netlist_source.h"
#include "translate/spice_export_settings.h"
#include "translate/spice_export_writer.h"

namespace qv {
namespace {

// Attribute ids the digital lines read.
enum : int {
  kDigFile = 4, kDigTimingModel = 6, kDigIoModel = 7, kDigMntymx = 8, kDigIoLevel = 9, kDigPower = 10,
  kDigGround = 11, kDigFormat = 12, kDigCommand = 13, kDigTimeStep = 14, kDigLogic = 15, kDigPinDelay = 16,
  kDigConstraint = 17, kDigData = 18, kDigSignames = 30, kDigIs = 35, kDigModel = 3, kDigValue = 2,
};

// How the kind's head names its counts.
enum class Head { Plain, Inputs, One, InputsOne, Pins, Pld, Stim, State, Fstim, LogicExp, PinDelay, Constraint, Bits };

// Ties an electrical type's name to the way its line is built. The head decides the count text
// after the kind and, in the second switch of WriteDigitalPrimitive, the continuation lines as
// well.
struct DigitalForm {
  const char* type;
  Head head;
};

// Searched by the exact spelling of the typeName in ElectricalTypeTable. A type with no row here
// makes WriteDigitalPrimitive return false, and its caller then writes the part as a comment
// block. N and O are handled before the search, so they have no row.
const DigitalForm kForms[] = {
    {"ADC", Head::Bits}, {"DAC", Head::Bits},
    {"BUF", Head::Plain}, {"INV", Head::Plain}, {"XOR", Head::Plain}, {"NXOR", Head::Plain},
    {"BUF3", Head::Plain}, {"INV3", Head::Plain}, {"XOR3", Head::Plain}, {"NXOR3", Head::Plain},
    {"DLYLINE", Head::Plain},
    {"AND", Head::Inputs}, {"NAND", Head::Inputs}, {"OR", Head::Inputs}, {"NOR", Head::Inputs},
    {"AND3", Head::Inputs}, {"NAND3", Head::Inputs}, {"OR3", Head::Inputs}, {"NOR3", Head::Inputs},
    {"BUFA", Head::One}, {"INVA", Head::One}, {"XORA", Head::One}, {"NXORA", Head::One},
    {"BUF3A", Head::One}, {"INV3A", Head::One}, {"XOR3A", Head::One}, {"NXOR3A", Head::One},
    {"JKFF", Head::One}, {"DFF", Head::One}, {"SRFF", Head::One}, {"DLTCH", Head::One},
    {"ANDA", Head::InputsOne}, {"NANDA", Head::InputsOne}, {"ORA", Head::InputsOne}, {"NORA", Head::InputsOne},
    {"AO", Head::InputsOne}, {"OA", Head::InputsOne}, {"AOI", Head::InputsOne}, {"OAI", Head::InputsOne},
    {"AND3A", Head::InputsOne}, {"NAND3A", Head::InputsOne}, {"OR3A", Head::InputsOne}, {"NOR3A", Head::InputsOne},
    {"PULLUP", Head::Pins}, {"PULLDN", Head::Pins},
    {"PLAND", Head::Pld}, {"PLOR", Head::Pld}, {"PLXOR", Head::Pld}, {"PLNAND", Head::Pld}, {"PLNOR", Head::Pld},
    {"PLNXOR", Head::Pld}, {"PLANDC", Head::Pld}, {"PLORC", Head::Pld}, {"PLXORC", Head::Pld},
    {"PLNANDC", Head::Pld}, {"PLNORC", Head::Pld}, {"PLNXORC", Head::Pld},
    {"STIM", Head::Stim}, {"DIGITAL STATE", Head::State}, {"FSTIM", Head::Fstim},
    {"LOGICEXP", Head::LogicExp}, {"PINDLY", Head::PinDelay}, {"CONSTRAINT", Head::Constraint},
};

const DigitalForm* FindForm(const char* typeName) {
  for (const DigitalForm& form : kForms)
    if (std::strcmp(form.type, typeName) == 0) return &form;
  return nullptr;
}

// Tells from the type's default attributes whether a kind has a given attribute at all, which an
// empty value alone would not show.
bool HasAttributeSlot(int type, int attribute) {
  for (int id : ElectricalTypeTable[type].defaultAttributes)
    if (id == attribute) return true;
  return false;
}

// Works on a copy, so the part keeps its text. A value of blanks comes back empty and gets the
// same defaults as a missing one.
std::string Value(const CircuitElement& part, int attribute) {
  std::string value = GetAttributeValue(&part, attribute);
  TrimSpace(value);
  return value;
}

// A supply given by name is used when the circuit has a node of that name, else ground.
std::string SupplyNode(const CircuitElement& part, int attribute, const char* fallback) {
  const std::string text = Value(part, attribute);
  // An empty value, or the default name in any letter case, gives the default in its own spelling,
  // with no search of the node table.
  if (text.empty() || EqualNoCase(text, fallback)) return fallback;
  for (const NodeNameEntry& entry : CompilerNodes().g_nodeNames)
    if (NodeEntryNameIs(entry, text, true)) return text;
  return "0";
}

// Ends the line even when both items are empty, so callers can begin the next "+" line straight
// after it. IoLevelItem leaves the newline to its caller.
std::string LevelItems(const CircuitElement& part) {
  std::string items;
  if (const std::string level = Value(part, kDigIoLevel); !level.empty()) items += " IO_LEVEL=" + level;
  if (const std::string delay = Value(part, kDigMntymx); !delay.empty()) items += " MNTYMXDLY=" + delay;
  return items + "\n";
}

std::string IoLevelItem(const CircuitElement& part) {
  const std::string level = Value(part, kDigIoLevel);
  return level.empty() ? std::string() : " IO_LEVEL=" + level;
}

// The timing model (for kinds that have one) and the I/O model.
std::string ModelPart(const CircuitElement& part) {
  std::string text;
  const int type = part.ElectricalType();
  // A kind with the slot but no value gets the word Model, giving "Model IO_STD" when the I/O
  // model is empty too; a kind without the slot gives "IO_STD" alone.
  if (HasAttributeSlot(type, kDigTimingModel)) {
    const std::string timing = Value(part, kDigTimingModel);
    text += (timing.empty() ? std::string("Model") : timing) + " ";
  }
  const std::string io = Value(part, kDigIoModel);
  return text + (io.empty() ? std::string("IO_STD") : io);
}

// The bits a FORMAT names: each digit is one radix group (1 binary, 3 octal, 4 hex).
int FormatWidth(const std::string& format) {
  // Adds the digits up: "44" gives 8 bits and "1111" gives 4. Text without digits, or with zeros
  // only, counts as one bit so that the width is at least 1.
  int bits = 0;
  for (char c : format)
    if (std::isdigit(static_cast<unsigned char>(c))) bits += c - '0';
  return bits > 0 ? bits : 1;
}

int CountPinKinds(const CircuitElement& part, char kind) {
  int count = 0;
  if (part.definition)
    for (int i = 0; i < part.definition->PinCount() && i < part.PinCount(); ++i)
      count += part.definition->pins[static_cast<std::size_t>(i)].kind == kind;
  return count;
}

// The part's pin names in a statement text become the names of the nodes on those pins.
std::string PinNamesToNodes(const CircuitElement& part, const std::string& text, const std::vector<std::string>& nodes) {
  if (!part.definition) return text;
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Characters that cannot begin a name, such as operators, blanks and digits, pass through one
    // at a time; a name is then taken whole, so a pin A does not touch the word AB.
    if (!(std::isalpha(c) || c == '_' || c == '$')) {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_' ||
                                 text[end] == '$'))
      ++end;
    const std::string word = text.substr(i, end - i);
    std::string replaced = word;
    // Names match in any letter case. The loop runs on after a match, so of two pins with the same
    // name the later one gives the node. The replacement goes straight to the output and is not
    // searched again, so a node that is named like another pin stays as it is.
    for (int pin = 0; pin < part.definition->PinCount() && pin < static_cast<int>(nodes.size()); ++pin)
      if (EqualNoCase(part.definition->pins[static_cast<std::size_t>(pin)].name, word))
        replaced = nodes[static_cast<std::size_t>(pin)];
    out += replaced;
    i = end;
  }
  return out;
}

std::string Node(const std::vector<std::string>& nodes, std::size_t i) { return i < nodes.size() ? nodes[i] : "0"; }

}  // namespace

bool WriteDigitalPrimitive(SpiceExportJob& job, std::string& line, const CircuitElement& part, int scope,
                           const std::string& name, const std::vector<std::string>& nodes) {
  (void)scope;
  // Here and at an unknown kind, false is returned before anything is added to the line, because
  // the caller then writes its comment block to the same text. On true the text is complete with
  // its newline.
  if (job.dialect == kDialectSpice2G) return false;
  const int type = part.ElectricalType();
  const std::string typeName = ElectricalTypeTable[type].typeName;
  const std::string modelName = Value(part, kDigModel);
  // The interface bridges put the digital node in DGTLNET: pin 3 of an N part, pin 2 of an O part.
  // The pins before it are written as ordinary nodes ahead of the model name.
  if (typeName == "N") {
    line += name + " " + Node(nodes, 0) + " " + Node(nodes, 1) + " " + Node(nodes, 2) + " " + modelName +
            " DGTLNET=" + Node(nodes, 3) + " " + ModelPart(part);
    if (const std::string is = Value(part, kDigIs); !is.empty()) line += " IS=" + is;
    line += "\n";
    return true;
  }
  if (typeName == "O") {
    line += name + " " + Node(nodes, 0) + " " + Node(nodes, 1) + " " + modelName + " DGTLNET=" + Node(nodes, 2) +
            " " + ModelPart(part) + "\n";
    return true;
  }
  const DigitalForm* form = FindForm(typeName.c_str());
  if (!form) return false;
  // The definition's data1 is the input count: 3 makes "AND(3)" and 2 makes "AO(2,1)".
  const int inputs = part.definition ? part.definition->data1 : 0;
  const int pins = part.PinCount();
  std::string head;
  switch (form->head) {
    case Head::Plain: head = typeName; break;
    case Head::Bits: case Head::Inputs: head = typeName + "(" + std::to_string(inputs) + ")"; break;
    case Head::One: head = typeName + "(1)"; break;
    case Head::InputsOne: head = typeName + "(" + std::to_string(inputs) + ",1)"; break;
    case Head::Pins: case Head::Fstim: case Head::Constraint: head = typeName + "(" + std::to_string(pins) + ")"; break;
    // Pins that are not inputs count as outputs, so 10 pins with 6 inputs give "(6,4)".
    case Head::Pld: case Head::LogicExp:
      head = typeName + "(" + std::to_string(inputs) + "," + std::to_string(pins - inputs) + ")";
      break;
    case Head::Stim: {
      const std::string format = Value(part, kDigFormat);
      head = "STIM(" + std::to_string(FormatWidth(format)) + "," + format + ")";
      break;
    }
    // A digital state is written as a one-bit stimulus whose single command, added in the second
    // switch, sets the value at time 0.
    case Head::State: head = "STIM(1,1)"; break;
    case Head::PinDelay:
      head = "PINDLY(" + std::to_string(CountPinKinds(part, 'o')) + "," + std::to_string(CountPinKinds(part, 'e')) +
             "," + std::to_string(CountPinKinds(part, 'r')) + ")";
      break;
  }
  line += name + " " + head + " " + SupplyNode(part, kDigPower, "$G_DPWR") + " " +
          SupplyNode(part, kDigGround, "$G_DGND");
  for (const std::string& node : nodes) line += " " + node;
  line += "\n+ " + ModelPart(part);
  // Every branch has to finish the text with a newline, since nothing is added after the switch.
  switch (form->head) {
    case Head::Pins: line += IoLevelItem(part) + "\n"; break;
    // LevelItems begins its items with a blank, so the last line reads "+ IO_LEVEL=1", or is a
    // bare "+" when there are none.
    case Head::Pld:
      line += "\n+ FILE=" + Value(part, kDigFile) + "\n+ DATA=" + Value(part, kDigData) + "\n+" + LevelItems(part);
      break;
    case Head::Stim: case Head::State: {
      line += IoLevelItem(part);
      const std::string step = Value(part, kDigTimeStep);
      if (form->head == Head::Stim && !step.empty() && step != "0") line += " TIMESTEP=" + step;
      line += "\n";
      line += form->head == Head::State ? "+ 0 " + Value(part, kDigValue) : "+ " + Value(part, kDigCommand);
      line += " \n";
      break;
    }
    case Head::Fstim:
      line += " FILE=" + Value(part, kDigFile) + " " + IoLevelItem(part) + " SIGNAMES=" + Value(part, kDigSignames) + "\n";
      break;
    // Expressions are written with the part's pin names, so they are translated to the nodes
    // already listed on the first line; PINDLY and CONSTRAINT do the same.
    case Head::LogicExp:
      line += LevelItems(part) + "+ " + PinNamesToNodes(part, Value(part, kDigLogic), nodes) + "\n";
      break;
    case Head::PinDelay:
      line += LevelItems(part) + "+ " + PinNamesToNodes(part, Value(part, kDigPinDelay), nodes) + "\n";
      break;
    case Head::Constraint:
      line += LevelItems(part) + "+ " + PinNamesToNodes(part, Value(part, kDigConstraint), nodes) + "\n";
      break;
    default: line += LevelItems(part); break;
  }
  return true;
}

}  // namespace qv
