/*
 * Builds two tables of a component from its lines and checks them later against pins, models and
 * each other. The mapping header sets a column count, SPINMPG_ReadRow turns a row into a record,
 * and SPINMPG_Append links it at the tail. Switch group entries may run over several lines:
 * SSWCH_ReadLine opens an entry, and the shared SwitchState together with the parser's
 * unterminatedGroup flag lets the next line carry on with it. Many reading errors are reported
 * while the record is still kept.
 */
#include "translate/ibis/ibis_series_pins.h"

#include <algorithm>
#include <string>
#include <unordered_set>

#include "core/state_registry.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_model.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_pins.h"
#include "translate/ibis/ibis_root.h"

namespace qv::ibis {
namespace {

// The names of the switch group entry being filled (a name may repeat only once per entry).
struct SwitchState {
  SSWCH* entry = nullptr;
  std::unordered_set<std::string> names;
};
SwitchState g_switch;
void ResetSwitch() { g_switch = SwitchState{}; }
const bool g_registered = RegisterStateReset(&ResetSwitch);

bool IsSeriesType(int type) { return type == kModelSeries || type == kModelSeriesSwitch; }

void AddGroupName(SSWCH& entry, std::string_view word) {
  std::string name(word);
  // Cut to 20 characters before the other checks, so two longer names that share their first 20
  // characters count as duplicates.
  if (name.size() >= 21) {
    IBIS_ErrorAtLine("Series switch Group name '%s' over %d characters long", name.c_str(), 20);
    name.resize(20);
  }
  if (name == "On" || name == "Off") IBIS_ErrorAtLine("Series switch Group name cannot be 'On' or 'Off'");
  // The set serves to detect repeats; a reported name is still added to the entry below.
  if (!g_switch.names.insert(name).second) IBIS_ErrorAtLine("Duplicate Series switch Group name '%s'", name.c_str());
  CMN_CheckReserved(name);
  entry.names.push_back(name);
  entry.count = static_cast<int>(entry.names.size());
}

// Reads group names until "/" (the entry ends) or the end of the line (it goes on).
void ReadGroupNames(SSWCH& entry, std::string_view rest) {
  while (true) {
    CMN_SkipSpace(rest);
    if (rest.empty()) {
      // No '/' was met, so the flag tells SSWCH_ReadLine to treat the next data line as more names
      // for this entry.
      IbisParser().unterminatedGroup = 1;
      return;
    }
    std::size_t n = 0;
    while (n < rest.size() && rest[n] != ' ' && rest[n] != '\t') ++n;
    const std::string_view word = rest.substr(0, n);
    rest.remove_prefix(n);
    // The '/' must stand as a word of its own: in "G1 G2/" the last name is "G2/" and the entry
    // stays open. Text after it is not read.
    if (word == "/") return;
    AddGroupName(entry, word);
  }
}

// Checks one end of a series pin mapping row: the pin is declared and its own model is not
// itself a series model.
void CheckEndPin(const char* component, const char* which, const std::string& pin, PIN* pins, MDL* models) {
  if (!PIN_Find(pins, pin)) {
    IBIS_Error("Component '%s': [Series Pin Mapping] %s '%s' not previously declared in Pin section.", component,
               which, pin.c_str());
    return;
  }
  const char* modelName = PIN_GetModelName(pins, pin);
  MDL* model = modelName ? MDL_FindReferenced(models, modelName) : nullptr;
  // A pin whose model cannot be found passes without a message here; only a model that exists can
  // be judged by its type.
  if (!model) return;
  if (model->modelType < kModelInput)
    IBIS_Error("Component '%s': [Series Pin Mapping] %s '%s' has Model '%s' with unknown type.", component, which,
               pin.c_str(), modelName);
  else if (IsSeriesType(model->modelType))
    IBIS_Error("Component '%s': [Series Pin Mapping] %s '%s': model type cannot be Series or Series_switch.",
               component, which, pin.c_str());
}

}  // namespace

void CMPNT_SeriesPinMappingHeader(std::string_view text, CMPNT& component) {
  (void)g_registered;
  if (component.seriesPinMappingKeywordSeen) {
    IBIS_ErrorAtLine("Duplicate Series_Pin_Mapping keyword found.");
    // A second keyword starts the table again. The tail pointer must be cleared with the rows, or
    // SPINMPG_Append would link through a freed record.
    DropChain(component.seriesPinMappings);
    component.lastSeriesPinMapping = nullptr;
    IbisTouchData();
  }
  component.seriesPinMappingKeywordSeen = true;
  component.seriesPinMappingColumns = 1;
  CMN_SkipSpace(text);
  if (text.empty()) {
    IBIS_ErrorAtLine("Unable to find column headers after %s keyword.", "Series_Pin_Mapping");
    return;
  }
  CMN_TokenList words;
  CMN_TokenizeLine(text, 3, words);
  if (words.found > 3) IBIS_ErrorAtLine("Unknown column header after 'function_table_group'");
  // The keyword stands over the first column and counts as one: "pin_2 model_name" gives 3, and
  // the group header makes it 4. Further headers do not raise the count.
  const int count = 1 + std::min(words.found, 3);
  component.seriesPinMappingColumns = count;
  if (count != 3 && count != 4)
    IBIS_ErrorAtLine("%s keyword column count must be %d or %d, found %d columns.", "Series_Pin_Mappings", 3, 4, count);
  static const char* const kHeaders[3] = {"pin_2", "model_name", "function_table_group"};
  for (int i = 0; i < 3; ++i) {
    // Only the third header may be absent; a missing first or second one is reported below.
    if (i >= 2 && i >= words.kept) break;
    if (i >= words.kept || !CMN_EqualNoCase(words.words[i], kHeaders[i]))
      IBIS_ErrorAtLine("'%s' column header not found or out of order.", kHeaders[i]);
  }
}

// The record is made before any check and 1 is returned in all cases, so a faulty row still
// reaches the caller, with the fields it lacked left as SPINMPG starts them.
int SPINMPG_ReadRow(std::string_view row, int headerColumns, std::unique_ptr<SPINMPG>& mapping) {
  mapping = std::make_unique<SPINMPG>();
  SPINMPG& m = *mapping;
  CMN_TokenList words;
  CMN_TokenizeLine(row, 4, words);
  if (words.found > 4) IBIS_ErrorAtLine("Extra data columns on this line.");
  if (words.kept > 0) CMN_CopyText(m.pin1, words.words[0], 5, "Pin1");
  if (words.kept > 1) CMN_CopyText(m.pin2, words.words[1], 5, "Pin2");
  else IBIS_ErrorAtLine("No Pin2 specified.");
  if (words.kept > 2) {
    CMN_CopyText(m.modelName, words.words[2], 20, "Model");
    CMN_CheckReserved(m.modelName);
  } else {
    IBIS_ErrorAtLine("No Model specified.");
  }
  if (words.kept > 3) {
    CMN_CopyText(m.functionTableGroup, words.words[3], 20, "Function group Name");
    CMN_CheckReserved(m.functionTableGroup);
  }
  m.columns = words.kept;
  if (m.columns != 3 && m.columns != 4)
    IBIS_ErrorAtLine(" [Series Pin Mapping] Data lines must contain either 3 or 4 columns.");
  // Four columns under a three-column header leave a value without a heading. Three columns under
  // a four-column header pass, since the group is optional at this stage.
  if (m.columns == 4 && headerColumns == 3)
    IBIS_ErrorAtLine("[Series Pin Mapping] When 4 columns are specified, the heading 'function_table_group' must be used.");
  return 1;
}

void SPINMPG_Append(CMPNT& component, std::unique_ptr<SPINMPG> mapping) {
  // Taken before the move empties mapping, to become the new tail. Appending keeps the rows in
  // file order.
  SPINMPG* raw = mapping.get();
  if (component.lastSeriesPinMapping) component.lastSeriesPinMapping->next = std::move(mapping);
  else component.seriesPinMappings = std::move(mapping);
  component.lastSeriesPinMapping = raw;
  IbisTouchData();
}

void SPINMPG_CheckAll(SPINMPG* mappings, PIN* pins, const char* component) {
  if (!pins) {
    IBIS_Error("Component '%s': [Series Pin Mapping] defined but [Pins] not defined.", component);
    return;
  }
  // A current root must exist here, as its model list is what the rows are checked against.
  MDL* models = IBIS_GetCurrent()->models.get();
  for (SPINMPG* m = mappings; m; m = m->next.get()) {
    CheckEndPin(component, "Pin1", m->pin1, pins, models);
    CheckEndPin(component, "Pin2", m->pin2, pins, models);
    if (PIN_Find(pins, m->pin2) && !models) {
      IBIS_Error("Component '%s': [Series Pin Mapping] Model '%s' is not defined.", component, m->modelName.c_str());
      continue;
    }
    MDL* model = MDL_FindReferenced(models, m->modelName);
    if (!model) {
      IBIS_Error("Component '%s': [Series Pin Mapping] Model '%s' is not defined.", component, m->modelName.c_str());
      continue;
    }
    if (model->modelType < kModelInput) {
      IBIS_Error("Component '%s': [Series Pin Mapping] Model '%s' is of unknown type.", component, m->modelName.c_str());
      continue;
    }
    // What the group column means depends on the type: Series ignores it with a warning,
    // Series_switch requires it, and for other types it decides which series type the message
    // names.
    const bool group = !m->functionTableGroup.empty();
    if (model->modelType == kModelSeries) {
      if (group)
        IBIS_Warning("Component '%s': [Series Pin Mapping] Model '%s' is of type Series so function_table_group '%s' is ignored.",
                     component, m->modelName.c_str(), m->functionTableGroup.c_str());
    } else if (model->modelType == kModelSeriesSwitch) {
      if (!group)
        IBIS_Error("Component '%s': [Series Pin Mapping] Model '%s' is of type Series_Switch so function_table_group is required.",
                   component, m->modelName.c_str());
    } else if (group) {
      IBIS_Error("Component '%s': [Series Pin Mapping] Model '%s' is not of type Series_Switch.", component,
                 m->modelName.c_str());
    } else {
      IBIS_Error("Component '%s': [Series Pin Mapping] Model '%s' is not of type Series.", component,
                 m->modelName.c_str());
    }
  }
}

void CMPNT_SeriesSwitchGroupsKeyword(CMPNT& component, std::string_view text) {
  // A repeated keyword is only reported; earlier entries stay and new ones are added after them.
  if (component.seriesSwitchGroups) IBIS_ErrorAtLine("Duplicate [Series_Switch_Groups] keyword found.");
  CMN_TokenList words;
  CMN_TokenizeLine(text, 1, words);
  if (words.found)
    IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found + 1,
                     "Series_Switch_Groups", 1);
}

