#include "app/stepping_binding.h"

#include <algorithm>
#include <cctype>

#include "app/stepping_device_rows.h"
#include "circuit/circuit_element.h"
#include "core/report_message.h"
#include "core/text_utils.h"
#include "devices/device_list.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "devices/passive_records.h"
#include "devices/semiconductor_records.h"
#include "devices/source_records.h"
#include "netlist/expansion/expand_definitions.h"
#include "netlist/expansion/part_name_check.h"
#include "netlist/models/model_document.h"
#include "netlist/models/model_report.h"

namespace qv {
namespace {

constexpr std::uint32_t kTypeBits = kStepModel | kStepComponent | kStepSymbolic;

// The parameter rows of a SPICE source by form: the names after the form's point, in the
// order of its parameters (v becomes i after the point for a current source).
struct SourceFormRows {
  int form;
  const char* prefix;
  const char* names[7];
};
constexpr SourceFormRows kSourceRows[] = {
    {kFormPulse, "pulse.", {"v1", "v2", "td", "tr", "tf", "pw", "per"}},
    {kFormSin, "sin.", {"vo", "va", "freq", "td", "df", "ph", nullptr}},
    {kFormExp, "exp.", {"v1", "v2", "td1", "tc1", "td2", "tc2", nullptr}},
    {kFormSffm, "sffm.", {"vo", "va", "freq", "mi", "fm", nullptr, nullptr}},
};

// The source parameter a row name picks, -1 for none.
int SourceParameterIndex(const SpiceSource& source, std::string name, bool acAnalysis) {
  if (name.size() > 6 && EqualNoCase(name.substr(0, 6), "value.")) name = name.substr(6);
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "dc.value" || lower == "dc") return kParamDc;
  if (acAnalysis && lower == "ac.magval") return kParamAcMagnitude;
  if (acAnalysis && lower == "ac.phaseval") return kParamAcPhase;
  const bool current = source.typeCode != kSourceTypeVoltage;
  for (const SourceFormRows& rows : kSourceRows) {
    if (rows.form != source.form) continue;
    for (int i = 0; i < 7 && rows.names[i]; ++i) {
      std::string row = std::string(rows.prefix) + rows.names[i];
      const std::size_t point = row.find('.');
      if (current && row[point + 1] == 'v') row[point + 1] = 'i';
      if (row == lower) return i;
    }
  }
  return -1;
}

DeviceInstance* DeviceOfPart(const CircuitElement* part, DeviceKind& kindOut) {
  for (int kind = 0; kind < kDeviceKindCount; ++kind)
    for (DeviceInstance* d = DeviceListTable[kind]->head; d; d = d->next)
      if (d->part == part) {
        kindOut = static_cast<DeviceKind>(kind);
        return d;
      }
  return nullptr;
}

// Calls visit(instance) for every instance of the statement type keyword's types with the
// name (private copies included).
template <typename Visit>
void ForEachNamedInstance(ModelDocument& models, int type, const std::string& name, Visit visit) {
  for (int t = 0; t < kModelStatementTypes; ++t) {
    if (BaseModelType(t) != type) continue;
    for (auto& instance : models.instanceLists[static_cast<std::size_t>(t)])
      if (instance && instance->scopedName && EqualNoCase(*instance->scopedName, name)) visit(*instance);
  }
}

// A refused value is shown as a bad value of the model's statement; 15055 then.
MessageId CheckedWrite(ModelDocument* models, ModelInstance& instance, int index, double value, bool check) {
  if (check && CheckModelParameter(index, instance.type, value, ModelCheckSource{}, false) != kMsgOk) {
    ModelCheckSource shown;
    shown.document = models;
    std::string quote;
    if (models && instance.row >= 0 && static_cast<std::size_t>(instance.row) < models->modelTable.size()) {
      const ModelEntry& entry = models->modelTable[static_cast<std::size_t>(instance.row)];
      RecordModelErrorSource(*models, entry);
      quote = ModelStatementQuote(entry);
      shown.sourceKind = entry.source.kind;
      shown.scope = entry.source.scope;
    }
    shown.statementText = quote;
    CheckModelParameter(index, instance.type, value, shown, false);
    return kMsgAlreadyReported;
  }
  SetModelWorkingValue(instance, index, value);
  return kMsgOk;
}

// The value goes to every model whose statement names one of `rows` as its AKO base and
// does not give the parameter itself, and on to the models based on those.
void PropagateToAkoModels(ModelDocument& models, std::vector<int> rows, const std::string& parameter, double value) {
  for (std::size_t at = 0; at < rows.size() && at < 1000; ++at) {
    const int base = rows[at];
    for (auto& list : models.instanceLists) {
      for (auto& instance : list) {
        if (!instance || instance->row < 0 || static_cast<std::size_t>(instance->row) >= models.modelTable.size())
          continue;
        const ModelEntry& entry = models.modelTable[static_cast<std::size_t>(instance->row)];
        if (entry.akoRow != base || instance->row == base) continue;
        const int index = FindModelParameter(instance->type, parameter);
        if (index < 0 || (static_cast<std::size_t>(index) < instance->given.size() && instance->given[index])) continue;
        if (CheckedWrite(&models, *instance, index, value, true) != kMsgOk) continue;
        if (std::find(rows.begin(), rows.end(), instance->row) == rows.end()) rows.push_back(instance->row);
      }
    }
  }
}

// A device row changed: the family settles what it derives from it.
MessageId RefreshRow(const SteppingEntry& e, bool report) {
  if (e.targetKind < 0 || !e.targetDevice) return kMsgOk;
  return RefreshDeviceRow(static_cast<DeviceKind>(e.targetKind), static_cast<DeviceInstance*>(e.targetDevice), report);
}

MessageId ResolveComponent(SteppingEntry& e, const SteppingCircuit& circuit, std::string& text) {
  CircuitElement* part = FindPartByName(e.upperName, 1);
  if (!part) part = FindPartByName(e.upperName, -1);
  DeviceKind kind = DeviceKind::Resistor;
  DeviceInstance* device = part ? DeviceOfPart(part, kind) : nullptr;
  text = e.name;
  if (!device) return kMsgNoSteppedComponent;
  e.part = part;
  const std::string& p = e.parameter;
  const bool valueName = p.empty() || EqualNoCase(p, "Value");
  SpiceSource* source = nullptr;
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource))
    if (&s->header == device) source = s;
  if (!valueName && device->model && !source && !(p.size() > 6 && EqualNoCase(p.substr(0, 6), "value."))) {
    // A parameter of this one part's model.
    ModelInstance& instance = *device->model;
    const int index = FindModelParameter(instance.type, p);
    text = p;
    if (index < 0) return kMsgNoSteppedParameter;
    const ModelParameterEntry* row = GetModelParameterEntry(instance.type, index);
    if (!row || row->valueType != kModelValueReal) return kMsgCannotStepParameter;
    e.target = &instance;
    e.modelType = instance.type;
    e.parameterIndex = index;
    e.modelName = instance.scopedName.value_or(std::string());
    e.bound = 1;
    return kMsgOk;
  }
  double* value = nullptr;
  if (!valueName) {
    bool hasTable = false;
    const DeviceRowTarget row = FindDeviceRow(kind, device, p, hasTable);
    if (hasTable) {
      text = p;
      if (!row.value) return kMsgNoSteppedParameter;
      value = row.value;
      e.targetOffset = row.offset;
      e.targetKind = static_cast<std::int32_t>(kind);
      e.targetDevice = device;
      e.regenerateEveryCase = row.regenerateEveryCase ? 1 : 0;
      e.savedFlagAddress = row.given;
      if (row.given) e.savedFlagValue = *row.given;
    }
  }
  if (source && !valueName) {
    const int index = SourceParameterIndex(*source, p, circuit.acAnalysis);
    if (index < 0) return kMsgSpiceStepping;
    value = &source->parameters[index];
  }
  if (!value) value = PartMainValue(part);
  if (!value) return kMsgCannotStepParameter;
  e.target = value;
  e.direct = 1;
  e.bound = 1;
  return kMsgOk;
}

