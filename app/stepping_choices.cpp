/*
 * Answers the dialog's questions by walking the device lists, model lists and define scopes of the
 * compiled circuit, through callbacks that SteppingChoicesOf hands out. The texts Items produces
 * are the keys for the later steps: Parameters finds a part again by its scoped name and a model
 * by splitting "TYPE NAME". Nominal binds a private copy of the shown entry with the same resolver
 * and targets the stepping uses, so the value shown comes from the place a step would write to. A
 * define is the exception, its text being evaluated here.
 */
#include "app/stepping_choices.h"

#include <algorithm>

#include "analysis/limits_fields.h"
#include "app/stepping_binding.h"
#include "circuit/cct_doc.h"
#include "core/number_eval.h"
#include "core/text_utils.h"
#include "devices/device_list.h"
#include "devices/model_type_table.h"
#include "netlist/circuit_compile.h"
#include "netlist/expansion/expand_definitions.h"
#include "netlist/expansion/expand_scopes.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/models/model_document.h"
#include "plot/g2d_doc.h"

namespace qv {
namespace {

// Null when the analysis has no circuit. The pointer leads into that circuit's compile data, so it
// is fetched anew for each question instead of being kept.
ExpansionCircuit* ExpansionOf(CG2DDoc& analysis) {
  return analysis.circuit ? &CompileDataOf(*analysis.circuit).expansion : nullptr;
}

// The compiled part named `name`, with its device instance.
DeviceInstance* FindPartDevice(CG2DDoc& analysis, const std::string& name) {
  // The comparison uses the same GetScopedPartName text that Items lists, so both must keep
  // building the name the same way. The first match in device kind order wins.
  const ExpansionCircuit* expansion = ExpansionOf(analysis);
  for (int k = 0; k < kDeviceKindCount; ++k)
    for (DeviceInstance* d = DeviceListOf(static_cast<DeviceKind>(k)).head; d; d = d->next)
      if (d->part && EqualNoCase(GetScopedPartName(expansion, d->part), name)) return d;
  return nullptr;
}

// The order of the result is the order of the walk, with no sorting: parts come grouped by device
// kind, models by statement type.
std::vector<std::string> Items(CG2DDoc& analysis, StepType type) {
  std::vector<std::string> items;
  auto add = [&](const std::string& text) {
    // Names differing only in case count as one and the first spelling stays: "R1" followed by
    // "r1" lists "R1" alone. This fits the lookups here, which ignore case too.
    if (!text.empty() && std::none_of(items.begin(), items.end(), [&](auto& i) { return EqualNoCase(i, text); }))
      items.push_back(text);
  };
  switch (type) {
    case StepType::Component: {
      const ExpansionCircuit* expansion = ExpansionOf(analysis);
      for (int k = 0; k < kDeviceKindCount; ++k)
        for (DeviceInstance* d = DeviceListOf(static_cast<DeviceKind>(k)).head; d; d = d->next)
          if (d->part && (d->model || PartMainValue(d->part))) add(GetScopedPartName(expansion, d->part));
      break;
    }
    case StepType::Model:
      if (!analysis.models) break;
      for (int t = 0; t < kModelStatementTypes; ++t)
        for (const auto& instance : analysis.models->instanceLists[static_cast<std::size_t>(t)]) {
          // A null instance is looked up as type -1, and the next line tests the instance again
          // before using it. The keyword comes from the base type, which Parameters compares with
          // as well.
          const ModelTypeEntry* base = GetModelTypeEntry(BaseModelType(instance ? instance->type : -1));
          if (instance && instance->scopedName && !instance->sourceInstance && base)
            add(std::string(base->keyword) + " " + *instance->scopedName);
        }
      break;
    // Only defines without parameters qualify, and one with an empty parameter list is left out
    // too. The plain name stands in when a define has no scoped name.
    case StepType::Symbolic:
      if (ExpansionCircuit* expansion = ExpansionOf(analysis))
        for (const auto& scope : expansion->expander.scopes)
          for (const auto& d : scope)
            if (d && d->parameterCount == 0 && !d->emptyParameterList) add(d->scopedName.empty() ? d->name : d->scopedName);
      break;
    case StepType::Temperature: add("Temperature"); break;
  }
  return items;
}

// The model parameters that hold plain numbers; a part leaves out the four temperature
// parameters of its model type.
void AddModelParameters(const ModelInstance& model, bool forPart, std::vector<std::string>& out) {
  // The model's own type is used here, not its base type, so the names offered are those of the
  // exact type the instance has.
  const ModelTypeEntry* type = GetModelTypeEntry(model.type);
  if (!type) return;
  for (int i = 0; i < type->namedCount; ++i) {
    const ModelParameterEntry* p = GetModelParameterEntry(model.type, i);
    if (!p || p->valueType != kModelValueReal) continue;
    const std::string name = p->name;
    if (forPart && (name == "T_MEASURED" || name == "T_ABS" || name == "T_REL_GLOBAL" || name == "T_REL_LOCAL"))
      continue;
    out.push_back(name);
  }
}

// Symbolic and Temperature entries match neither branch and get an empty list, as does an item
// that no longer exists in the circuit.
std::vector<std::string> Parameters(CG2DDoc& analysis, StepType type, const std::string& item) {
  std::vector<std::string> out;
  if (type == StepType::Component) {
    DeviceInstance* device = FindPartDevice(analysis, item);
    if (!device) return out;
    // "Value" comes first when the part has a main value, and also when it has no model, so a part
    // that is found without a model still offers one row. A part with a model but no main value
    // offers model parameters alone.
    if (PartMainValue(device->part) || !device->model) out.push_back("Value");
    if (device->model) AddModelParameters(*device->model, true, out);
  } else if (type == StepType::Model && analysis.models) {
    std::string keyword, name;
    if (!SplitModelName(item, keyword, name)) return out;
    for (int t = 0; t < kModelStatementTypes; ++t)
      for (const auto& instance : analysis.models->instanceLists[static_cast<std::size_t>(t)]) {
        const ModelTypeEntry* base = GetModelTypeEntry(BaseModelType(instance ? instance->type : -1));
        if (instance && instance->scopedName && base && EqualNoCase(base->keyword, keyword) &&
            EqualNoCase(*instance->scopedName, name)) {
          // The first instance with this keyword and name supplies the list; returning at once
          // keeps a second one of the same name from adding its parameters again.
          AddModelParameters(*instance, false, out);
          return out;
        }
      }
  }
  return out;
}

// A copy of the entry bound without messages; its target read as the nominal value.
SteppingNominal Nominal(CG2DDoc& analysis, int kind, const SteppingEntry& shown) {
  SteppingNominal nominal;
  SteppingEntry probe;
  probe.name = shown.name;
  probe.parameter = shown.parameter;
  // The method is forced to linear and the entry to enabled, so a disabled entry, or one with
  // another method, can still show its nominal value.
  probe.flags = (shown.flags & ~kStepMethodBits) | kStepLinear | kStepEnabled;
  // Fixed range texts replace those of the shown entry, so a half-typed range in the dialog plays
  // no part in the probe.
  probe.fromText = "1", probe.toText = "2", probe.stepText = "1";
  // A local stands in for the run's temperature, so the probe works on 27 and not on a live
  // setting. The circuit holds its address, which is why nothing bound here may outlive this call.
  double temperature = 27.0;
  SteppingCircuit circuit;
  circuit.models = analysis.models;
  circuit.expansion = ExpansionOf(analysis);
  circuit.temperature = &temperature;
  circuit.acAnalysis = kind == kLimitsAc;
  std::string text;
  if (ResolveSteppingTarget(probe, circuit, text) != kMsgOk || !probe.bound) return nominal;
  nominal.bound = true;
  if (probe.flags & kStepModel) {
    std::string keyword, name;
    SplitModelName(probe.name, keyword, name);
    nominal.integerHigh = IntegerParameterHigh(keyword, probe.parameter);
  }
  // A define is applied by compiling again, so there is no bound number to read and its text is
  // evaluated instead. A missing define or one without a value gives 0; a missing define or a
  // failed evaluation also clears the given mark.
  if (probe.flags & kStepSymbolic) {
    DefinitionEntry* define = circuit.expansion ? FindDefineByScopedName(*circuit.expansion, probe.upperName) : nullptr;
    MessageId error = kMsgOk;
    nominal.value = define && define->value ? EvaluateCircuitNumberText(define->value->c_str(), &error) : 0.0;
    nominal.given = define && error == kMsgOk;
    return nominal;
  }
  CircuitSteppingTargets targets(circuit);
  double value = 0.0;
  // The mark is only ever cleared here; otherwise it keeps the default of SteppingNominal. The
  // value is passed on in both cases, so callers must look at the mark first.
  if (targets.Read(probe, value) != kMsgOk || IsNotGiven(value)) nominal.given = false;
  nominal.value = value;
  return nominal;
}

}  // namespace

// Returns a reference to one shared number, so the code that starts a run sets it and the window
// reads it through the same function.
int& FailedSteppingEntry() {
  static int entry = -1;
  return entry;
}

SteppingChoices SteppingChoicesOf(CG2DDoc& analysis, int kind) {
  SteppingChoices choices;
  // The callbacks hold the analysis document by reference, so it must outlive the returned
  // choices.
  choices.stepWhatItems = [&analysis](StepType type) { return Items(analysis, type); };
  choices.parameterItems = [&analysis](StepType type, const std::string& item) { return Parameters(analysis, type, item); };
  choices.nominalOf = [&analysis, kind](const SteppingEntry& entry) { return Nominal(analysis, kind, entry); };
  // Unlike the callbacks this is settled once, here; after a new compile the choices must be built
  // again for it to follow.
  choices.hasDefines = !Items(analysis, StepType::Symbolic).empty();
  return choices;
}

}  // namespace qv
