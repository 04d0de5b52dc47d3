#include "netlist/builders/build_semiconductors.h"

#include <string>

#include "circuit/attribute_names.h"
#include "circuit/circuit_element.h"
#include "devices/semiconductor_records.h"
#include "models/semiconductor_devices.h"
#include "models/temperature_update.h"
#include "netlist/builders/build_support.h"
#include "netlist/builders/component_loop.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/value_template.h"
#include "netlist/models/model_instance.h"
#include "netlist/models/model_preparation.h"
#include "netlist/reader/compile_state.h"

namespace qv {

namespace {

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

MessageId DiodePart(CircuitElement& part, int, const std::string&) {
  MessageId error = kMsgOk;
  const std::string value = ExpandedAttributeText(part, kAttrValue, error);
  if (error != kMsgOk) return error;
  const int* pins = Compile().g_pinNodes;
  BuildDiode(pins[0], pins[1], value, -1, nullptr, error);
  return error;
}

}  // namespace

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
  if (anode == cathode) return nullptr;
  CircuitElement* part = modelType == -1 ? CurrentCompilePart() : nullptr;
  auto* d = AllocateRecord<Diode>(DeviceKind::Diode, kTagOther, nullptr, error);
  if (!d) return nullptr;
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
    if (!(d->area > 0.0)) {
      r = ReportPartMessage(part != nullptr, part, kMsgAreaMustBePositive);
    } else if (part) {
      const double rs = ModelParameter(model, kDioRs, 0.0);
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

MessageId UpdateSemiconductorModels(double temperature) {
  MessageId result = kMsgOk;
  if (ModelDocument* models = BuildModels()) result = PrepareOtherModelTypes(*models, temperature);
  if (MessageId r = UpdateDiodeModels(); result == kMsgOk) result = r;
  return result;
}

void InstallSemiconductorBuilders() {
  SetComponentBuilder(kDiodeType, DiodePart, false);
  TemperatureHookTable().modelSteps = UpdateSemiconductorModels;
}

}  // namespace qv