MessageId ResolveModel(SteppingEntry& e, const SteppingCircuit& circuit, std::string& text) {
  std::string keyword, name;
  text = e.name;
  if (!circuit.models || !SplitModelName(e.upperName, keyword, name)) return kMsgNoSteppedModel;
  e.modelTypeFromName = FindModelType(keyword);
  if (e.modelTypeFromName < 0) return kMsgNoSteppedModel;
  ModelInstance* first = nullptr;
  ForEachNamedInstance(*circuit.models, e.modelTypeFromName, name, [&](ModelInstance& instance) {
    if (!first) first = &instance;
  });
  if (!first) return kMsgNoSteppedModel;
  const int index = FindModelParameter(first->type, e.parameter);
  text = e.parameter;
  if (index < 0 || e.parameter.empty()) return kMsgNoSteppedParameter;
  const ModelParameterEntry* row = GetModelParameterEntry(first->type, index);
  if (!row || row->valueType != kModelValueReal) return kMsgCannotStepParameter;
  e.modelType = first->type;
  e.parameterIndex = index;
  e.modelName = first->scopedName.value_or(name);
  e.bound = 1;
  return kMsgOk;
}

}  // namespace

bool SplitModelName(const std::string& text, std::string& keyword, std::string& name) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) return false;
  keyword = text.substr(0, blank);
  name = text.substr(blank + 1);
  TrimSpace(name);
  return !keyword.empty() && !name.empty();
}

