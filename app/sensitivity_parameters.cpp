/*
 * Finds the numbers a sensitivity calculation varies, and writes new values into them.
 * DefaultSensitivitySelection builds entries from the compiled circuit, BindSensitivityEntry looks
 * up the value behind an entry and keeps its nominal, and SetSensitivityValue changes it and
 * updates what depends on it. An entry must be bound before it can be set. Part values are written
 * straight through the bound pointer, while model parameters are looked up by name again at every
 * write, because all models are first put back to their given values.
 */
#include "app/sensitivity_parameters.h"

#include <string>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_element.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "devices/passive_records.h"
#include "devices/source_records.h"
#include "models/temperature_update.h"
#include "netlist/dc_sweep_targets.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/expansion/part_name_check.h"
#include "netlist/models/model_document.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"
#include "solver/dc_sweep.h"
#include "solver/transient_run.h"

namespace qv {

namespace {

constexpr MessageId kMsgNotBound = 13583;
constexpr std::uint8_t kMainParameter = 0x01;  // second offer-flag byte: a main parameter

// A part's value: the passive value or a DC source level, null when the part has none
// that can be stepped (an expression drives it, or the source has another form).
double* PartValue(const CircuitElement* part) {
  // The result points into the live device record, so a write through it changes the circuit
  // itself, and the pointer must not outlive that record.
  for (Resistor* r : Devices<Resistor>(DeviceKind::Resistor))
    if (r->header.part == part) return r->v.valueExpression.tokenCount ? nullptr : &r->v.workingValue;
  for (Capacitor* c : Devices<Capacitor>(DeviceKind::Capacitor))
    if (c->header.part == part) return c->v.valueExpression.tokenCount ? nullptr : &c->v.workingValue;
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor))
    if (l->header.part == part) return l->v.valueExpression.tokenCount ? nullptr : &l->v.workingValue;
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource))
    if (s->header.part == part) return s->form == kFormDc ? &s->parameters[kParamDc] : nullptr;
  return nullptr;
}

// "TYPE NAME" of a model item.
bool SplitModelItem(const std::string& item, std::string& type, std::string& name) {
  // Splits at the first blank: "NPN QN" gives "NPN" and "QN". An item without a blank, or with
  // either half empty, is refused.
  const std::size_t blank = item.find(' ');
  if (blank == std::string::npos) return false;
  type = item.substr(0, blank);
  name = item.substr(blank + 1);
  TrimSpace(name);
  return !type.empty() && !name.empty();
}

// The model parameter's value as the .MODEL statement gives it: the nominal values are
// copied into the working ones first, then the temperatures are brought back.
double* ModelParameter(ModelDocument& models, const SteppingEntry& entry) {
  std::string type, name;
  if (!SplitModelItem(entry.name, type, name)) return nullptr;
  bool known = false;
  return FindDcSweepModelParameter(models, type, name, entry.parameter, &known);
}

// The first failure is returned at once, so the devices are not updated after the models have
// refused the temperature.
MessageId UpdateTemperatures() {
  double temperature = PlotRun().g_runTemperature;
  if (MessageId r = UpdateModelTemperatures(temperature)) return r;
  return UpdateDeviceTemperatures(temperature);
}

// The scoped name is used while an expansion circuit is current; otherwise the plain part
// attribute has to do.
std::string ScopedName(const CircuitElement* part) {
  const ExpansionCircuit* circuit = Expansion().g_currentCircuitDoc;
  return circuit ? GetScopedPartName(circuit, part) : GetAttributeValue(part, kAttrPart);
}

}  // namespace

// The from, to and step texts only fill the entry's range: binding and setting do not read them,
// and the size of the step comes from kSensitivityStep.
SteppingEntry SensitivityEntry(const std::string& item, const std::string& parameter, std::uint32_t type) {
  SteppingEntry entry;
  entry.name = item;
  entry.parameter = parameter;
  entry.flags = type | kSensitivityFlags;
  entry.fromText = "1";
  entry.toText = "2";
  entry.stepText = "1.001";
  return entry;
}

