#pragma once
// Builders of the junction semiconductors: diodes and bipolar transistors, as parts of
// their own or as devices inside a built-in macro model, and the instance-value scanner
// they share.
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "core/message_id.h"

namespace qv {

struct Bjt;
struct CircuitElement;
struct Diode;
struct JunctionFet;
struct ModelInstance;

inline constexpr MessageId kMsgAreaMustBePositive = 10840;  // "%EArea must be positive."

// Electrical types of the bipolar parts.
inline constexpr int kNpnType = 6, kPnpType = 7, kNpn4Type = 36, kPnp4Type = 38;
// Electrical types of the junction FETs.
inline constexpr int kPjfetType = 24, kNjfetType = 25, kGaasFetType = 48;
// Electrical types of the MOSFETs, and the allocation tag of their devices.
inline constexpr int kPmosType = 8, kNmosType = 9;
inline constexpr std::int32_t kTagMosfet = 33;

// The part's MODEL looked up among the model types its letter binds to (a Q part takes
// NPN, PNP or LPNP models, whatever its own type): the first type that has the model is
// the device's (boundType). A model of none of them is reported as missing.
ModelInstance* BoundModelInstance(CircuitElement& part, std::initializer_list<int> types, int* boundType,
                                  MessageId& error);

// The electrical type a part of the N/P pairs takes from the model type it bound to (an M
// part with a PMOS model is a PMOS part; a four-pin bipolar part is NPN4 or PNP4), as the
// end of the SPICE text pass binds it; the device is linked to the part as that type.
int BoundElectricalType(int modelType, bool fourPinBipolar);

// Reads "[area] [OFF] [IC=v1[,v2]]" (the second IC only when ic2 is given): OFF 0, area
// 1.0 and the ICs 0 first. 0, or 15055 after a reported error.
MessageId ScanFetValue(const CircuitElement* part, double* ic2, int* off, double* ic1, double* area,
                       std::string_view text);

// A diode from anode to cathode. modelType -1: the part's own diode (model from its MODEL
// attribute, linked to the part); otherwise a device of a macro model with a default
// model of that type, or with the given model instance. Null without a device (shared
// pins) or after an allocation failure; error holds the first failure.
Diode* BuildDiode(int anode, int cathode, std::string_view valueText, int modelType, ModelInstance* model,
                  MessageId& error);

// A JFET (electrical types NJFET, PJFET) or GaAsFET. modelType -1: the part's own (a J
// part's MODEL may name an NJF or PJF model, which sets the polarity); otherwise a macro
// model's device with a default model of that type. Internal drain and source (and the
// GaAsFET's gate) nodes for the series resistances that are not 0.
JunctionFet* BuildJfet(int gate, int drain, int source, int modelType, int electricalType, std::string_view valueText,
                       MessageId& error);

// A bipolar transistor. modelType -1: the part's own (its MODEL may name an NPN, PNP or
// LPNP model, which sets the polarity); otherwise a macro model's device with a default
// model of that type. The substrate is 0 for three-pin parts.
Bjt* BuildBjt(int base, int emitter, int collector, int substrate, std::string_view valueText, int modelType,
              int electricalType, MessageId& error);

// The temperature update's model steps of the semiconductor models that the compiler
// prepares (bipolar, JFET and MOSFET units and defaults, diode limits and breakdown).
MessageId UpdateSemiconductorModels(double temperature);

// Installs the builders of the semiconductor electrical types and the model steps.
void InstallSemiconductorBuilders();

}  // namespace qv
