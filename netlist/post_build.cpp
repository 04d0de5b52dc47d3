/*
 * Checks a built circuit before it is solved: voltage-defining branches must not form a loop, and
 * nodes need enough connections. The loop check reads the device lists, so the devices must have
 * been created by then, while the connection check walks the circuit's parts and pins. A failed
 * check shows its message, records the part as the error source and returns the already-reported
 * id, stopping at the first problem.
 */
#include "netlist/post_build.h"

#include <string>

#include "circuit/circuit_model.h"
#include "circuit/electrical_types.h"
#include "circuit/node_names.h"
#include "circuit/pin_geometry.h"
#include "core/report_message.h"
#include "netlist/compile_pipeline.h"
#include "netlist/compile_reset.h"
#include "netlist/compile_state.h"
#include "netlist/device_instance.h"
#include "netlist/expand_records.h"
#include "netlist/expand_scopes.h"
#include "solver/device_list.h"

namespace qv {
namespace {

// A static inside the function is created on first use, so collectors can be added even during
// static initialization.
std::vector<VoltageBranchCollector>& Collectors() {
  static std::vector<VoltageBranchCollector> collectors;
  return collectors;
}

// Electrical types the connection check treats specially.
constexpr int kTypeBattery = 1;
constexpr int kTypePulseSource = 13;
constexpr int kTypeUserSource = 16;
constexpr int kTypeSineSource = 17;
constexpr int kTypeFunctionVoltageSource = 37;
constexpr int kTypeAnalogState = 129;
constexpr int kTypeTimer = 146;
constexpr int kTypeDcMotor = 145;

bool MayHaveOneConnection(int type) {
  switch (type) {
    case kTypeBattery: case kTypeAnalogState: case kTypePulseSource: case kTypeUserSource:
    case kTypeSineSource: case kSpiceVoltageSourceType: case kTypeFunctionVoltageSource:
      return true;
    default:
      return false;
  }
}

MessageId ReportNodeProblem(CompileDocument& document, MessageId id, int node,
                            const CircuitElement* part) {
  const int scope = document.expansion && part ? document.expansion->ScopeOfPart(part) : 1;
  std::string name = GetNodeName(node, scope, part ? part->page : 0, true);
  // A node without a name is shown by its number.
  if (name.empty()) name = std::to_string(node);
  ReportMessage("NE", part, id, name.c_str());
  SetErrorSourcePart(document, part);
  return kMsgAlreadyReported;
}

}  // namespace

void AddVoltageBranchCollector(VoltageBranchCollector collector) {
  if (collector) Collectors().push_back(collector);
}

// The order matters: CheckVoltageLoops numbers the branches by their position here, and that
// decides which part of a loop is named.
std::vector<VoltageBranch> CollectVoltageBranches() {
  std::vector<VoltageBranch> branches;
  if (!Compile().g_skipInductorLoopCheck)
    for (auto* l : Devices<Inductor>(DeviceKind::Inductor))
      branches.push_back({l->p, l->m, l->header.part});
  for (auto* v : Devices<SpiceSource>(DeviceKind::SpiceSource))
    if (v->typeCode == kSpiceVoltageSourceType)
      branches.push_back({v->plus, v->minus, v->header.part});
  for (VoltageBranchCollector collector : Collectors()) collector(branches);
  return branches;
}

// Grows a tree of branches from each marked node. A label of 0 means not reached, -1 marks the
// start, and any other value is the number of the branch that reached the node. With two branches
// both between nodes 1 and 0, starting at 0, the first gives node 1 the label 1; the second then
// finds both ends reached and is reported.
MessageId CheckVoltageLoops(CompileDocument& document, int nodeCount) {
  if (nodeCount < 0) nodeCount = 0;
  const std::vector<VoltageBranch> branches = CollectVoltageBranches();
  const auto inRange = [nodeCount](int n) { return n >= 0 && n <= nodeCount; };
  std::vector<int> marks(static_cast<std::size_t>(nodeCount) + 1, 0);
  std::vector<int> labels(marks.size(), 0);
  for (const VoltageBranch& b : branches) {
    if (inRange(b.a)) marks[b.a] = 1;
    if (inRange(b.b)) marks[b.b] = 1;
  }
  // Each marked node serves as a start, so groups of branches that are not connected to each other
  // are covered too.
  for (int start = 0; start <= nodeCount; ++start) {
    if (!marks[start]) continue;
    std::fill(labels.begin(), labels.end(), 0);
    labels[start] = -1;
    for (bool changed = true; changed;) {
      changed = false;
      int number = 0;
      for (const VoltageBranch& b : branches) {
        // Counted before the range test, so a skipped branch still uses up its number and the
        // numbers stay the same in every pass.
        ++number;
        if (!inRange(b.a) || !inRange(b.b)) continue;
        // This branch itself reached one of its ends; without the test the next pass would take it
        // for a loop.
        if (labels[b.a] == number || labels[b.b] == number) continue;
        const bool reachedA = labels[b.a] != 0;
        const bool reachedB = labels[b.b] != 0;
        if (!reachedA && !reachedB) continue;  // waits for a later pass
        if (reachedA && reachedB) {
          // Both ends already reach the start through other branches: a loop.
          if (document.circuit) ReportMessage("NE", b.part, kMsgVoltageLoop);
          SetErrorSourcePart(document, b.part);
          return kMsgAlreadyReported;
        }
        // Only a node with label 0 is labelled, so each change uses up one node and the passes
        // come to an end.
        labels[reachedA ? b.b : b.a] = number;
        changed = true;
      }
    }
  }
  return kMsgOk;
}

// Strict mode reports a node with a single connection; otherwise only a node whose counted
// connections are zero and whose last part is a digital output is reported. Macro and subcircuit
// parts and digital pins are left out in both modes.
MessageId CheckNodeConnections(CompileDocument& document, bool strict) {
  CircuitModel* circuit = document.circuit;
  if (!circuit || circuit->nodeCount <= 0) return kMsgOk;
  const std::size_t size = static_cast<std::size_t>(circuit->nodeCount) + 1;
  std::vector<int> connections(size, 0);
  std::vector<const CircuitElement*> lastPart(size, nullptr);
  for (const CircuitElement& part : circuit->elements) {
    if (part.kind != kElementPart || part.PinCount() == 0) continue;
    const int type = part.ElectricalType();
    if (type == kTypeMacro || type == kTypeSubckt) continue;
    for (int pin = 0; pin < part.PinCount(); ++pin) {
      if (part.definition && IsDigitalPin(part, pin)) continue;
      const int node = part.pinNodes[pin];
      if (node < 0 || node >= static_cast<int>(size)) continue;
      // Set before the digital output is skipped, so that in non-strict mode a node with no other
      // connection still has a part to report.
      lastPart[node] = &part;
      if (type == kTypeDigitalOutput && !strict) continue;
      // These pins count double, so one of them alone already gives 2 and passes the strict test.
      const bool twice = (type == kTypeTimer && pin <= 2) || type == kTypeDcMotor;
      connections[node] += twice ? 2 : 1;
    }
  }
  // Starts at 1, so node 0 is not checked.
  for (int node = 1; node < static_cast<int>(size); ++node) {
    const CircuitElement* part = lastPart[node];
    if (!part) continue;
    const int type = part->ElectricalType();
    if (!strict) {
      if (connections[node] == 0 && type == kTypeDigitalOutput)
        return ReportNodeProblem(document, kMsgOpenODeviceNode, node, part);
    } else if (connections[node] == 1 && !MayHaveOneConnection(type)) {
      return ReportNodeProblem(document, kMsgFewConnections, node, part);
    }
  }
  return kMsgOk;
}

MessageId LinkCurrentSwitchInductors(CompileDocument&) { return kMsgOk; }

MessageId WarnPartNodeSameName(CompileDocument& document) {
  if (!document.circuit || !PipelineHooks().warnPartNodeSameName) return kMsgOk;
  for (const CircuitElement& part : document.circuit->elements) {
    if (part.kind != kElementPart || part.compilerText.empty()) continue;
    const int scope = document.expansion ? document.expansion->ScopeOfPart(&part) : 1;
    if (FindNodeEntry(GetPartNameUpper(&part), scope, -1) >= 0) {
      ReportMessage("NEC", &part, kMsgPartNodeSameName, &PipelineHooks().warnPartNodeSameName);
      // One warning is enough, however many parts share a name with a node; the result stays
      // kMsgOk.
      break;
    }
  }
  return kMsgOk;
}

MessageId WarnZeroAcSources(CompileDocument&) { return kMsgOk; }

}  // namespace qv