double* PartMainValue(const CircuitElement* part) {
  for (Resistor* r : Devices<Resistor>(DeviceKind::Resistor))
    if (r->header.part == part) return r->v.ValueExpression().tokenCount ? nullptr : &r->v.workingValue;
  for (Capacitor* c : Devices<Capacitor>(DeviceKind::Capacitor))
    if (c->header.part == part) return c->v.ValueExpression().tokenCount ? nullptr : &c->v.workingValue;
  for (Inductor* l : Devices<Inductor>(DeviceKind::Inductor))
    if (l->header.part == part) return l->v.ValueExpression().tokenCount ? nullptr : &l->v.workingValue;
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource))
    if (s->header.part == part) return s->form == kFormDc ? &s->parameters[kParamDc] : nullptr;
  return nullptr;
}

MessageId ResolveSteppingTarget(SteppingEntry& e, const SteppingCircuit& circuit, std::string& text) {
  e.target = nullptr;
  e.part = nullptr;
  e.direct = 0;
  e.bound = 0;
  e.modelType = e.parameterIndex = e.modelTypeFromName = -1;
  e.modelName.clear();
  e.targetOffset = 0.0;
  e.targetKind = -1;
  e.targetDevice = nullptr;
  e.savedFlagAddress = nullptr;
  if (!e.InUse()) return kMsgOk;
  if ((e.flags & kTypeBits) == 0) {
    // The temperature of the branches.
    e.name = "Temperature";
    e.upperName = "TEMPERATURE";
    e.target = circuit.temperature;
    e.direct = 1;
    e.bound = circuit.temperature != nullptr;
    return kMsgOk;
  }
  e.upperName = e.name;
  MakeUpper(e.upperName);
  if (e.name.empty()) return kMsgOk;
  if (e.flags & kStepComponent) return ResolveComponent(e, circuit, text);
  if (e.flags & kStepModel) return ResolveModel(e, circuit, text);
  text = e.name;
  if (!circuit.expansion || !FindDefineByScopedName(*circuit.expansion, e.upperName)) return kMsgNoSteppedDefine;
  e.regenerateEveryCase = 1;
  e.bound = 1;
  return kMsgOk;
}

MessageId BindSteppingEntry(SteppingEntry& e, const SteppingCircuit& circuit, bool report) {
  e.regenerateEveryCase = e.regenerateOnce = 0;
  e.currentListIndex = e.nextListIndex = 0;
  e.caseCount = e.caseIndex = 0;
  e.skipNextAdvance = 0;
  FreeSteppingList(e);
  std::string text;
  MessageId r = ResolveSteppingTarget(e, circuit, text);
  if (!r && e.bound) {
    r = EvaluateSteppingValues(e);
    text = (e.flags & kStepList) ? e.fromText : e.name;
  }
  if (r) {
    e.bound = 0;
    if (report) ReportMessage("BE", SteppingEntryName(e, true).c_str(), r, text.c_str());
    return kMsgAlreadyReported;
  }
  return kMsgOk;
}

