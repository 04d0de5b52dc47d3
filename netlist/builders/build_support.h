#pragma once
// What the device builders share beyond the allocators: the circuit being compiled, a
// part's scope, its attributes expanded in that scope, its model, and the model-table
// row a part's model attribute names.
#include <string>
#include <string_view>

#include "core/message_id.h"
#include "netlist/builders/device_instance.h"

namespace qv {

struct CircuitElement;
struct CompileDocument;
struct ExpansionCircuit;
struct ModelDocument;
struct ModelInstance;
struct ModelPartRef;

inline constexpr MessageId kMsgMissingModel = 10834;  // "%EMissing model statement '%s'."

CompileDocument* BuildDocument();
ExpansionCircuit* BuildExpansion();
ModelDocument* BuildModels();

int PartScope(const CircuitElement& part);

// The attribute expanded in the part's scope for computing (ExpandPartAttributeValue);
// without an expander the attribute as written. On failure error is set, result empty.
std::string ExpandedAttributeValue(const CircuitElement& part, int attribute, MessageId& error);
// The attribute expanded without computing (names stay names).
std::string ExpandedAttributeText(const CircuitElement& part, int attribute, MessageId& error);

// A data file a part names (an N-port's Touchstone file, a stimulus or JEDEC file), as
// written: along the data path, else beside the circuit's own file (`circuitPath`),
// matched without regard to case where the name as written is not there; the name as
// written (quotes removed) when neither has it, so that opening it reports.
std::string ResolvePartDataFile(const std::string& circuitPath, std::string name);

// Stores an attribute of the part in the circuit being compiled (15055 after the
// out-of-memory path).
MessageId SetPartAttribute(CircuitElement& part, int attribute, std::string_view text);

// What model resolution needs of the part: its name, MODEL and I/O MODEL attributes, the
// model type of its electrical type and its scope.
ModelPartRef MakeModelPartRef(const CircuitElement& part);

// The model-table row that the part's attribute (MODEL, or I/O MODEL) names, looked up for
// the model type of the part's electrical type in the part's scope; -1 when none. A
// failure of the look-up itself is reported and sets error to 15055.
int ResolvePartModelRow(const CircuitElement& part, int attribute, MessageId& error);
// While one lives (the component loop), a model name that found no model is remembered
// and not searched for again as long as the model table keeps its size.
struct ModelNameMissMemo {
  ModelNameMissMemo();
  ~ModelNameMissMemo();
  ModelNameMissMemo(const ModelNameMissMemo&) = delete;
  ModelNameMissMemo& operator=(const ModelNameMissMemo&) = delete;
};
// The row the word would name as the part's MODEL attribute (expanded as that attribute
// would be); the part is not changed.
int ResolveModelWordRow(const CircuitElement& part, std::string_view word, MessageId& error);

// The resolved model of the part's MODEL attribute; null with error 15055 after the
// missing model was reported.
ModelInstance* PartModelInstance(const CircuitElement& part, MessageId& error);
// The instance of a model-table row; null with error 15055 (reported).
ModelInstance* RowModelInstance(int row, MessageId& error);

// A working parameter of a model; the fallback when the model, the slot or the value is
// missing.
double ModelParameter(const ModelInstance* model, int index, double fallback);

MessageId LinkDeviceWithModel(DeviceInstance& device, int electricalType, ModelInstance* model,
                              CircuitElement& part);

// A device of the kind that takes the part's MODEL: allocated (tag 0), its model resolved
// into its header, its nodes and values set by fill (device, model) -> MessageId, then
// linked to the part as the electrical type. 0, or 15055 after reporting.
template <class Record, class Fill>
MessageId BuildModelDevice(CircuitElement& part, DeviceKind kind, int electricalType, Fill fill) {
  MessageId error = kMsgOk;
  auto* device = AllocateRecord<Record>(kind, kTagOther, nullptr, error);
  if (!device) return error;
  ModelInstance* model = PartModelInstance(part, error);
  if (!model) return error;
  if (MessageId r = fill(*device, model)) return r;
  return LinkDeviceWithModel(device->header, electricalType, model, part);
}

// Reports a message about the part (its id and the printf arguments of its text) and
// records the part as the compile's error source; returns 15055. With report false
// nothing is shown and 15055 is returned all the same.
MessageId ReportPartMessage(bool report, const CircuitElement* part, MessageId id, const char* a = nullptr,
                            const char* b = nullptr);

}  // namespace qv
