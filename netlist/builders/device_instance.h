#pragma once
// What every device builder shares: the compile context (current part, pin nodes), the
// allocators of the kinds that builders also make as internal devices, internal node
// numbering and naming, linking a device to its part, attribute values and the one
// out-of-memory path.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/message_id.h"
#include "devices/device_expression.h"
#include "devices/passive_records.h"
#include "devices/source_records.h"
#include "devices/device_list.h"

namespace qv {

struct CircuitElement;
struct CompileDocument;
struct ExpansionCircuit;

inline constexpr MessageId kMsgMustSpecifyPartName = 10841;  // "%EMust specify part name."

// Allocation tags of the builders.
inline constexpr std::int32_t kTagResistor = 17;
inline constexpr std::int32_t kTagCapacitor = 4;
inline constexpr std::int32_t kTagInductor = 5;
inline constexpr std::int32_t kTagSpiceSource = 8;
inline constexpr std::int32_t kTagInductorCoupling = 44;
inline constexpr std::int32_t kTagMagneticCore = 40;
inline constexpr std::int32_t kTagUserSource = 21;
inline constexpr std::int32_t kTagPolySource = 7;
inline constexpr std::int32_t kTagOther = 0;

// Electrical type code of a SPICE voltage source (every current-sense source uses it).
inline constexpr int kSpiceVoltageSourceType = 30;
inline constexpr int kDiodeType = 5;

// Hooks of the name services other parts of the compiler provide.
struct DeviceBuildHooks {
  // The part-name check in the part's scope (reserved symbols, duplicates, illegal
  // characters); 0 or 15055 after reporting. Unset: every name passes.
  MessageId (*checkPartName)(const CircuitElement& part, std::string_view name, int mask) = nullptr;
  // Enters the part's upper-case name in its scope into the part-name index. Unset:
  // nothing is indexed.
  MessageId (*registerPartName)(CircuitElement& part, const ExpansionCircuit* circuit, int scope,
                                std::string_view name) = nullptr;
  // Test seam: fails the next allocations when positive (counted down per allocation).
  int failAllocations = 0;
};
DeviceBuildHooks& DeviceHooks();

// g_pinNodes = pins 0..3 of the current part (0 past its pin count).
void LoadPinNodes();

// A zeroed instance of the kind on its list, or null after the out-of-memory path
// (error 15055). The kind's list is made to hold records of recordSize, and a kind whose
// device model is not installed releases its instances with release.
DeviceInstance* AllocateDevice(DeviceKind kind, std::int32_t tag, MessageId& error);
DeviceInstance* AllocateDevice(DeviceKind kind, std::int32_t tag, std::size_t recordSize,
                               DeviceDestroyRoutine release, MessageId& error);
template <class Record>
Record* AllocateRecord(DeviceKind kind, std::int32_t tag, DeviceDestroyRoutine release, MessageId& error) {
  return reinterpret_cast<Record*>(AllocateDevice(kind, tag, sizeof(Record), release, error));
}

Resistor* NewResistor(int node1, int node2, double resistance, int flag, MessageId& error);
Capacitor* NewCapacitor(int node1, int node2, double capacitance, MessageId& error);
Inductor* NewInductor(double inductance, int node1, int node2, MessageId& error);
SpiceSource* NewVoltageSource(int positiveNode, int negativeNode, int typeCode, double dcValue,
                              MessageId& error);

// Leaves a copy of the expression text in the holder for the device-expression step
// (a text already there is replaced). 15055 after the out-of-memory path.
MessageId AppendExpressionText(std::string_view text, DeviceExpression& holder);
// In an AC analysis, the part's FREQ attribute (expanded) into the holder when it is not
// empty; nothing otherwise. 0 or the expansion's failure.
MessageId AppendAcFrequencyExpression(const CircuitElement& part, DeviceExpression& holder);

// The next node number after the circuit's highest one.
int NewInternalNode();
// Names an internal node <PART><suffix> in the part's scope, "_1", "_2" ... appended while
// the name is taken; the entry is marked generated.
MessageId NameInternalNode(const CircuitElement& part, std::string_view suffix, int node);
// value 0: the existing node; otherwise a new named internal node (-1 when naming failed).
int NewNamedInternalNode(int value, int existingNode, std::string_view suffix,
                         const CircuitElement& part);

// The attribute expanded in the part's scope and computed; nothing when error is set.
double EvaluatePartAttribute(const CircuitElement& part, int attributeId, MessageId& error);

// Links a device (null for macro and subcircuit parts) to its part, checks and registers
// the part's name, stores the part's compiler links and the device's power limit.
MessageId LinkDeviceToPart(DeviceInstance* device, int electricalType, void* modelInstance,
                           void* instanceData, CircuitElement& part);

// The shared out-of-memory path: reports 15002 (the failed compile releases what it made).
void AbortOutOfMemory();

// Test seam: whether a node-name entry was made by NameInternalNode; the reset of the
// node-name table forgets the marks.
bool IsGeneratedNodeName(int entry);
void ClearGeneratedNodeNames();

// The instance data a builder handed to LinkDeviceToPart (the part record has no field
// for it): the device itself for lines, the gain of a dependent source, null for most.
void SetPartInstanceData(CircuitElement& part, void* data);
// Test seam: what a builder handed over for the part.
void* PartInstanceData(const CircuitElement& part);
void ClearPartInstanceData();

// The devices a builder makes for a part without being the part's own (the transistors of
// an opamp's macro model, an LED's diode) belong to the part for the reports that name
// devices. Mark the lists before building; OwnDevicesSince gives the part-less devices
// added since then to the part (forgotten with the parts' instance data).
struct DeviceListMark {
  DeviceInstance* heads[kDeviceKindCount];
  DeviceInstance* tails[kDeviceKindCount];
};
DeviceListMark MarkDeviceLists();
void OwnDevicesSince(const DeviceListMark& mark, const CircuitElement& part);
// The part whose builder made the device; null when none did.
const CircuitElement* DeviceOwnerPart(const DeviceInstance& device);

}  // namespace qv
