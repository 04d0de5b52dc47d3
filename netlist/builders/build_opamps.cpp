/*
 * Turns an opamp part into an Opamp record plus the devices around it. OpampPart marks the device
 * lists, lets BuildOpampDevices fill the record from the part's pins and model, and then gives the
 * part what was made since the mark. The model's level selects a stage builder or the macro model;
 * any other level adds no devices. The record is linked to the part last, so a build that fails
 * returns unlinked. Inside the macro model, later steps use the nodes and sources of earlier ones,
 * and the first failure is the one returned.
 */
#include "netlist/builders/build_opamps.h"

#include <cmath>
#include <cstdlib>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_element.h"
#include "core/last_error.h"
#include "core/report_message.h"
#include "devices/controlled_source_records.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "devices/opamp_records.h"
#include "devices/semiconductor_records.h"
#include "models/opamp_model.h"
#include "models/temperature_update.h"
#include "netlist/builders/build_semiconductors.h"
#include "netlist/builders/build_support.h"
#include "netlist/builders/component_loop.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/expand_records.h"

namespace qv {
namespace {

constexpr double kMacroThermalVoltage = 0.0259;
constexpr int kMacroNodeCount = 15;
// Slot 0 of both arrays stays unused: controls sit in 1 to 5, the constant term in coefficient 1
// and the linear terms in 2 to 6. The five-input gain stage fills this room completely, so a sixth
// input needs both sizes raised.
constexpr int kPolyControlRoom = 6, kPolyCoefficientRoom = 7;
constexpr double kInputCriticalVoltage = 0.7;
// Bipolar working slots the macro model's input transistors start with.
constexpr int kBjtVcritSlots[2] = {kQVcritBe, kQVcritBc};

int PinNode(const CircuitElement& part, int pin) { return pin < part.PinCount() ? part.pinNodes[pin] : 0; }

// Keeps the first failure; true while there is none.
bool Keep(MessageId& first, MessageId result) {
  if (result != kMsgOk && first == kMsgOk) first = result;
  return first == kMsgOk;
}

MessageId BuildLevel1(Opamp& o) {
  const OpampStageValues s = OpampStages(o);
  MessageId error = kMsgOk;
  NewResistor(o.out, 0, s.resistance, 0, error);
  o.stageTransconductance = s.transconductance;
  return error;
}

// Two poles: GBW / A and the second where the phase margin is met; the gain is spread
// over three equal stages.
MessageId BuildLevel2(Opamp& o) {
  const OpampStageValues s = OpampStages(o);
  o.x = NewInternalNode();
  o.y = NewInternalNode();
  MessageId error = kMsgOk;
  if (!(o.compensation[0] = NewCapacitor(0, o.x, s.c1, error))) return error;
  if (!(o.compensation[1] = NewCapacitor(0, o.y, s.c2, error))) return error;
  const int ends[3] = {o.x, o.y, o.out};
  for (int i = 0; i < 3; ++i)
    if (!(o.stageResistors[i] = NewResistor(ends[i], 0, s.resistance, 0, error))) return error;
  o.stageTransconductance = s.transconductance;
  return kMsgOk;
}

MessageId BuildOpampDevices(CircuitElement& part, int type) {
  MessageId error = kMsgOk;
  auto* o = AllocateRecord<Opamp>(DeviceKind::Opamp, kTagOther, nullptr, error);
  if (!o) return error;
  ModelInstance* model = PartModelInstance(part, error);
  if (!model) return error;
  o->header.model = model;
  o->inPlus = PinNode(part, 0);
  o->inMinus = PinNode(part, 1);
  o->positiveSupply = PinNode(part, 4);
  o->negativeSupply = PinNode(part, 2);
  o->out = PinNode(part, 3);
  // The cast drops any fraction, so a LEVEL of 2.7 builds level 2.
  o->level = static_cast<int>(OpampParameter(*o, kOpaLevel));
  MessageId result = kMsgOk;
  if (o->level == 1) {
    result = BuildLevel1(*o);
  } else if (o->level == 2) {
    result = BuildLevel2(*o);
  } else if (o->level == 3) {
    result = BuildOpampMacroModel(o->inPlus, o->inMinus, o->negativeSupply, o->out, o->positiveSupply, *o);
    // A condition of the model's parameters comes back unreported, so it is reported here against
    // the part unless the message is a silent one. The result then tells the caller that reporting
    // is done.
    if (result != kMsgOk) {
      SetLastErrorText(GetAttributeValue(&part, AttributeKeyRef(kAttrPart)));
      if (!IsSilentMessage(result)) ReportPartMessage(true, &part, result);
      return kMsgAlreadyReported;
    }
  }
  if (result != kMsgOk) return result;
  return LinkDeviceToPart(&o->header, type, model, nullptr, part);
}

// The devices around the opamp belong to its part (the reports name them by it).
MessageId OpampPart(CircuitElement& part, int type, const std::string&) {
  // The mark must be taken before the first device is made. Ownership is assigned on failure too,
  // since devices built before the failing one may already be on the lists.
  const DeviceListMark mark = MarkDeviceLists();
  const MessageId result = BuildOpampDevices(part, type);
  OwnDevicesSince(mark, part);
  return result;
}

}  // namespace

PolySource* NewPolySourceDevice(DeviceInstance* controllingDevice, int positive, int negative, int electricalType,
                                int inputCount, int coefficientCount, double gain, MessageId& error) {
  auto* s = AllocateRecord<PolySource>(DeviceKind::PolySource, kTagPolySource, ReleasePolySource, error);
  if (!s) return nullptr;
  // calloc leaves each control without a source and on node 0, and each coefficient 0, so callers
  // fill in only what they use.
  s->controls = static_cast<PolyControl*>(std::calloc(kPolyControlRoom, sizeof(PolyControl)));
  s->coefficients = static_cast<double*>(std::calloc(kPolyCoefficientRoom, sizeof(double)));
  if (!s->controls || !s->coefficients) {
    AbortOutOfMemory();
    error = kMsgAlreadyReported;
    return nullptr;
  }
  s->p = positive;
  s->m = negative;
  s->electricalType = electricalType;
  s->controlCount = inputCount;
  s->coefficientCount = coefficientCount + 1;
  s->gain = gain;
  s->controllingDevice = controllingDevice;
  const ExpansionCircuit* expansion = BuildExpansion();
  s->scope = expansion ? expansion->LastScope() : 1;
  return s;
}

MessageId BuildOpampMacroModel(int pin0, int pin1, int pin2, int pin3, int pin4, Opamp& o) {
  Temperatures().g_thermalVoltage = kMacroThermalVoltage;
  int n[kMacroNodeCount + 1] = {};
  for (int i = 1; i <= kMacroNodeCount; ++i) n[i] = NewInternalNode();
  double v[kBoyleValueCount] = {};
  if (MessageId r = SetUpOpampModel(o, v, 27.0)) return r;

  const int type = static_cast<int>(OpampParameter(o, kOpaType));
  // A type that is neither NPN nor PNP gets the JFET input pair. For NPN inputs the tail current
  // goes to the negative supply and the loads to the positive one; PNP and JFET inputs swap the
  // two.
  const bool npn = type == kOpampNpnInputs, bipolar = npn || type == kOpampPnpInputs;
  const int tail = npn ? pin2 : pin4, load = npn ? pin4 : pin2;
  BoyleDevices& b = o.boyle;
  MessageId first = kMsgOk;

  // The sources: tail current, the zero-volt sense of the second stage, the output swing
  // clamps, the current limits and the zero-volt sense of the output.
  b.emitterSource = NewVoltageSource(n[5], tail, 11, v[kBoyleIee], first);
  SpiceSource* secondStageSense = NewVoltageSource(n[6], 0, kSpiceVoltageSourceType, 0.0, first);
  b.clampSources[0] = NewVoltageSource(pin4, n[11], kSpiceVoltageSourceType, v[kBoyleVc], first);
  b.clampSources[1] = NewVoltageSource(n[12], pin2, kSpiceVoltageSourceType, v[kBoyleVe], first);
  b.clampSources[2] = NewVoltageSource(n[14], 0, kSpiceVoltageSourceType, std::fabs(v[kBoyleLimitCurrent1]), first);
  // The terminals are swapped against the source above, so n[15] lies below ground by the
  // magnitude: limits of 25 and -25 put n[14] at 25 V and n[15] at -25 V.
  b.clampSources[3] = NewVoltageSource(0, n[15], kSpiceVoltageSourceType, std::fabs(v[kBoyleLimitCurrent2]), first);
  SpiceSource* outputSense = NewVoltageSource(n[8], n[10], kSpiceVoltageSourceType, 0.0, first);
  // The controlled sources below take the addresses of these sources' headers, so a missing source
  // has to end the build here.
  if (first != kMsgOk) return first;

  // The controlled sources. The gain stage is driven by the second stage's current and,
  // for the limits, by the clamp and limit sources' currents.
  MessageId error = kMsgOk;
  if ((b.gainStage = NewPolySourceDevice(&secondStageSense->header, n[8], n[9], kTypeFIofI, 5, 5, 1.0, error))) {
    SpiceSource* const controls[5] = {secondStageSense, b.clampSources[0], b.clampSources[1], b.clampSources[2],
                                      b.clampSources[3]};
    const double terms[5] = {v[kBoyleGb], v[kBoyleMinusGb], v[kBoyleGbAgain], v[kBoyleGb], -v[kBoyleGb]};
    // Input j goes to control j + 1 and coefficient j + 2, so the second stage's current (j = 0)
    // pairs control 1 with coefficient 2, and the constant in coefficient 1 stays 0.
    for (int j = 0; j < 5; ++j) {
      b.gainStage->controls[j + 1].source = &controls[j]->header;
      b.gainStage->coefficients[j + 2] = terms[j];
    }
  }
  // Each group has its own error, and Keep stores only the first. A failure from here on does not
  // stop the build, so the remaining groups are still attempted.
  Keep(first, error);
  error = kMsgOk;
  // Holds n[9] midway between the supplies: 15 V and -15 V give 0 V, 12 V and 0 V give 6 V. The
  // minus nodes stay 0, so both supplies are measured against ground.
  if (PolySource* ground = NewPolySourceDevice(nullptr, n[9], 0, kTypeEVofV, 2, 2, 1.0, error)) {
    ground->controls[1].plus = pin4;
    ground->controls[2].plus = pin2;
    ground->coefficients[2] = ground->coefficients[3] = 0.5;
  }
  Keep(first, error);
  error = kMsgOk;
  // Turns the output current into a voltage on n[13], 1000 V per ampere, so 25 mA gives 25 V. The
  // diodes to n[14] and n[15] compare it with the limits.
  if (PolySource* limit = NewPolySourceDevice(&outputSense->header, n[13], 0, kTypeHVofI, 1, 1, 1.0, error)) {
    limit->controls[1].source = &outputSense->header;
    limit->coefficients[2] = 1000.0;
  }
  Keep(first, error);
  error = kMsgOk;
  if ((b.commonModeStage = NewPolySourceDevice(nullptr, 0, n[7], kTypeGIofV, 1, 1, 1.0, error))) {
    b.commonModeStage->controls[1].plus = n[5];
    b.commonModeStage->coefficients[2] = v[kBoyleGcm];
  }
  Keep(first, error);
  error = kMsgOk;
  if ((b.firstStage = NewPolySourceDevice(nullptr, n[7], 0, kTypeGIofV, 1, 1, 1.0, error))) {
    b.firstStage->controls[1].plus = n[1];
    b.firstStage->controls[1].minus = n[2];
    b.firstStage->coefficients[2] = v[kBoyleGa];
  }
  Keep(first, error);

  error = kMsgOk;
  b.excessPhaseCapacitor = NewCapacitor(n[1], n[2], v[kBoyleExcessPhaseCap], error);
  b.emitterCapacitor = NewCapacitor(n[5], n[9], v[kBoyleEmitterCap], error);
  b.compensationCapacitor = NewCapacitor(n[7], n[8], v[kBoyleC2], error);
  // rc1, rc2, re1, re2, ree, rp, rFixed in the order of their values.
  const int ends[7][2] = {{load, n[1]}, {load, n[2]}, {n[3], n[5]}, {n[4], n[5]},
                          {n[5], n[9]}, {pin4, pin2}, {n[7], n[6]}};
  // The values are read by stepping up from kBoyleRc1, so the rows of ends must keep the order of
  // that enumeration.
  for (int i = 0; i < 7; ++i) b.resistors[i] = NewResistor(ends[i][0], ends[i][1], v[kBoyleRc1 + i], 0, error);
  b.ro2 = NewResistor(n[8], n[9], v[kBoyleRo2], 0, error);
  b.ro1 = NewResistor(n[10], pin3, v[kBoyleRo1], 0, error);
  Keep(first, error);

  // The supply diode and the output clamps share one default diode model.
  error = kMsgOk;
  // With both supply pins on one node BuildDiode returns null without an error, and the four clamp
  // diodes are then left out as well.
  if (Diode* supply = BuildDiode(pin2, pin4, "", kModelDiode, nullptr, error); supply && supply->header.model) {
    ModelInstance* diodeModel = supply->header.model;
    // Conducts when the output rises above n[11], which lies kBoyleVc below the positive supply:
    // 15 V and 2 V put it at 13 V. The next diode does the same towards the negative supply.
    b.outputDiodes[0] = BuildDiode(pin3, n[11], "", kModelDiode, diodeModel, error);
    b.outputDiodes[1] = BuildDiode(n[12], pin3, "", kModelDiode, diodeModel, error);
    BuildDiode(n[13], n[14], "", kModelDiode, diodeModel, error);
    BuildDiode(n[15], n[13], "", kModelDiode, diodeModel, error);
  }
  Keep(first, error);

  // The input pair: pin 1 drives the first device, pin 0 the second.
  error = kMsgOk;
  if (!bipolar) {
    // Both P-channel devices get the same beta. The bipolar pair below takes one beta for each
    // device, and only its second device has kQIs overwritten.
    JunctionFet* j1 = BuildJfet(pin1, n[1], n[3], kModelPjf, kPjfetType, "", error);
    JunctionFet* j2 = BuildJfet(pin0, n[2], n[4], kModelPjf, kPjfetType, "", error);
    for (JunctionFet* j : {j1, j2})
      if (j && j->header.model) SetModelWorkingValue(*j->header.model, kJBeta, v[kBoyleBeta1]);
    b.inputDevices[0] = j1 ? &j1->header : nullptr;
    b.inputDevices[1] = j2 ? &j2->header : nullptr;
  } else {
    const int modelType = npn ? kModelNpn : kModelPnp, electricalType = npn ? kNpnType : kPnpType;
    Bjt* q1 = BuildBjt(pin1, n[3], n[1], 0, "", modelType, electricalType, error);
    Bjt* q2 = BuildBjt(pin0, n[4], n[2], 0, "", modelType, electricalType, error);
    if (q1 && q1->header.model) SetModelWorkingValue(*q1->header.model, kQBf, v[kBoyleBeta1]);
    if (q2 && q2->header.model) {
      SetModelWorkingValue(*q2->header.model, kQBf, v[kBoyleBeta2]);
      SetModelWorkingValue(*q2->header.model, kQIs, v[kBoyleIs2]);
    }
    for (Bjt* q : {q1, q2})
      if (q && q->header.model)
        for (int slot : kBjtVcritSlots) SetModelWorkingValue(*q->header.model, slot, kInputCriticalVoltage);
    b.inputDevices[0] = q1 ? &q1->header : nullptr;
    b.inputDevices[1] = q2 ? &q2->header : nullptr;
  }
  Keep(first, error);
  return first;
}

void InstallOpampBuilder() { SetComponentBuilder(kOpampType, OpampPart, false); }

}  // namespace qv