bool ParameterChangeNeedsRegeneration(int type, int index, bool strict, double from, double to) {
  const ModelParameterEntry* row = GetModelParameterEntry(type, index);
  if (!row) return false;
  if (row->valueType != kModelValueReal) return true;
  const std::string name = row->name;
  auto among = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (name == n) return true;
    return false;
  };
  const bool switched = (from == 0.0) != (to == 0.0);
  switch (BaseModelType(type) == kModelNmos || BaseModelType(type) == kModelPmos ? kModelNmos : type) {
    case kModelOpamp: return among({"LEVEL", "TYPE"});
    case kModelDiode: return (strict && name == "LEVEL") || (switched && name == "RS");
    case kModelNpn:
    case kModelPnp: return switched && among({"RE", "RB", "RC"});
    case kModelNjf:
    case kModelPjf: return switched && among({"RD", "RS"});
    case kModelTline: return among({"F", "NL"});
    case kModelGasfet: return (strict && name == "LEVEL") || (switched && among({"RD", "RS"}));
    case kModelNmos:
      if (name == "LEVEL" || name == "NQSMOD" ||
          among({"TRNQSMOD", "TNOIMOD", "RDSMOD", "RBODYMOD", "RGATEMOD", "GEOMOD", "XRCRG1", "DMCG", "DMCI", "DMDG",
                 "DMCGT", "RSHG"}))
        return true;
      return switched && among({"RD", "RS", "RSH", "RG", "RB", "RSC", "RDC", "RGSH", "RBSH"});
    default: return false;
  }
}

MessageId CircuitSteppingTargets::Read(SteppingEntry& e, double& value) {
  if (e.direct) {
    value = e.target ? *static_cast<double*>(e.target) - e.targetOffset : 0.0;
    return kMsgOk;
  }
  ModelInstance* instance = static_cast<ModelInstance*>(e.target);
  if (!instance && circuit_.models) {
    std::string keyword, name;
    SplitModelName(e.upperName, keyword, name);
    ForEachNamedInstance(*circuit_.models, e.modelTypeFromName, name, [&](ModelInstance& i) {
      if (!instance) instance = &i;
    });
  }
  if (!instance || e.parameterIndex < 0 ||
      static_cast<std::size_t>(e.parameterIndex) >= instance->working.values.size())
    return kMsgOk;
  value = instance->working.values[static_cast<std::size_t>(e.parameterIndex)];
  return kMsgOk;
}

MessageId CircuitSteppingTargets::Write(SteppingEntry& e, double value, bool check) {
  if (e.direct) {
    if (!e.target) return kMsgOk;
    *static_cast<double*>(e.target) = value + e.targetOffset;
    if (e.savedFlagAddress) *e.savedFlagAddress = 1;
    // A value the device refuses ends the stepping (the walk's check); putting the old
    // value back checks nothing.
    const MessageId refused = RefreshRow(e, check);
    return check ? refused : kMsgOk;
  }
  if (e.target) return CheckedWrite(circuit_.models, *static_cast<ModelInstance*>(e.target), e.parameterIndex, value, check);
  if (!circuit_.models) return kMsgOk;
  std::string keyword, name;
  SplitModelName(e.upperName, keyword, name);
  MessageId result = kMsgOk;
  std::vector<int> rows;
  ForEachNamedInstance(*circuit_.models, e.modelTypeFromName, name, [&](ModelInstance& instance) {
    if (result) return;
    const int index = FindModelParameter(instance.type, e.parameter);
    if (index < 0) return;
    result = CheckedWrite(circuit_.models, instance, index, value, check);
    if (instance.row >= 0 && std::find(rows.begin(), rows.end(), instance.row) == rows.end())
      rows.push_back(instance.row);
  });
  if (!result) PropagateToAkoModels(*circuit_.models, rows, e.parameter, value);
  return result;
}

void CircuitSteppingTargets::RestoreRecords(SteppingEntry& e) {
  if (!e.direct || !e.savedFlagAddress) return;
  *e.savedFlagAddress = e.savedFlagValue;
  RefreshRow(e, false);
}

bool CircuitSteppingTargets::NeedsRegeneration(SteppingEntry& e, double from, double to) {
  if (e.direct || e.parameterIndex < 0 || e.modelType < 0) return false;
  return ParameterChangeNeedsRegeneration(e.modelType, e.parameterIndex, false, from, to);
}

}  // namespace qv
