/*
 * Turns rows of the model table into the value records that devices read. A request finds the
 * row's parsed instance in the document's per-type list or builds it in layers: type defaults,
 * values of the AKO base, then the statement's own parameters. The result is saved as nominal
 * values before the stepping, Monte Carlo and sweep hooks run on the instance, so later private
 * copies start from unstepped numbers. The document owns the instances, and callers receive plain
 * pointers to them. Binned MOSFET models take a separate path that reads only the limits and
 * yields a table row, not an instance.
 */
#include "netlist/models/model_instance.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "netlist/models/model_parameter_text.h"
#include "circuit/circuit_settings.h"
#include "netlist/reader/compile_state.h"
#include "netlist/models/model_report.h"
#include "core/analysis_kind.h"

namespace qv {

namespace {

bool AnyDevTolerance(const ModelInstance& instance) {
  if (!instance.tolerances) return false;
  for (const ToleranceSpec& spec : *instance.tolerances)
    if (spec.dev != -1.0) return true;
  return false;
}

void SizeValues(ModelValues& values, int count, int type) {
  values.values.assign(static_cast<std::size_t>(count), 0.0);
  values.texts.clear();
  if (TypeHasTextParameters(type)) values.texts.resize(static_cast<std::size_t>(count));
}

// Destroys the instance along with its list entry. Failed builds must call this, because an entry
// left behind would be found as the row's parsed instance by the next request.
void RemoveInstance(ModelDocument& doc, int type, const ModelInstance* instance) {
  auto& list = doc.instanceLists[static_cast<std::size_t>(type)];
  list.erase(std::remove_if(list.begin(), list.end(),
                            [instance](const auto& node) { return node.get() == instance; }),
             list.end());
}

std::string ScopedName(ModelDocument& doc, const ModelEntry& entry) { return ScopedModelName(doc, entry); }

// Step run for every instance returned while an analysis is set up: the current stepped,
// Monte Carlo and swept values reach the instance.
void ApplyAnalysisValues(ModelDocument& doc, ModelInstance& instance) {
  const ModelState& state = Models();
  if (!state.analysisSetup) return;
  // Only statement-backed instances get a scoped name, so a default instance skips stepping and
  // Monte Carlo and receives just the sweep.
  if (instance.scopedName) {
    if (doc.hooks.applyStepping) {
      if (state.sensitivityDialogOpen) {
        doc.hooks.applyStepping(doc, instance, state.sensitivitySteppingRow);
      } else {
        for (int row = 0; row < state.steppingRowCount; ++row) doc.hooks.applyStepping(doc, instance, row);
      }
    }
    if (instance.hasTolerances && doc.hooks.applyMonteCarlo) doc.hooks.applyMonteCarlo(doc, instance);
  }
  if (doc.hooks.applySweep) doc.hooks.applySweep(doc, instance);
}

// A private copy of a level 1-3 MOSFET model that holds its source's values (no stepped,
// swept or toleranced value of its own) is not kept: the device takes the source. Nothing
// in the set-up and loads of those levels writes a value of one device into its model, so
// the shared record serves them all alike, and a large digital-style circuit keeps one
// record a model instead of one a transistor. Other families keep their copies.
bool SameAsItsSource(const ModelInstance& copy, const ModelInstance& source) {
  if (copy.type != kModelNmos && copy.type != kModelPmos) return false;
  if (copy.hasTolerances || source.hasTolerances) return false;
  const std::vector<double>& a = copy.working.values;
  const std::vector<double>& b = source.working.values;
  // Compared bit for bit (-0 and 0, or two NaNs, stay what they were).
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0 &&
         copy.working.texts == source.working.texts && copy.given == source.given;
}

// Type -2 is the internal form of -1, used to fetch the base of an AKO model: it keeps the
// visiting marks of the rows already on the chain. Forced requests and plain types ignore the
// statement's parameters and yield defaults. When null is returned, a half-built instance has
// already been removed from its list.
ModelInstance* GetInstanceUnguarded(ModelDocument& doc, int type, int row, bool textArray, bool forced) {
  ModelState& state = Models();
  bool statementBacked = !forced && (type == -1 || type == -2 || type == kModelCore || type == kModelUio);
  if (statementBacked && (row < 0 || row >= static_cast<int>(doc.modelTable.size()))) return nullptr;
  // Marks are cleared once per outer request; clearing them in the recursive call would hide a
  // loop such as A based on B based on A.
  if (statementBacked && type != -2)
    for (ModelEntry& entry : doc.modelTable) entry.visiting = 0;

  int t = type;
  bool wantPrivate = false;
  ModelInstance* found = nullptr;
  if (statementBacked) {
    ModelEntry& entry = doc.modelTable[static_cast<std::size_t>(row)];
    entry.visiting = 1;
    t = entry.type;
    // The sub-type selects the list, the parameter table and the slot count, so an NMOS row whose
    // sub-type is a BSIM3 one lands in the BSIM3 list.
    if ((t == kModelNmos || t == kModelPmos) && IsModelType(entry.subType)) t = entry.subType;
    if (!IsModelType(t) || t >= kModelStatementTypes) return nullptr;
    int kind = ModelTypeTable[t].kind;
    wantPrivate = kind == kModelKindAnalog ? (state.optionPrivateAnalog != 0 || doc.privateModels != 0)
                                           : state.optionPrivateDigital != 0;
    if (t != kModelTline) {
      for (auto& node : doc.instanceLists[static_cast<std::size_t>(t)]) {
        if (node->row == row && node->sourceInstance == nullptr) {
          found = node.get();
          break;
        }
      }
      // An analog model with a device tolerance is copied even when private models are off,
      // because a shared record could hold only one deviation for all its devices.
      if (found && !wantPrivate && !(kind == kModelKindAnalog && AnyDevTolerance(*found))) {
        ApplyAnalysisValues(doc, *found);
        return found;
      }
    }
  } else {
    // A default NMOS or PMOS instance for a statement takes the statement's sub-type row.
    if ((t == kModelNmos || t == kModelPmos) && row >= 0 && row < static_cast<int>(doc.modelTable.size()) &&
        IsModelType(doc.modelTable[static_cast<std::size_t>(row)].subType))
      t = doc.modelTable[static_cast<std::size_t>(row)].subType;
    if (!IsModelType(t) || t >= kModelStatementTypes) return nullptr;
  }

  const ModelTypeEntry& rowEntry = ModelTypeTable[t];
  auto& list = doc.instanceLists[static_cast<std::size_t>(t)];
  // Only the owning pointer moves when the list grows, so the instance address stays valid while
  // the recursion for a base appends to the same list.
  list.push_back(std::make_unique<ModelInstance>());
  ModelInstance* instance = list.back().get();
  instance->tag = t + 100;
  instance->row = statementBacked ? row : -1;
  instance->type = t;
  SizeValues(instance->working, rowEntry.slotCount, t);
  instance->given.assign(static_cast<std::size_t>(rowEntry.slotCount), 0);
  if (textArray) {
    instance->textMode = true;
    instance->parameterTexts.assign(static_cast<std::size_t>(rowEntry.namedCount), std::string());
  }

  if (found) {
    // A private copy shares the parsed instance's nominal values and tolerances.
    instance->scopedName = ScopedName(doc, doc.modelTable[static_cast<std::size_t>(row)]);
    instance->nominal = found->nominal;
    instance->tolerances = found->tolerances;
    instance->hasTolerances = found->hasTolerances;
    // The copy starts from the nominal values because the source's working values may already be
    // stepped or swept.
    CopyModelParameters(instance->working, *found->nominal, rowEntry.namedCount, t);
    instance->given = found->given;
    instance->sourceInstance = found;
    ApplyAnalysisValues(doc, *instance);
    if (SameAsItsSource(*instance, *found)) {
      RemoveInstance(doc, t, instance);
      return found;
    }
    return instance;
  }

  // The first device to ask for a row takes the parsed instance itself; copies are made only for
  // later requests.
  instance->nominal = std::make_shared<ModelValues>();
  SizeValues(*instance->nominal, rowEntry.namedCount, t);
  if (statementBacked && rowEntry.kind == kModelKindAnalog) {
    instance->tolerances =
        std::make_shared<std::vector<ToleranceSpec>>(static_cast<std::size_t>(rowEntry.namedCount));
  }
  if (statementBacked) instance->scopedName = ScopedName(doc, doc.modelTable[static_cast<std::size_t>(row)]);
  FillModelDefaults(*instance, t, false);

  if (statementBacked) {
    // Name, scope and type are copied out and the entry is indexed again afterwards, because
    // resolving a name can load a library model into the table and move its entries.
    std::string akoName = doc.modelTable[static_cast<std::size_t>(row)].akoName;
    if (!akoName.empty() && !Compile().g_keepStatementCase) {
      int scope = doc.modelTable[static_cast<std::size_t>(row)].source.scope;
      int baseType = doc.modelTable[static_cast<std::size_t>(row)].type;
      int outFlag = 0;
      int baseRow = ResolveModelName(doc, baseType, scope, akoName, &outFlag);
      if (baseRow < 0) {
        RemoveInstance(doc, t, instance);
        // A set flag means the library search itself failed, which is kept apart from error 11858
        // for a name that was not found.
        if (outFlag) return nullptr;
        const ModelEntry& entry = doc.modelTable[static_cast<std::size_t>(row)];
        ReportModelError(doc, &entry, ModelStatementQuote(entry).c_str(), 11858, akoName.c_str());
        return nullptr;
      }
      // A marked base is already being built further up the chain. With A based on B and B on A,
      // the base of B resolves to the marked A, and 11857 is reported instead of recursing
      // forever.
      if (doc.modelTable[static_cast<std::size_t>(baseRow)].visiting) {
        RemoveInstance(doc, t, instance);
        const ModelEntry& entry = doc.modelTable[static_cast<std::size_t>(row)];
        ReportModelError(doc, &entry, ModelStatementQuote(entry).c_str(), 11857, entry.name.c_str());
        return nullptr;
      }
      ModelInstance* base = GetInstanceUnguarded(doc, -2, baseRow, false, false);
      if (!base) {
        RemoveInstance(doc, t, instance);
        return nullptr;
      }
      ModelEntry& entry = doc.modelTable[static_cast<std::size_t>(row)];
      entry.akoRow = static_cast<std::int16_t>(baseRow);
      entry.akoInstance = base;
      // Values of a base of another sub-type do not match this list slot for slot.
      if (base->type == t) {
        // The four slots from the temperature index on are not inherited and keep this model's
        // defaults until its own parameters are parsed. An index of 20 would skip slots 20 to 23;
        // zero or less skips nothing.
        int temperature = rowEntry.temperatureIndex;
        for (int i = 0; i < rowEntry.namedCount; ++i) {
          if (temperature > 0 && i >= temperature && i < temperature + 4) continue;
          instance->working.values[static_cast<std::size_t>(i)] = base->working.values[static_cast<std::size_t>(i)];
          if (!instance->working.texts.empty())
            instance->working.texts[static_cast<std::size_t>(i)] = base->working.texts[static_cast<std::size_t>(i)];
        }
      }
    }
    if (ParseModelParameters(doc, *instance) != kMsgOk) {
      RemoveInstance(doc, t, instance);
      return nullptr;
    }
    doc.modelTable[static_cast<std::size_t>(row)].used = 1;
  }
  // Nominal values must be saved before the next call changes the working ones; every later
  // private copy is filled from them.
  CopyModelParameters(*instance->nominal, instance->working, rowEntry.namedCount, t);
  ApplyAnalysisValues(doc, *instance);
  return instance;
}

}  // namespace

// The table is worked out once, on the first call. The type is checked before the lookup, so an
// invalid code such as -1 gives false instead of reading outside the array.
bool TypeHasTextParameters(int type) {
  static const std::array<bool, kModelTypeCount> kHasText = [] {
    std::array<bool, kModelTypeCount> result{};
    for (int t = 0; t < kModelTypeCount; ++t) {
      const ModelTypeEntry& row = ModelTypeTable[t];
      for (int i = 0; row.parameters && i < row.namedCount; ++i)
        if (row.parameters[i].valueType == kModelValueText) result[static_cast<std::size_t>(t)] = true;
    }
    return result;
  }();
  return IsModelType(type) && kHasText[static_cast<std::size_t>(type)];
}

ModelInstance* GetModelInstanceEx(ModelDocument& doc, int type, int row, bool textArray, bool forced) {
  try {
    return GetInstanceUnguarded(doc, type, row, textArray, forced);
  } catch (const std::bad_alloc&) {
    AbortModelOutOfMemory();
    return nullptr;
  }
}

ModelInstance* GetModelInstance(ModelDocument& doc, int type, int row) {
  return GetModelInstanceEx(doc, type, row, false, false);
}

ModelInstance* GetPartModelInstance(ModelDocument& doc, const ModelPartRef& part) {
  int row = ResolvePartModel(doc, part, 3);
  if (row < 0) return nullptr;
  return GetModelInstanceEx(doc, -1, row, false, false);
}

void AllocModelParameters(ModelInstance& instance, int type) {
  if (!IsModelType(type)) return;
  const ModelTypeEntry& row = ModelTypeTable[type];
  SizeValues(instance.working, row.slotCount, type);
  instance.given.assign(static_cast<std::size_t>(row.slotCount), 0);
  instance.type = type;
  instance.prepared = false;
}

// The count is cut to the shorter array, and a negative count copies nothing. Copying 50 named
// values into 60 working slots leaves slots 50 to 59 as they were. A text missing in the source
// clears the destination's text.
void CopyModelParameters(ModelValues& destination, const ModelValues& source, int count, int type) {
  std::size_t n = std::min({static_cast<std::size_t>(std::max(count, 0)), destination.values.size(),
                            source.values.size()});
  std::copy_n(source.values.begin(), n, destination.values.begin());
  if (!TypeHasTextParameters(type)) return;
  if (destination.texts.size() < destination.values.size()) destination.texts.resize(destination.values.size());
  for (std::size_t i = 0; i < n; ++i)
    destination.texts[i] = i < source.texts.size() ? source.texts[i] : std::string();
}

// The destination's given flags and nominal values stay as they are, and it counts as unprepared
// afterwards even when every slot was copied.
void CopyInstanceValues(ModelInstance& destination, const ModelInstance& source, int type,
                        bool fromNominal) {
  if (!IsModelType(type)) return;
  const ModelTypeEntry& row = ModelTypeTable[type];
  if (fromNominal) {
    if (source.nominal) CopyModelParameters(destination.working, *source.nominal, row.namedCount, type);
  } else {
    CopyModelParameters(destination.working, source.working, row.slotCount, type);
  }
  destination.prepared = false;
}

void FillModelDefaults(ModelInstance& instance, int type, bool defaultsWanted) {
  if (!IsModelType(type)) return;
  const ModelTypeEntry& row = ModelTypeTable[type];
  ModelValues& values = instance.working;
  for (int i = 0; row.parameters && i < row.namedCount && i < static_cast<int>(values.values.size()); ++i) {
    const ModelParameterEntry& p = row.parameters[i];
    std::size_t k = static_cast<std::size_t>(i);
    if (p.valueType == kModelValueText) {
      values.values[k] = 0.0;
      if (k < values.texts.size()) values.texts[k] = p.defaultText ? p.defaultText : "";
    } else if (p.valueType == kModelValueReal && row.timingDefaultsUnset && !defaultsWanted) {
      values.values[k] = -1.0;
    } else {
      values.values[k] = p.defaultValue;
    }
    if (instance.textMode && k < instance.parameterTexts.size())
      instance.parameterTexts[k] = FormatModelValue(values, i, type);
  }
  instance.prepared = false;
}

void ReadBinLimits(ModelDocument& doc, int row) {
  if (row < 0 || row >= static_cast<int>(doc.modelTable.size())) return;
  if (doc.modelTable[static_cast<std::size_t>(row)].binLimitsRead) return;
  // Set before the parse, so a statement that fails is not parsed again by every later search.
  doc.modelTable[static_cast<std::size_t>(row)].binLimitsRead = 1;
  int type = doc.modelTable[static_cast<std::size_t>(row)].subType;
  int limits[4];
  if (GetBinLimitIndices(type, limits) == 0) return;
  // A scratch instance outside the lists; the warnings it would add belong to the real parse.
  ModelInstance scratch;
  AllocModelParameters(scratch, type);
  scratch.row = row;
  scratch.tolerances = std::make_shared<std::vector<ToleranceSpec>>(
      static_cast<std::size_t>(ModelTypeTable[type].namedCount));
  FillModelDefaults(scratch, type, false);
  std::size_t warnings = Models().g_modelWarnings.size();
  int analysisKind = CurrentAnalysis().g_analysisKind;
  CurrentAnalysis().g_analysisKind = -1;  // the limits only; checks come with the real parse
  MessageId result = ParseModelParameters(doc, scratch);
  CurrentAnalysis().g_analysisKind = analysisKind;
  Models().g_modelWarnings.resize(warnings);
  if (result != kMsgOk) return;
  ModelEntry& entry = doc.modelTable[static_cast<std::size_t>(row)];
  entry.level = static_cast<int>(scratch.working.values[0]);
  // All four limits must be given in this statement, since no AKO base is looked up here. With one
  // missing, binLimitsPresent is not set and FindBinnedModel passes the row over, though its level
  // has been stored.
  bool all = true;
  for (int index : limits) all = all && scratch.given[static_cast<std::size_t>(index)];
  if (!all) return;
  entry.binLimitsPresent = 1;
  entry.lmin = scratch.working.values[static_cast<std::size_t>(limits[0])];
  entry.lmax = scratch.working.values[static_cast<std::size_t>(limits[1])];
  entry.wmin = scratch.working.values[static_cast<std::size_t>(limits[2])];
  entry.wmax = scratch.working.values[static_cast<std::size_t>(limits[3])];
}

namespace {

bool IsBinnedSubType(int subType) {
  return subType == kModelBsim3N || subType == kModelBsim3P || subType == kModelBsim4N ||
         subType == kModelBsim4P;
}

// Needs a point right after the base name: NCH matches nch.1 but neither NCH itself nor NCHX.1.
// What follows the point is not checked.
bool StartsWithBinName(std::string_view name, std::string_view base) {
  if (name.size() <= base.size() || name[base.size()] != '.') return false;
  for (std::size_t i = 0; i < base.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != std::toupper(static_cast<unsigned char>(base[i])))
      return false;
  return true;
}

}  // namespace

// Searches from the given scope outward and returns the first row in table order that fits, so a
// fitting inner bin hides an outer one. The result is -1 when nothing fits or the type's base is
// neither NMOS nor PMOS.
int FindBinnedModel(ModelDocument& doc, int type, int scope, std::string_view baseName, double w,
                    double l) {
  int base = BaseModelType(type);
  if (base != kModelNmos && base != kModelPmos) return -1;
  for (int s = scope; s >= 0;) {
    for (std::size_t row = 0; row < doc.modelTable.size(); ++row) {
      const ModelEntry& entry = doc.modelTable[row];
      if (entry.type != base || !IsBinnedSubType(entry.subType) || entry.source.scope != s ||
          !StartsWithBinName(entry.name, baseName))
        continue;
      ReadBinLimits(doc, static_cast<int>(row));
      const ModelEntry& read = doc.modelTable[row];
      // Both ends are inclusive. If one bin ends at L = 1e-6 and another begins there, a device
      // with exactly that length takes whichever comes first in the table.
      if (read.binLimitsPresent && read.lmin <= l && l <= read.lmax && read.wmin <= w && w <= read.wmax)
        return static_cast<int>(row);
    }
    if (s == 0) break;
    int parent = s == 1 ? 0 : (doc.hooks.parentScope ? doc.hooks.parentScope(s) : 1);
    // Accepting only a lower parent makes s shrink on each pass, so the walk ends whatever the
    // hook returns. Without a hook, scope 3 goes to 1 and then 0.
    s = parent >= 0 && parent < s ? parent : 1;
  }
  return -1;
}

// The table is tried before the library hook. A failed expansion of the name is reported here,
// whereas a miss in the table with no hook set returns -1 without a message.
int ResolveBinnedModel(ModelDocument& doc, const ModelPartRef& part, double w, double l) {
  std::string name;
  if (MessageId id = ExpandModelText(doc, part.modelAttribute, part.scope, &name)) {
    ReportMessage("E", id);
    return -1;
  }
  int row = FindBinnedModel(doc, part.modelType, part.scope, name, w, l);
  if (row >= 0) return row;
  if (doc.hooks.findBinnedLibraryDefinition)
    return doc.hooks.findBinnedLibraryDefinition(doc, part.modelType, name, w, l);
  return -1;
}

}  // namespace qv
