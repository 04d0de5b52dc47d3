#pragma once
// Checks and links that need the whole built circuit: inductor and voltage-source loops,
// node connection rules, the controlling elements of current-controlled switches, the
// lossy lines that share a model, and the warnings about AC sources and part names.
#include <string>
#include <vector>

#include "core/message_id.h"
#include "devices/device_list.h"

namespace qv {

struct CompileDocument;
struct CircuitElement;
struct Inductor;
struct ModelInstance;

inline constexpr MessageId kMsgCantFindSource = 10799;       // "%ECan't find the source '%s'."
inline constexpr MessageId kMsgFewConnections = 10842;       // "%ELess than two connections at analog node %s."
inline constexpr MessageId kMsgVoltageLoop = 10853;          // "%EInductor/voltage source loop found."
inline constexpr MessageId kMsgMissingWSource = 10854;       // "%EMissing voltage source in W Device."
inline constexpr MessageId kMsgOpenODeviceNode = 10855;      // "%ENo connections on O Device analog node '%s'."
inline constexpr MessageId kMsgNoSwitchInductor = 10865;     // "%ECan't find an inductor across switch input nodes."
inline constexpr MessageId kMsgPartNodeSameName = 10866;     // "%WPart and node have the same name."
inline constexpr MessageId kMsgZeroAcSources = 11891;        // "%WThe AC signal magnitudes of all sources ..."

// Control mode of a Switch device that a current through an inductor controls.
inline constexpr int kSwitchCurrentControl = 3;

// A test seam of the checks. The preferences and the program's state they read are the
// compile settings (netlist/reader/compile_settings.h).
struct PostBuildSettings {
  // Test seam: fails the next allocations of the checks' work arrays when positive.
  int failAllocations = 0;
};
PostBuildSettings& PostBuildOptions();

// A branch whose voltage the circuit fixes.
struct VoltageBranch {
  int a = 0, b = 0;
  const CircuitElement* part = nullptr;
};

// Fields of the device kinds that the links read through their owners' routines. Each is
// installed at start-up; a kind without its entry takes no part in the link that needs it.
struct PostBuildKindHooks {
  // Switch: its control mode, its two control nodes and where its controlling inductor goes.
  struct SwitchControl {
    int mode = 0;
    int node1 = 0, node2 = 0;
    Inductor** inductor = nullptr;
  };
  SwitchControl (*switchControl)(DeviceInstance& device) = nullptr;
  // CurrentSwitch: the field that holds its controlling source device.
  DeviceInstance** (*currentSwitchSource)(DeviceInstance& device) = nullptr;
  // LossyLine: the next line with the same model, the model's first line, and the TRN
  // model's lossless flag.
  DeviceInstance** (*nextLossyLine)(DeviceInstance& line) = nullptr;
  DeviceInstance** (*firstLossyLine)(ModelInstance& model) = nullptr;
  bool (*isLosslessModel)(const ModelInstance& model) = nullptr;
  // FunctionSource: whether its AC expression holder holds an expression.
  bool (*hasAcExpression)(const DeviceInstance& device) = nullptr;
};
PostBuildKindHooks& PostBuildKinds();

// The voltage-defined branches in the check's fixed order: inductors (unless
// .SKIP_L_LOOP was read), sine, pulse, user and SPICE voltage sources, then the voltage
// outputs and current-sense branches of the dependent, polynomial, Laplace, table and
// frequency-table sources, the function voltage sources and the sample-and-holds.
std::vector<VoltageBranch> CollectVoltageBranches();

// 15055 after reporting 10853 with the part of the branch that closed a loop.
MessageId CheckVoltageLoops(CompileDocument& document, int nodeCount);
// Nodes with too few connections (strict) or unconnected O devices; 15055 after the first.
MessageId CheckNodeConnections(CompileDocument& document, bool strict);
// Current-controlled switches find the inductor across their control nodes; every switch
// without one is reported (10865) and the result is then 15055.
MessageId LinkCurrentSwitchInductors(CompileDocument& document);
// W switches find the voltage source their REF attribute names; 15055 after the first
// failure (10854 or 10799).
MessageId ResolveCurrentSwitchSources(CompileDocument& document);
// Chains the lossy lines of every lossy TRN model instance in list order.
void GroupLossyLinesByModel();
// Warns once about the first part whose scoped name is also a node name; always 0.
MessageId WarnPartNodeSameName(CompileDocument& document);
// After an AC compile: warns when no source has an AC magnitude; the message box's answer.
MessageId WarnZeroAcSources(CompileDocument& document);

// The name a message shows for a node: its name in the part's scope and page, else the
// number.
std::string NodeNameForMessage(CompileDocument& document, int node, const CircuitElement* part);

}  // namespace qv
