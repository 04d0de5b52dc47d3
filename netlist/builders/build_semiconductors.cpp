/*
 * Builds diodes, JFETs, GaAs FETs and bipolar transistors, for netlist parts and for macro models
 * alike. The part functions expand the VALUE text, put the compile state's pin nodes into the
 * builder's order and pass model type -1, which makes the builder work on the current compile
 * part. A builder allocates its record, finds the model, scans the instance values, makes the
 * internal nodes and, when there is a part, links the device to it. It can return a record and
 * still set error, so callers must check error and not just the pointer.
 */
#include "netlist/builders/build_semiconductors.h"

#include <cmath>
#include <string>

#include "circuit/attribute_names.h"
#include "circuit/circuit_element.h"
#include "devices/model_type_table.h"
#include "devices/semiconductor_records.h"
#include "models/semiconductor_devices.h"
#include "models/temperature_update.h"
#include "netlist/builders/build_mosfets.h"
#include "netlist/builders/build_support.h"
#include "netlist/builders/component_loop.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/value_template.h"
#include "netlist/models/model_instance.h"
#include "netlist/models/model_preparation.h"
#include "netlist/models/model_statement.h"
#include "netlist/reader/compile_state.h"
#include "netlist/statements/options_table.h"

namespace qv {

namespace {

// The part comes from shared compile state, so it must be the one being built whenever a builder
// is called with model type -1. The const is cast away because linking and model lookup take a
// writable part.
CircuitElement* CurrentCompilePart() {
  return const_cast<CircuitElement*>(static_cast<const CircuitElement*>(Compile().g_currentCompilePart));
}

// The model of a part's own device (type -1) or of a macro model's device.
ModelInstance* DeviceModel(const CircuitElement* part, int modelType, MessageId& error) {
  if (modelType == -1) return part ? PartModelInstance(*part, error) : nullptr;
  ModelDocument* models = BuildModels();
  ModelInstance* instance = models ? GetModelInstance(*models, modelType, -1) : nullptr;
  if (!instance) error = kMsgAlreadyReported;
  return instance;
}

// An internal node for a series resistance that is not 0 (named after the part when the
// device is the part's own), else the pin's node; -1 when naming failed.
int SeriesNode(double resistance, int pin, const char* suffix, const CircuitElement* part) {
  // The test is for exactly 0, so a negative resistance gets its own node too.
  if (resistance == 0.0) return pin;
  if (part) return NewNamedInternalNode(1, pin, suffix, *part);
  return NewInternalNode();
}

MessageId BjtPart(CircuitElement& part, int type, const std::string&) {
  MessageId error = kMsgOk;
  const std::string value = ExpandedAttributeText(part, kAttrValue, error);
  if (error != kMsgOk) return error;
  const int* pins = Compile().g_pinNodes;
  const bool fourPins = type == kNpn4Type || type == kPnp4Type;
  // The pins come as collector, base, emitter and optional substrate, while BuildBjt takes base,
  // emitter, collector. A three-pin part has its substrate on node 0.
  BuildBjt(pins[1], pins[2], pins[0], fourPins ? pins[3] : 0, value, -1, type, error);
  return error;
}

MessageId JunctionFetPart(CircuitElement& part, int type, const std::string&) {
  MessageId error = kMsgOk;
  const std::string text = ExpandedAttributeText(part, kAttrValue, error);
  if (error != kMsgOk) return error;
  const int* pins = Compile().g_pinNodes;
  BuildJfet(pins[1], pins[0], pins[2], -1, type, text, error);
  return error;
}

MessageId DiodePart(CircuitElement& part, int, const std::string&) {
  MessageId error = kMsgOk;
  const std::string value = ExpandedAttributeText(part, kAttrValue, error);
  if (error != kMsgOk) return error;
  const int* pins = Compile().g_pinNodes;
  BuildDiode(pins[0], pins[1], value, -1, nullptr, error);
  return error;
}

}  // namespace

// The part's MODEL looked up among the model types its letter binds to (a Q part takes
// NPN, PNP or LPNP models, whatever its own type): the first type that has the model is
// the device's. A model of none of them is reported as missing.
ModelInstance* BoundModelInstance(CircuitElement& part, std::initializer_list<int> types, int* boundType,
                                  MessageId& error) {
  MessageId expandError = kMsgOk;
  const std::string name = ExpandedAttributeText(part, kAttrModel, expandError);
  if (expandError != kMsgOk) {
    error = ReportPartMessage(expandError != kMsgAlreadyReported, &part, expandError);
    return nullptr;
  }
  ModelDocument* models = BuildModels();
  if (models && !name.empty()) {
    const int scope = PartScope(part);
    // The order of types decides when several tables hold the name: for a bipolar part an NPN
    // model is taken before a PNP one. A failed lookup ends the search, while a row below 0 only
    // moves on to the next type.
    for (int type : types) {
      int failed = 0;
      const int row = ResolveModelName(*models, type, scope, name, &failed);
      if (failed) {
        error = kMsgAlreadyReported;
        return nullptr;
      }
      if (row < 0) continue;
      *boundType = type;
      ModelInstance* instance = GetModelInstance(*models, -1, row);
      if (!instance) error = kMsgAlreadyReported;
      return instance;
    }
  }
  return PartModelInstance(part, error);
}

int BoundElectricalType(int modelType, bool fourPinBipolar) {
  const int type = ModelTypeTable[modelType].partType;
  if (!fourPinBipolar) return type;
  return type == kNpnType ? kNpn4Type : kPnp4Type;
}

// Defaults are stored before the scan, so an empty text gives area 1, off 0 and zero initial
// values. ic2 picks the form: null for a diode with its single initial value, else the two-value
// template, whose first value goes to ic1 and second to ic2.
MessageId ScanFetValue(const CircuitElement* part, double* ic2, int* off, double* ic1, double* area,
                       std::string_view text) {
  *off = 0;
  *area = 1.0;
  *ic1 = 0.0;
  const std::string copy(text);
  if (ic2) {
    *ic2 = 0.0;
    return ScanValueTemplate(part, kBipolarTemplate, copy.c_str(), area, off, ic1, ic2);
  }
  return ScanValueTemplate(part, kDiodeTemplate, copy.c_str(), area, off, ic1);
}

Diode* BuildDiode(int anode, int cathode, std::string_view valueText, int modelType, ModelInstance* model,
                  MessageId& error) {
  // A diode with both ends on one node is left out: null comes back with no error, so callers have
  // to expect it.
  if (anode == cathode) return nullptr;
  CircuitElement* part = modelType == -1 ? CurrentCompilePart() : nullptr;
  auto* d = AllocateRecord<Diode>(DeviceKind::Diode, kTagOther, nullptr, error);
  if (!d) return nullptr;
  // A model passed in wins over the lookup; the opamp macro model shares one diode model among its
  // five diodes this way.
  if (!model) model = DeviceModel(part, modelType, error);
  if (!model) return d;
  d->header.model = model;
  d->icGiven = valueText.find("IC") != std::string_view::npos;
  MessageId r = ScanFetValue(part, nullptr, &d->off, &d->initialVoltage, &d->area, valueText);
  d->sequence = DeviceCount(DeviceKind::Diode);
  d->cathode = cathode;
  d->internalAnode = anode;
  if (r == kMsgOk && part) r = LinkDeviceToPart(&d->header, kDiodeType, model, nullptr, *part);
  if (r == kMsgOk) {
    // The negated test refuses a NaN area as well as zero and negative ones.
    if (!(d->area > 0.0)) {
      r = ReportPartMessage(part != nullptr, part, kMsgAreaMustBePositive);
    } else if (part) {
      const double rs = ModelParameter(model, kDioRs, 0.0);
      // The area scales the resistance: an RS of 10 with area 2 counts as 5, which asks for an
      // internal node. A negative node number means that naming failed.
      d->internalAnode = NewNamedInternalNode(rs / d->area != 0.0 ? 1 : 0, anode, "_Pside", *part);
      if (d->internalAnode < 0) r = kMsgAlreadyReported;
    } else if (ModelParameter(model, kDioRs, 0.0) != 0.0) {
      d->internalAnode = NewInternalNode();
    }
  }
  d->anode = anode;
  if (r != kMsgOk && error == kMsgOk) error = r;
  return d;
}

JunctionFet* BuildJfet(int gate, int drain, int source, int modelType, int electricalType, std::string_view valueText,
                       MessageId& error) {
  const bool gaas = electricalType == kGaasFetType;
  const DeviceKind kind = gaas ? DeviceKind::GaasFet : DeviceKind::Jfet;
  CircuitElement* part = modelType == -1 ? CurrentCompilePart() : nullptr;
  auto* f = AllocateRecord<JunctionFet>(kind, kTagOther, nullptr, error);
  if (!f) return nullptr;
  int bound = modelType;
  ModelInstance* model = nullptr;
  // A macro model's device uses the given type. A GaAs part takes only its own model type, while a
  // JFET part tries NJF first and then PJF, and bound records which one matched.
  if (!part) model = DeviceModel(nullptr, modelType, error);
  else if (gaas) bound = kModelGasfet, model = PartModelInstance(*part, error);
  else model = BoundModelInstance(*part, {kModelNjf, kModelPjf}, &bound, error);
  if (!model) return f;
  f->header.model = model;
  f->sequence = DeviceCount(kind);
  // The sign follows the model that was found and not the part's type: a part of kNjfetType with a
  // PJF model gets -1.
  f->polarity = bound == kModelPjf ? -1.0 : 1.0;
  f->icGiven = valueText.find("IC") != std::string_view::npos;
  // For FETs the first IC value is vds and the second vgs, so icVds goes in the ic1 place and
  // icVgs in ic2.
  MessageId r = ScanFetValue(part, &f->icVgs, &f->off, &f->icVds, &f->area, valueText);
  // A negative area is refused like a zero one: it would turn every current around.
  if (r == kMsgOk && !(f->area > 0.0)) r = ReportPartMessage(part != nullptr, part, kMsgAreaMustBePositive);
  if (r == kMsgOk) {
    f->gate = f->gateInternal = gate;
    f->drain = drain;
    f->source = source;
    const int rd = gaas ? int{kGRd} : int{kJRd}, rs = gaas ? int{kGRs} : int{kJRs};
    // Of the two kinds, only the GaAs FET can have a separate internal gate node; a JFET's stays
    // on the gate pin.
    if (gaas && ModelParameter(model, kGRg, 0.0) != 0.0) f->gateInternal = NewInternalNode();
    f->drainInternal = ModelParameter(model, rd, 0.0) != 0.0 ? NewInternalNode() : f->drain;
    f->sourceInternal = ModelParameter(model, rs, 0.0) != 0.0 ? NewInternalNode() : f->source;
    if (part) r = LinkDeviceToPart(&f->header, gaas ? electricalType : BoundElectricalType(bound, false), model,
                                   nullptr, *part);
  }
  if (r != kMsgOk && error == kMsgOk) error = r;
  return f;
}

Bjt* BuildBjt(int base, int emitter, int collector, int substrate, std::string_view valueText, int modelType,
               int electricalType, MessageId& error) {
  CircuitElement* part = modelType == -1 ? CurrentCompilePart() : nullptr;
  auto* q = AllocateRecord<Bjt>(DeviceKind::Bjt, kTagOther, nullptr, error);
  if (!q) return nullptr;
  int bound = modelType;
  ModelInstance* model = part ? BoundModelInstance(*part, {kModelNpn, kModelPnp, kModelLpnp}, &bound, error)
                              : DeviceModel(nullptr, modelType, error);
  if (!model) return q;
  q->header.model = model;
  q->modelType = bound;
  q->sequence = DeviceCount(DeviceKind::Bjt);
  q->baseInternal = SeriesNode(ModelParameter(model, kQRb, 0.0), base, "_base", part);
  q->emitterInternal = SeriesNode(ModelParameter(model, kQRe, 0.0), emitter, "_emitter", part);
  q->collectorInternal = SeriesNode(ModelParameter(model, kQRc, 0.0), collector, "_collector", part);
  MessageId r = q->baseInternal < 0 || q->emitterInternal < 0 || q->collectorInternal < 0 ? kMsgAlreadyReported
                                                                                           : kMsgOk;
  q->collector = collector;
  q->base = base;
  q->emitter = emitter;
  q->substrate = substrate;
  q->polarity = bound == kModelNpn ? 1.0 : -1.0;
  q->icGiven = valueText.find("IC") != std::string_view::npos;
  // Here the first IC value is vbe and the second vce.
  if (r == kMsgOk) r = ScanFetValue(part, &q->icVce, &q->off, &q->icVbe, &q->area, valueText);
  // The linked type joins the model's polarity with the part's pin count: a kNpn4Type part bound
  // to a PNP model becomes kPnp4Type.
  if (r == kMsgOk) {
    if (!(q->area > 0.0))
      r = ReportPartMessage(part != nullptr, part, kMsgAreaMustBePositive);
    else if (part)
      r = LinkDeviceToPart(&q->header,
                           BoundElectricalType(bound, electricalType == kNpn4Type || electricalType == kPnp4Type),
                           model, nullptr, *part);
  }
  if (r != kMsgOk && error == kMsgOk) error = r;
  return q;
}

MessageId UpdateSemiconductorModels(double temperature) {
  MessageId result = kMsgOk;
  if (ModelDocument* models = BuildModels()) result = PrepareOtherModelTypes(*models, temperature);
  // The update runs in the initializer of the if, so it happens even after an earlier failure; the
  // condition only decides whether its result is stored. A failure in one model family thus does
  // not keep the others from being updated.
  if (MessageId r = UpdateDiodeModels(); result == kMsgOk) result = r;
  const ModelDocument* models = BuildModels();
  if (MessageId r = UpdateGaasFetModels(models && models->keepResistances); result == kMsgOk) result = r;
  return result;
}

// MOSFET parts are registered here too, with the builder from build_mosfets.h. The temperature
// hook is a single slot, which this call overwrites.
void InstallSemiconductorBuilders() {
  SetComponentBuilder(kDiodeType, DiodePart, false);
  for (int type : {kNpnType, kPnpType, kNpn4Type, kPnp4Type}) SetComponentBuilder(type, BjtPart, false);
  for (int type : {kNjfetType, kPjfetType, kGaasFetType}) SetComponentBuilder(type, JunctionFetPart, false);
  for (int type : {kPmosType, kNmosType}) SetComponentBuilder(type, BuildMosfet, false);
  TemperatureHookTable().modelSteps = UpdateSemiconductorModels;
}

}  // namespace qv
