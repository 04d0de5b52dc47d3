#include "expr/device_operands.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>

#include "expr/device_read_flags.h"
#include "core/analysis_kind.h"

namespace qv {

namespace {

InfixItem Item(int code, int precedence, std::string text) {
  InfixItem item;
  item.code = code;
  item.precedence = precedence;
  item.text = std::move(text);
  return item;
}

// The operand of one node: an AC solution index in AC, else a pointer into the solution.
InfixItem NodeOperand(const CompileContext& context, int node, const std::string& text) {
  const ExprRunData& rd = RunData();
  if (CurrentAnalysis().g_analysisKind == 1 && !context.unbound) {
    InfixItem item = Item(kOpSolutionIndex, 15, text);
    item.index = node;
    return item;
  }
  InfixItem item = Item(kOpDoublePtr, 15, text);
  if (context.unbound || !rd.solution.solution || node >= rd.solution.size)
    item.pointer = g_dummyOperandCell;
  else
    item.pointer = rd.solution.solution + node;
  return item;
}

std::string NodeName(int node) {
  const ExprCircuit* circuit = RunData().circuit;
  if (circuit && node >= 0 && node < static_cast<int>(circuit->nodeNames.size()))
    return circuit->nodeNames[node];
  return std::to_string(node);
}

void AppendVoltageDifference(const CompileContext& context, std::vector<InfixItem>& items,
                             int first, int second) {
  items.push_back(Item(kOpOpenParen, -2, "("));
  items.push_back(NodeOperand(context, first, "V(" + NodeName(first) + ")"));
  if (second >= 0) {
    items.push_back(Item(103, 10, "-"));
    items.push_back(NodeOperand(context, second, "V(" + NodeName(second) + ")"));
  }
  items.push_back(Item(kOpCloseParen, -2, ")"));
}

// The node a pin letter names, or -1.
int DevicePinNode(const ExprPart& part, char letter) {
  for (int i = 0; i < 4 && part.pinLetters[i]; ++i) {
    if (part.pinLetters[i] == letter) return part.nodes[i];
  }
  return -1;
}

bool SharesKinds(const ExprPart& part, std::uint32_t kinds) {
  return kinds == 0 || kinds == 0xFFFFFFFFu || (part.deviceKinds & kinds) != 0;
}

void MarkRead(CompileContext& context, ExprPart& part, bool both) {
  if (!context.deviceFlagMask) return;
  if (both) MarkPartReadBoth(part, context.deviceFlagMask);
  else MarkPartRead(part, context.deviceFlagMask);
}

// The slot of a transistor's pin current that a pin letter names: 0 to 3, -1 when the
// part keeps no pin currents (the part's one current serves), -2 for a letter that is
// not one of its pins.
int PinCurrentSlot(const ExprPart& part, char letter) {
  if (letter == ' ' || !part.currentPins[0]) return -1;
  for (int i = 0; i < 4 && part.currentPins[i]; ++i)
    if (part.currentPins[i] == letter) return i;
  return -2;
}

// The item reading a kept current: its AC pair in an AC run, else its present value.
InfixItem KeptCurrent(const CompileContext& context, double* current, double* acCurrent, const std::string& text) {
  const bool ac = (CurrentAnalysis().g_analysisKind == 1 || context.acMode) && acCurrent;
  InfixItem item = Item(ac ? kOpComplexPtr : kOpDoublePtr, 15, text);
  item.pointer = ac ? acCurrent : current;
  return item;
}

// The branch of a current-sense source in series with a pin of the part (function
// sources read a pin current through one), or -1.
int SensedBranch(ExprPart& part, int pin) {
  const ExprCircuit* circuit = RunData().circuit;
  return circuit && circuit->senseCurrent ? circuit->senseCurrent(part, pin) : -1;
}

// The node index a pin letter names (IB of a transistor); the first pin without one.
int PinNodeIndex(const ExprPart& part, char letter) {
  if (letter != ' ')
    for (int i = 0; i < 4 && part.pinLetters[i]; ++i)
      if (part.pinLetters[i] == letter) return i;
  return 0;
}

// I of a part: resistor from its node voltages, the branch of a current-sense source in
// series with the pin, a transistor's pin (IG, ID, IC ...) from its pin current,
// otherwise its branch or current slot.
MessageId AppendPartCurrent(CompileContext& context, std::vector<InfixItem>& items,
                            ExprPart& part, bool reversed, const std::string& text,
                            const std::string& function, char letter) {
  const int pin = PinCurrentSlot(part, letter);
  if (pin == -2) return ReportCompileError(context, 10416, function, part.name);
  // A branch current: a solution entry in an AC run, a node operand otherwise.
  auto appendBranch = [&](int index) {
    if (CurrentAnalysis().g_analysisKind == 1) {
      InfixItem item = Item(kOpSolutionIndex, 15, text);
      item.index = index;
      items.push_back(std::move(item));
    } else {
      items.push_back(NodeOperand(context, index, text));
    }
  };
  if (reversed) {
    items.push_back(Item(kOpOpenParen, -2, "("));
    items.push_back(Item(kOpUnaryMinus, 12, "-"));
  }
  if (part.electricalType == 2 && part.resistance) {
    items.push_back(Item(kOpOpenParen, -2, "("));
    AppendVoltageDifference(context, items, part.nodes[0], part.nodes[1]);
    items.push_back(Item(101, 11, "/"));
    InfixItem r = Item(kOpDoublePtr, 15, "R(" + part.name + ")");
    r.pointer = part.resistance;
    items.push_back(std::move(r));
    items.push_back(Item(kOpCloseParen, -2, ")"));
  } else if (const int sensed = SensedBranch(part, PinNodeIndex(part, letter)); sensed >= 0) {
    // A function source reads this pin: the sense source's branch current is a Newton
    // unknown, exact in every analysis.
    appendBranch(sensed);
  } else if (pin >= 0) {
    // A pin whose current the device does not keep for this run is refused rather than
    // read from another pin or from the DC solution.
    const bool ac = CurrentAnalysis().g_analysisKind == 1 || context.acMode;
    double* slot = ac ? part.acPinCurrents[pin] : part.pinCurrents[pin];
    if (!slot) return ReportCompileError(context, 10416, function, part.name);
    items.push_back(KeptCurrent(context, part.pinCurrents[pin], part.acPinCurrents[pin], text));
  } else if (part.branchIndex >= 0) {
    appendBranch(part.branchIndex);
  } else if (part.current || part.acCurrent) {
    items.push_back(KeptCurrent(context, part.current, part.acCurrent, text));
  } else {
    return ReportCompileError(context, 10416, function, part.name);
  }
  if (reversed) items.push_back(Item(kOpCloseParen, -2, ")"));
  MarkRead(context, part, false);
  return kMsgOk;
}

// The field a Q, C, X, L or R call reads.
double* PartField(ExprPart& part, int opcode) {
  switch (opcode) {
    case 19: return part.charge;
    case 20: return part.capacitance;
    case 21: return part.flux;
    case 22: return part.inductance;
    case 23: return part.resistance;
    default: return nullptr;
  }
}

}  // namespace

namespace {

// Look-ups of a table that search it row by row before its index is made: a few operands
// (a .PRINT of some node voltages) cost less than indexing a million names.
constexpr int kScansBeforeIndex = 4;

// The first row of a circuit table whose name equals name without case, or -1. After a few
// look-ups the circuit's index of the table is brought up to date first (a circuit of a
// million nodes would otherwise be searched whole for every operand); without memory for
// it the table is searched row by row.
template <typename Table, typename NameOf>
int FindTableName(ExprNameLookup& lookup, const Table& table, std::string_view name, const NameOf& nameOf) {
  const auto scan = [&] {
    for (std::size_t i = 0; i < table.size(); ++i)
      if (SameName(nameOf(static_cast<int>(i)), name, true)) return static_cast<int>(i);
    return -1;
  };
  try {
    if (lookup.table != static_cast<const void*>(table.data()) || lookup.rows > table.size()) {
      lookup.index.Clear();
      lookup.table = table.data();
      lookup.rows = 0;
      lookup.scans = 0;
    }
    if (lookup.rows == 0 && lookup.scans < kScansBeforeIndex) {
      ++lookup.scans;
      return scan();
    }
    for (; lookup.rows < table.size(); ++lookup.rows)
      lookup.index.AddIfAbsent(nameOf(static_cast<int>(lookup.rows)), static_cast<int>(lookup.rows), nameOf);
    return lookup.index.Find(name, nameOf);
  } catch (const std::bad_alloc&) {
    lookup = ExprNameLookup{};
    return scan();
  }
}

struct NodeNameOf {
  const std::vector<std::string>& names;
  std::string_view operator()(int row) const { return names[static_cast<std::size_t>(row)]; }
};
struct PartNameOf {
  const std::vector<ExprPart>& parts;
  std::string_view operator()(int row) const { return parts[static_cast<std::size_t>(row)].name; }
};

// The first part of the circuit named name (without case), or null.
ExprPart* FindPartNamed(ExprCircuit& circuit, std::string_view name) {
  std::vector<ExprPart>& parts = CircuitParts(circuit);
  const int row = FindTableName(circuit.partLookup, parts, name, PartNameOf{parts});
  return row < 0 ? nullptr : &parts[static_cast<std::size_t>(row)];
}

}  // namespace

int FindNodeNumber(const std::string& name) {
  ExprCircuit* circuit = RunData().circuit;
  if (!circuit) return -1;
  return FindTableName(circuit->nodeLookup, circuit->nodeNames, name, NodeNameOf{circuit->nodeNames});
}

ExprPart* FindFunctionPart(CompileContext& context, const std::string& name,
                           std::uint32_t kinds, const std::string& function, bool report,
                           MessageId* error) {
  ExprCircuit* circuit = RunData().circuit;
  ExprPart* found = nullptr;
  // Inside a subcircuit a name is first one of its own parts (named behind the scope of
  // the part whose expression this is), then a global one.
  const std::size_t scopeEnd = context.partName.rfind('.');
  if (circuit && context.scope > 1 && scopeEnd != std::string::npos)
    found = FindPartNamed(*circuit, context.partName.substr(0, scopeEnd + 1) + name);
  if (!found && circuit) found = FindPartNamed(*circuit, name);
  if (!found) {
    if (report && error) *error = ReportCompileError(context, 10412, name, function);
    return nullptr;
  }
  if (!SharesKinds(*found, kinds)) {
    if (report && error) *error = ReportCompileError(context, 10416, function, name);
    return nullptr;
  }
  return found;
}

bool DeclareLocalVariable(CompileContext& context, const std::string& name, InfixItem& item) {
  LocalNameTable* locals = context.locals;
  if (!locals || !locals->values || locals->count >= locals->capacity) return false;
  if (RunData().circuit && FindPartNamed(*RunData().circuit, name)) return false;
  int slot = locals->count++;
  if (static_cast<int>(locals->names.size()) <= slot) locals->names.resize(slot + 1);
  if (static_cast<int>(locals->classes.size()) <= slot) locals->classes.resize(slot + 1, 0x800);
  locals->names[slot] = name;
  locals->classes[slot] = 0x800;
  locals->values[slot] = 0;
  item = Item(kOpDoublePtr, 15, name);
  item.pointer = &locals->values[slot];
  return true;
}

MessageId ResolveDeviceFunction(CompileContext& context, std::vector<InfixItem>& items,
                                const SymbolEntry& row, const std::vector<std::string>& args,
                                const std::string& callText) {
  const std::string function = row.name;
  const int op = row.opcode;
  // Node arguments first.
  int nodes[2] = {-1, -1};
  int nodeCount = 0;
  ExprCircuit* circuit = RunData().circuit;
  bool nodeArgs = (row.kind & (kKindNodeArg | kKindNodeOrPart)) != 0;
  if (nodeArgs) {
    for (const std::string& arg : args) {
      // Inside a subcircuit a name is first its own node (or pin), then a global one.
      int node = -1;
      if (context.scope > 1 && circuit && circuit->nodeInScope) node = circuit->nodeInScope(arg, context.scope);
      if (node < 0) node = FindNodeNumber(arg);
      if (node < 0) break;
      nodes[nodeCount++] = node;
    }
  }
  if (nodeArgs && nodeCount > 0 && nodeCount < static_cast<int>(args.size()))
    return ReportCompileError(context, 10408, args[nodeCount], callText);

  if (nodeCount > 0 && op == 15) {
    AppendVoltageDifference(context, items, nodes[0], nodeCount > 1 ? nodes[1] : -1);
    return kMsgOk;
  }
  if (nodeCount == 1) return ReportCompileError(context, 10416, function, args[0]);
  if (nodeCount == 2) {
    // The one device between two nodes.
    ExprPart* device = nullptr;
    bool reversed = false;
    int found = 0;
    if (circuit) {
      for (ExprPart& part : CircuitParts(*circuit)) {
        if (!SharesKinds(part, row.deviceKinds)) continue;
        bool forward = part.nodes[0] == nodes[0] && part.nodes[1] == nodes[1];
        bool backward = part.nodes[0] == nodes[1] && part.nodes[1] == nodes[0];
        if (forward || backward) {
          ++found;
          device = &part;
          reversed = backward;
        }
      }
    }
    if (found == 0) return ReportCompileError(context, 10413, args[0], args[1], function);
    if (found > 1) return ReportCompileError(context, 10414, args[0], args[1], function);
    if (op == 16) return AppendPartCurrent(context, items, *device, reversed, callText, function, ' ');
    double* field = PartField(*device, op);
    if (!field) return ReportCompileError(context, 10416, function, device->name);
    InfixItem item = Item(kOpDoublePtr, 15, callText);
    item.pointer = field;
    items.push_back(std::move(item));
    return kMsgOk;
  }

  // One part argument.
  MessageId error = kMsgOk;
  ExprPart* part = FindFunctionPart(context, args[0], row.deviceKinds, function, true, &error);
  if (!part) return error ? error : ReportCompileError(context, 10412, args[0], function);
  char letter1 = function.size() > 1 ? static_cast<char>(function[1] - 'A' + 'a') : ' ';
  char letter2 = function.size() > 2 ? static_cast<char>(function[2] - 'A' + 'a') : ' ';
  // BSIM4 keeps no capacitance between two pins.
  if (op == 20 && part->deviceKind == static_cast<int>(DeviceKind::Bsim4Mosfet))
    return ReportCompileError(context, 10442, callText);
  if (circuit && circuit->deviceValue) {
    // The conductance rows keep their position among themselves in the row's target.
    const int position =
        op == 30 ? static_cast<int>(reinterpret_cast<std::intptr_t>(row.target) / static_cast<std::intptr_t>(sizeof(double))) : -1;
    if (double* value = circuit->deviceValue(*part, function, op, position)) {
      InfixItem item = Item(kOpDoublePtr, 15, callText);
      item.pointer = value;
      items.push_back(std::move(item));
      return kMsgOk;
    }
  }
  switch (op) {
    case 15: {
      int first = -1, second = -1;
      if (letter1 == ' ') {
        first = part->nodes[0];
        second = part->nodes[1];
      } else {
        first = DevicePinNode(*part, letter1);
        second = letter2 == ' ' ? -1 : DevicePinNode(*part, letter2);
        if (first < 0 || (letter2 != ' ' && second < 0))
          return ReportCompileError(context, 10416, function, args[0]);
      }
      AppendVoltageDifference(context, items, first, second);
      return kMsgOk;
    }
    case 16:
      return AppendPartCurrent(context, items, *part, false, callText, function, letter1);
    case 19: case 20: case 21: case 22: case 23: {
      double* field = PartField(*part, op);
      if (!field) return ReportCompileError(context, 10416, function, args[0]);
      InfixItem item = Item(kOpDoublePtr, 15, callText);
      item.pointer = field;
      items.push_back(std::move(item));
      return kMsgOk;
    }
    case 24: {
      // The AC power pass's complex power in an AC run, else the present power.
      const bool ac = CurrentAnalysis().g_analysisKind == 1 || context.acMode;
      int slot = letter1 == 'g' ? 0 : letter1 == 'd' ? 1 : letter1 == 's' ? 2 : -1;
      double* power = slot < 0 ? nullptr : ac ? part->acPowerSlots[slot] : part->powerSlots[slot];
      if (!power) return ReportCompileError(context, 10416, function, args[0]);
      InfixItem item = Item(kOpComplexPtr, 15, callText);
      item.pointer = power;
      items.push_back(std::move(item));
      MarkRead(context, *part, true);
      return kMsgOk;
    }
    case 17: case 18: case 180: case 181:
    case 560: case 561: case 562: case 563: case 564: case 565: case 566: case 567: {
      if (!part->core) return ReportCompileError(context, 10416, function, args[0]);
      items.push_back(Item(op, 14, function));
      items.push_back(Item(kOpOpenParen, -2, "("));
      InfixItem item = Item(kOpPartRef, 15, callText);
      item.pointer = part->core;
      items.push_back(std::move(item));
      items.push_back(Item(kOpCloseParen, -2, ")"));
      return kMsgOk;
    }
    default:
      return ReportCompileError(context, 10416, function, args[0]);
  }
}

}  // namespace qv