int SSWCH_ReadLine(std::string_view line, CMPNT& component) {
  IbisParserState& parser = IbisParser();
  // An open entry goes on only if it is this component's last one. This stops a group left open in
  // one component from taking the lines of the next.
  if (parser.unterminatedGroup && g_switch.entry && g_switch.entry == component.lastSeriesSwitchGroup) {
    parser.unterminatedGroup = 0;
    ReadGroupNames(*g_switch.entry, line);
    return 1;
  }
  parser.unterminatedGroup = 0;
  std::string_view rest = line;
  CMN_SkipSpace(rest);
  std::size_t n = 0;
  while (n < rest.size() && rest[n] != ' ' && rest[n] != '\t') ++n;
  const std::string_view state = rest.substr(0, n);
  rest.remove_prefix(n);
  // Compared with exact case, so "on" is refused and no entry is made.
  if (state != "On" && state != "Off") {
    const std::string word(state);
    IBIS_ErrorAtLine("Unknown sub parameter '%s'", word.c_str());
    return 0;
  }
  auto entry = std::make_unique<SSWCH>();
  entry->state.assign(state);
  SSWCH* raw = entry.get();
  if (component.lastSeriesSwitchGroup) component.lastSeriesSwitchGroup->next = std::move(entry);
  else component.seriesSwitchGroups = std::move(entry);
  component.lastSeriesSwitchGroup = raw;
  IbisTouchData();
  g_switch.entry = raw;
  g_switch.names.clear();
  std::string_view probe = rest;
  CMN_SkipSpace(probe);
  // "On" alone is reported and left open, so names may follow on the next line; "On /" is not
  // reported and gives an entry without names.
  if (probe.empty()) IBIS_ErrorAtLine("No Group names specified on this line");
  ReadGroupNames(*raw, rest);
  return 1;
}

void SSWCH_CheckAll(SSWCH* groups, SPINMPG* mappings, const char* component) {
  // Holds views into the mapping rows, so the rows must not change during the check.
  std::unordered_set<std::string_view> defined;
  for (SPINMPG* m = mappings; m; m = m->next.get()) defined.insert(m->functionTableGroup);
  for (SSWCH* g = groups; g; g = g->next.get())
    for (const std::string& name : g->names)
      if (!defined.count(name))
        IBIS_Warning("Component: %s Series Switch Function '%s' is used but not defined", component, name.c_str());
}

}  // namespace qv::ibis