MessageId BindSensitivityEntry(SteppingEntry& entry, ModelDocument& models) {
  // Cleared first, so an entry that fails to bind cannot keep an old target, and
  // SetSensitivityValue refuses it.
  entry.bound = 0;
  entry.target = nullptr;
  double* value = nullptr;
  if (entry.flags & kStepComponent) {
    // A part offers just one value, so the parameter may be empty, "Value" or "DC" in any case;
    // another name leaves the entry unbound.
    const bool valueName = entry.parameter.empty() || EqualNoCase(entry.parameter, "Value") ||
                           EqualNoCase(entry.parameter, "DC");
    CircuitElement* part = FindPartByName(entry.name, 1);
    if (!part) part = FindPartByName(entry.name, -1);
    if (valueName && part) value = PartValue(part);
  } else if (entry.flags & kStepModel) {
    CG2DDoc::ApplyModelParameters(&models);
    value = ModelParameter(models, entry);
    // Read before the temperatures are updated, since that may move the working value away from
    // what the .MODEL statement gives.
    if (value) entry.savedValue = *value;
    // Needed even when the parameter was not found: ApplyModelParameters has already reset the
    // working values, and the temperatures must be put back on top of them.
    if (MessageId r = UpdateTemperatures()) return r;
  }
  if (!value) return kMsgNotBound;
  // Only for parts. A model's nominal was saved above, and reading it again here would pick up the
  // value after the temperature update.
  if (entry.flags & kStepComponent) entry.savedValue = *value;
  entry.target = value;
  entry.currentValue = entry.savedValue;
  entry.bound = 1;
  return kMsgOk;
}

MessageId SetSensitivityValue(SteppingEntry& entry, ModelDocument& models, double value) {
  if (!entry.bound) return kMsgNotBound;
  entry.currentValue = value;
  if (entry.flags & kStepComponent) {
    *static_cast<double*>(entry.target) = value;
    // A DC source's level is its value at the operating point.
    return TransientHooks().evaluateSourceValues ? TransientHooks().evaluateSourceValues() : kMsgOk;
  }
  // The result needs no check: binding has already split the same name with success.
  std::string type, name;
  SplitModelItem(entry.name, type, name);
  // Starting from the given values each time keeps earlier steps and temperature changes from
  // adding up, so writing the nominal value back restores the nominal model. The order matters:
  // reset, set the one parameter, then update the temperatures.
  CG2DDoc::ApplyModelParameters(&models);
  DcSweepVariable variable;
  variable.modelType = type;
  variable.modelName = name;
  variable.parameterName = entry.parameter;
  variable.value = value;
  if (MessageId r = SetDcSweepModelParameter(models, variable)) return r;
  return UpdateTemperatures();
}

std::vector<SteppingEntry> DefaultSensitivitySelection(ModelDocument& models) {
  std::vector<SteppingEntry> selection;
  // PartValue serves as the filter, so parts driven by an expression and sources that are not
  // plain DC are not offered.
  auto addPart = [&](const DeviceInstance& device) {
    if (device.part && PartValue(device.part))
      selection.push_back(SensitivityEntry(ScopedName(device.part), "Value", kStepComponent));
  };
  for (Resistor* r : Devices<Resistor>(DeviceKind::Resistor)) addPart(r->header);
  for (Capacitor* c : Devices<Capacitor>(DeviceKind::Capacitor)) addPart(c->header);
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor)) addPart(l->header);
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource)) addPart(s->header);

  for (int t = 0; t < kModelStatementTypes; ++t) {
    for (const auto& instance : models.instanceLists[static_cast<std::size_t>(t)]) {
      if (!instance || !instance->scopedName || instance->sourceInstance) continue;  // private copies repeat it
      const ModelTypeEntry* type = GetModelTypeEntry(instance->type);
      // The instance's own type supplies the parameter table, the base type the keyword in the
      // item name. That name has the "TYPE NAME" form which SplitModelItem takes apart when the
      // entry is bound.
      const ModelTypeEntry* base = GetModelTypeEntry(BaseModelType(instance->type));
      if (!type || !base) continue;
      for (int i = 0; i < type->namedCount; ++i) {
        const ModelParameterEntry* p = GetModelParameterEntry(instance->type, i);
        // The given list may be shorter than the parameter table; a parameter beyond its end
        // counts as not given.
        const bool given = static_cast<std::size_t>(i) < instance->given.size() && instance->given[i];
        // Keeps just the main, real-valued parameters that the statement sets, so defaults do not
        // fill the report.
        if (p && given && p->valueType == kModelValueReal && (p->flags[1] & kMainParameter))
          selection.push_back(SensitivityEntry(std::string(base->keyword) + " " + *instance->scopedName, p->name,
                                               kStepModel));
      }
    }
  }
  return selection;
}

}  // namespace qv
