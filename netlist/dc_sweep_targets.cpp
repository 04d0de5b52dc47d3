/*
 * Finds the number a DC sweep has to change and hands the solver a pointer to it, or writes a
 * model parameter into the matching model instances. Sources are searched in the device list by
 * part name, and models in the per-type instance lists of the current circuit's compile data.
 * InstallDcSweepTargets connects the two look-ups to the sweep's hook table. The pointers lead
 * into the compiled records, so they are usable only while those records exist.
 */
#include "netlist/dc_sweep_targets.h"

#include <string>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/cct_doc.h"
#include "core/text_utils.h"
#include "devices/device_list.h"
#include "devices/model_type_table.h"
#include "devices/source_records.h"
#include "netlist/circuit_compile.h"
#include "netlist/models/model_preparation.h"
#include "netlist/models/model_report.h"
#include "solver/dc_sweep.h"

namespace qv {
namespace {

// The slot of a real-valued parameter of the type, -1 for none (texts and digital states
// cannot be swept).
int RealParameterIndex(int type, std::string_view name) {
  // The type matters as much as the name, since the slot is looked up in that type's own parameter
  // table.
  const int index = FindModelParameter(type, name);
  const ModelParameterEntry* entry = GetModelParameterEntry(type, index);
  return entry && entry->valueType == kModelValueReal ? index : -1;
}

// Calls visit(instance) for every model instance of the statement type and name. A MOSFET
// keyword covers the sub-types its LEVEL chose; default instances have no name.
template <typename Visit>
void ForEachNamedModel(ModelDocument& models, std::string_view typeKeyword, std::string_view modelName, Visit visit) {
  // An unknown keyword visits nothing. The type loop compares base types, so one keyword can reach
  // several instance lists; visit returns false to end the whole search, not just the current
  // list.
  const int type = FindModelType(typeKeyword);
  if (type < 0) return;
  for (int t = 0; t < kModelStatementTypes; ++t) {
    if (BaseModelType(t) != type) continue;
    for (auto& instance : models.instanceLists[static_cast<std::size_t>(t)])
      if (instance && instance->scopedName && EqualNoCase(*instance->scopedName, modelName))
        if (!visit(*instance)) return;
  }
}

// Null when no circuit is current or the current one has no compile data; the hook below then
// finds no model.
ModelDocument* CurrentCircuitModels() {
  CCTDoc* document = CurrentCircuit().g_currentCircuitDoc;
  CircuitCompileData* data = document ? FindCompileData(*document) : nullptr;
  return data ? &data->models : nullptr;
}

}  // namespace

double* FindDcSweepSource(const char* partName) {
  // The name is read from the part, so a source without one cannot be named and is passed over.
  // The first match wins.
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource)) {
    if (!s->header.part) continue;
    if (EqualNoCase(GetAttributeValue(s->header.part, kAttrPart), partName)) return &s->parameters[kParamDc];
  }
  return nullptr;
}

double* FindDcSweepModelParameter(ModelDocument& models, std::string_view typeKeyword, std::string_view modelName,
                                  std::string_view parameterName, bool* known) {
  *known = false;
  double* target = nullptr;
  ForEachNamedModel(models, typeKeyword, modelName, [&](ModelInstance& instance) {
    *known = true;
    const int index = RealParameterIndex(instance.type, parameterName);
    // The slot must also exist in this instance's value array. If it does not, the result stays
    // null although known is already true.
    if (index >= 0 && static_cast<std::size_t>(index) < instance.working.values.size())
      target = &instance.working.values[static_cast<std::size_t>(index)];
    return false;  // the first model decides
  });
  return target;
}

MessageId SetDcSweepModelParameter(ModelDocument& models, const DcSweepVariable& variable) {
  MessageId result = kMsgOk;
  ForEachNamedModel(models, variable.modelType, variable.modelName, [&](ModelInstance& instance) {
    const int index = RealParameterIndex(instance.type, variable.parameterName);
    // Goes on to the next instance, because another sub-type under the same keyword may have the
    // parameter.
    if (index < 0) return true;
    // This first check carries an empty source. Only when it refuses the value is the statement's
    // text and position gathered, and the check repeated with them so that the message can show
    // where the model came from.
    if (CheckModelParameter(index, instance.type, variable.value, ModelCheckSource{}, false) != kMsgOk) {
      // Shown like a bad value of the .MODEL statement itself.
      ModelCheckSource shown;
      shown.document = &models;
      std::string quote;
      // An instance without a row in the model table has no statement to quote, so the message
      // goes out with an empty quote.
      if (instance.row >= 0 && static_cast<std::size_t>(instance.row) < models.modelTable.size()) {
        const ModelEntry& entry = models.modelTable[static_cast<std::size_t>(instance.row)];
        RecordModelErrorSource(models, entry);
        quote = ModelStatementQuote(entry);
        shown.sourceKind = entry.source.kind;
        shown.scope = entry.source.scope;
      }
      shown.statementText = quote;
      result = CheckModelParameter(index, instance.type, variable.value, shown, false);
      return false;
    }
    SetModelWorkingValue(instance, index, variable.value);
    return true;
  });
  // Still kMsgOk when no model matched or none had the parameter; a caller that must know uses
  // FindDcSweepModelParameter first.
  return result;
}

void InstallDcSweepTargets() {
  DcSweepHooks& hooks = DcSweepHookTable();
  hooks.findSource = [](const std::string& name) { return FindDcSweepSource(name.c_str()); };
  hooks.findModelParameter = [](const std::string& type, const std::string& model, const std::string& parameter,
                                bool* known) -> double* {
    ModelDocument* models = CurrentCircuitModels();
    *known = false;
    // The flag is cleared beforehand because without models the look-up that normally clears it is
    // not called.
    return models ? FindDcSweepModelParameter(*models, type, model, parameter, known) : nullptr;
  };
}

}  // namespace qv
