// Node connection rules and the two warnings of a finished compile (part and node with
// the same name, no AC signal).
#include "netlist/checks/post_build.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_model.h"
#include "circuit/compiler_node_names.h"
#include "circuit/electrical_types.h"
#include "circuit/node_names.h"
#include "circuit/pin_geometry.h"
#include "core/char_class.h"
#include "core/report_message.h"
#include "core/row_name_index.h"
#include "core/state_registry.h"
#include "devices/source_records.h"
#include "netlist/reader/compile_document.h"
#include "netlist/reader/compile_settings.h"
#include "netlist/reader/node_name_index.h"
#include "netlist/expansion/expand_records.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/expansion/expand_report.h"
#include "netlist/statements/text_node.h"

namespace qv {
namespace {

PostBuildSettings g_settings;

// The hashes of the node-name table's names as bits, made in one pass over the table: a
// name whose bit is clear is in no entry, so most parts of a large netlist are checked
// without a look-up in the node-name index (a cache miss each). A set bit is only a
// maybe: the look-up decides. Long names (deep in a hierarchy, where a name grows with
// the depth) are not hashed: the index finds them by scope and local name.
class NodeNameFilter {
 public:
  explicit NodeNameFilter(const std::vector<NodeNameEntry>& names) {
    std::size_t bits = 1024;
    while (bits < names.size() * 8) bits *= 2;
    words_.assign(bits / 64, 0);
    mask_ = bits - 1;
    for (const NodeNameEntry& entry : names) {
      if (entry.local || entry.text.size() > NodeNameIndex::kWholeNameLength) continue;
      const std::size_t bit = HashName(entry.text) & mask_;
      words_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
  }
  bool MayHold(std::string_view key) const {
    if (key.size() > NodeNameIndex::kWholeNameLength) return true;
    const std::size_t bit = HashName(key) & mask_;
    return (words_[bit / 64] >> (bit % 64)) & 1u;
  }

 private:
  std::vector<std::uint64_t> words_;
  std::size_t mask_ = 0;
};
PostBuildKindHooks g_kindHooks;

void ResetPostBuildSettings() { g_settings = PostBuildSettings{}; }
const bool g_registered = RegisterStateReset(&ResetPostBuildSettings);

// Electrical types the connection check treats specially.
constexpr int kTypeBattery = 1;
constexpr int kTypePulseSource = 13;
constexpr int kTypeUserSource = 16;
constexpr int kTypeSineSource = 17;
constexpr int kTypeFunctionVoltageSource = 37;
constexpr int kTypeAnalogState = 129;
constexpr int kTypeDcMotor = 145;
constexpr int kTypeTimer = 146;

// Parts whose node may legitimately have a single connection: sources and batteries
// drive a node on their own.
bool MayHaveOneConnection(int type) {
  switch (type) {
    case kTypeBattery: case kTypeAnalogState: case kTypePulseSource: case kTypeUserSource:
    case kTypeSineSource: case kSourceTypeVoltage: case kTypeFunctionVoltageSource:
      return true;
    default:
      return false;
  }
}

MessageId ReportNodeProblem(CompileDocument& document, MessageId id, int node,
                            const CircuitElement* part) {
  const std::string name = NodeNameForMessage(document, node, part);
  ReportMessage("NE", part, id, name.c_str());
  SetErrorSourcePart(document, part);
  return kMsgAlreadyReported;
}

bool RunInProgress() {
  const auto inProgress = Expansion().hooks.runInProgress;
  return inProgress && inProgress();
}

// True when no source of the circuit gives an AC signal.
bool AllAcSourcesZero() {
  if (DeviceCount(DeviceKind::SineSource) || DeviceCount(DeviceKind::PulseSource) ||
      DeviceCount(DeviceKind::UserSource))
    return false;
  if (DeviceCount(DeviceKind::FunctionSource)) {
    // Without the function sources' fields nothing can be said: no warning.
    const auto hasAc = g_kindHooks.hasAcExpression;
    if (!hasAc) return false;
    for (const DeviceInstance* f : Devices(DeviceKind::FunctionSource))
      if (hasAc(*f)) return false;
  }
  for (const SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource))
    if (s->parameters[kParamAcMagnitude] != 0.0) return false;
  return true;
}

}  // namespace

PostBuildSettings& PostBuildOptions() {
  (void)g_registered;
  return g_settings;
}

PostBuildKindHooks& PostBuildKinds() { return g_kindHooks; }

std::string NodeNameForMessage(CompileDocument& document, int node, const CircuitElement* part) {
  const int scope = document.expansion && part ? document.expansion->ScopeOfPart(part) : 1;
  std::string name = GetNodeName(node, scope, part ? part->page : 0, true);
  if (name.empty()) name = std::to_string(node);
  return name;
}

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
      lastPart[node] = &part;
      if (type == kTypeDigitalOutput && !strict) continue;
      const bool twice = (type == kTypeTimer && pin <= 2) || type == kTypeDcMotor;
      connections[node] += twice ? 2 : 1;
    }
  }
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

// Whether the node-name look-ups of this compile go through the text nodes' index, and
// the compiled scope names are the expansion's: a part's long name is then looked up by
// its scope and local name, without writing out the scope's path.
bool NodesIndexedByScope(const CompileDocument& document) {
  const CompilerNodeNames& nodes = CompilerNodes();
  const auto* index = nodes.nameIndex.target<int (*)(std::string_view)>();
  return index && *index == &FindTextNodeEntry && document.expansion &&
         nodes.scopePaths.size() == document.expansion->scopeTable.size();
}

MessageId WarnPartNodeSameName(CompileDocument& document) {
  int* warning = ProgramCompileSettings().partNodeSameWarning;
  if (!document.circuit || !*warning || RunInProgress()) return kMsgOk;
  const NodeNameFilter filter(CompilerNodes().g_nodeNames);
  const bool byScope = NodesIndexedByScope(document);
  std::string name;  // each part's name in upper case, in one buffer
  for (const CircuitElement& part : document.circuit->elements) {
    if (part.kind != kElementPart || !part.nameRegistered) continue;
    const int scope = document.expansion ? document.expansion->ScopeOfPart(&part) : 1;
    name.assign(GetAttributeValue(&part, AttributeKeyRef(kAttrPart)));
    for (char& c : name) c = UpperChar(c);  // as GetPartNameUpper
    bool same;
    if (byScope && scope != 0 && scope != 1 && name != "0" && TextNodeKeptByScope(document.expansion, scope, name.size())) {
      // Any page: the index answers the last entry of the name.
      same = FindTextNodeEntryInScope(document.expansion, scope, name) >= 0;
    } else {
      // At the top scope an upper-case ASCII name is its own node-name key (no copy).
      const bool ownKey = (scope == 0 || scope == 1) &&
                          std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
      if (name != "0" && !filter.MayHold(ownKey ? std::string_view(name) : std::string_view(NodeNameKey(name, scope)))) continue;
      same = FindNodeEntry(name, scope, -1) >= 0;
    }
    if (same) {
      ReportMessage("NEC", &part, kMsgPartNodeSameName, warning);
      break;
    }
  }
  return kMsgOk;
}

MessageId WarnZeroAcSources(CompileDocument&) {
  const CompileSettings& s = ProgramCompileSettings();
  if (DemoPlayerRunning() || BatchListRunning() || !*s.acSignalWarning) return kMsgOk;
  if (RunInProgress()) return kMsgOk;
  if (!AllAcSourcesZero()) return kMsgOk;
  return ReportMessage("EC", kMsgZeroAcSources, s.acSignalWarning);
}

}  // namespace qv
