/*
 * Reads a component's pin table and its pin mapping table, and checks both against each other and
 * against the models. A header comes first: it sets the column count and, for pins, where the R, L
 * and C columns stand, which PIN_ReadRow needs to pick its values. Each finished row is then
 * appended to the component's list. The check functions need the complete lists, since a row may
 * use a model or a supply label that is defined further down.
 */
#include "translate/ibis/ibis_pins.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_model.h"
#include "translate/ibis/ibis_model_selector.h"
#include "translate/ibis/ibis_package_model.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_root.h"

namespace qv::ibis {
namespace {

// POWER, GND and NC are reserved words in the model column: they name no model and match in any
// letter case.
bool IsPowerName(std::string_view model) { return CMN_EqualNoCase(model, "POWER"); }
bool IsGndName(std::string_view model) { return CMN_EqualNoCase(model, "GND"); }
bool IsNcName(std::string_view model) { return CMN_EqualNoCase(model, "NC"); }
// A reference that connects somewhere: neither empty nor NC.
bool Connected(const std::string& ref) { return !ref.empty() && !IsNcName(ref); }

// Counts the header words of a table keyword: 1 for the first (unnamed) column plus up to
// `looked` words.
int HeaderColumns(const CMN_TokenList& words, int looked) {
  // With looked at 6, two words give 3 columns, five give 6, and six or more give 7.
  return 1 + (words.found < looked ? words.found : looked);
}

}  // namespace

// Checks the header words and notes the order of the optional columns. "signal_name model_name
// C_pin R_pin L_pin" gives 6 columns with cPin 0, rPin 1 and lPin 2. A second [Pin] header is
// reported and otherwise ignored, so the first layout stays.
void CMPNT_PinHeader(std::string_view text, CMPNT& component) {
  if (component.pinKeywordSeen) {
    IBIS_ErrorAtLine("Duplicate Pin keyword found.");
    return;
  }
  component.pinKeywordSeen = true;
  component.pinColumns = 1;
  CMN_SkipSpace(text);
  if (text.empty()) {
    IBIS_ErrorAtLine("Unable to find column headers after %s keyword.", "Pin");
    return;
  }
  CMN_TokenList words;
  CMN_TokenizeLine(text, 6, words);
  const int count = HeaderColumns(words, 6);
  component.pinColumns = count;
  if (count != 3 && count != 6)
    IBIS_ErrorAtLine("%s keyword column count must be %d or %d, found %d columns.", "Pin", 3, 6, count);
  if (words.kept < 1 || !CMN_EqualNoCase(words.words[0], "signal_name"))
    IBIS_ErrorAtLine("'%s' column header not found or out of order.", "signal_name");
  if (words.kept < 2 || !CMN_EqualNoCase(words.words[1], "model_name"))
    IBIS_ErrorAtLine("'%s' column header not found or out of order.", "model_name");
  PinColumnPositions& positions = ComponentParse().positions;
  bool placed[3] = {false, false, false};
  for (int k = 0; k < 3 && 2 + k < words.kept; ++k) {
    const std::string_view word = words.words[2 + k];
    int which = -1;
    if (CMN_EqualNoCase(word, "R_pin")) which = 0;
    else if (CMN_EqualNoCase(word, "L_pin")) which = 1;
    else if (CMN_EqualNoCase(word, "C_pin")) which = 2;
    const std::string text(word);
    if (which < 0) {
      IBIS_ErrorAtLine("Unknown column header '%s' or out of order.", text.c_str());
      continue;
    }
    if (placed[which]) {
      IBIS_ErrorAtLine("Duplicate column header '%s' .", text.c_str());
      continue;
    }
    placed[which] = true;
    (which == 0 ? positions.rPin : which == 1 ? positions.lPin : positions.cPin) = k;
  }
}

// Always returns 1 and hands over a record, even if the row had errors; what could be read is
// kept.
int PIN_ReadRow(std::string_view row, int headerColumns, const PinColumnPositions& positions,
                std::unique_ptr<PIN>& pin) {
  pin = std::make_unique<PIN>();
  CMN_TokenList words;
  CMN_TokenizeLine(row, 6, words);
  PIN& p = *pin;
  if (words.kept > 0) CMN_CopyText(p.pinName, words.words[0], 5, "Pin");
  if (words.kept > 1) CMN_CopyText(p.signalName, words.words[1], 20, "Signal name");
  else IBIS_ErrorAtLine("Signal name not found.");
  if (words.kept > 2) CMN_CopyText(p.modelName, words.words[2], 20, "Model name");
  else IBIS_ErrorAtLine("Model name not found.");
  auto optional = [&](int position) -> const std::string_view* {
    // Positions count from the fourth word. With the header order C_pin R_pin L_pin, rPin is 1, so
    // R_pin is read from words[4]. A column the row lacks gives null.
    const int index = 3 + position;
    return index < words.kept ? &words.words[index] : nullptr;
  };
  CMN_ReadValueOrNA(optional(positions.rPin), "Pin", "R_pin", p.rPin, p.rPinState);
  CMN_ReadValueOrNA(optional(positions.lPin), "Pin", "L_pin", p.lPin, p.lPinState);
  CMN_ReadValueOrNA(optional(positions.cPin), "Pin", "C_pin", p.cPin, p.cPinState);
  p.columns = words.kept;
  if (p.columns != 3 && p.columns != 6) IBIS_ErrorAtLine("Each line of Pin data must contain either 3 or 6 columns.");
  if (p.columns == 6 && headerColumns == 3)
    IBIS_ErrorAtLine("When using 6 columns, the headers R_pin, L_pin, and C_pin must be listed.");
  return 1;
}

// Takes over the pin and adds it at the end, keeping the file's order. A duplicate is reported
// with the number of earlier pins of that name, but it is still appended.
void PIN_Append(CMPNT& component, std::unique_ptr<PIN> pin) {
  unsigned long& earlier = component.pinNameCount[pin->pinName];
  if (earlier) IBIS_ErrorAtLineRepeated(earlier, "Duplicate Pin '%s'.", pin->pinName.c_str());
  ++earlier;
  // The records own each other through next, and lastPin is only a pointer that saves walking the
  // list. It has to be taken before the move empties pin.
  PIN* raw = pin.get();
  if (component.lastPin) component.lastPin->next = std::move(pin);
  else component.pins = std::move(pin);
  component.lastPin = raw;
  IbisTouchData();
}

void CMPNT_PinMappingHeader(std::string_view text, CMPNT& component) {
  if (component.pinMappingKeywordSeen) {
    IBIS_ErrorAtLine("Duplicate Pin_Mapping keyword found.");
    return;
  }
  component.pinMappingKeywordSeen = true;
  component.pinMappingColumns = 1;
  CMN_SkipSpace(text);
  if (text.empty()) {
    IBIS_ErrorAtLine("Unable to find column headers after %s keyword.", "Pin_Mapping");
    return;
  }
  CMN_TokenList words;
  CMN_TokenizeLine(text, 4, words);
  const int count = HeaderColumns(words, 4);
  component.pinMappingColumns = count;
  if (count != 3 && count != 5)
    IBIS_ErrorAtLine("%s keyword column count must be %d or %d, found %d columns.", "Pin_Mappings", 3, 5, count);
  static const char* const kHeaders[4] = {"pulldown_ref", "pullup_ref", "gnd_clamp_ref", "power_clamp_ref"};
  for (int i = 0; i < 4; ++i) {
    // The clamp headers are optional, so the loop stops at the first one missing, while the first
    // two are always demanded. Three correct words fail only the count, as 4 is neither 3 nor 5.
    if (i >= 2 && i >= words.kept) break;
    if (i >= words.kept || !CMN_EqualNoCase(words.words[i], kHeaders[i]))
      IBIS_ErrorAtLine("'%s' column header not found or out of order.", kHeaders[i]);
  }
}

// Splits a row into a pin name and up to four labels. The first two labels are required; missing
// clamp labels stay empty, which Connected treats like NC. A faulty row still yields a record.
int PINMPG_ReadRow(std::string_view row, int headerColumns, std::unique_ptr<PINMPG>& mapping) {
  mapping = std::make_unique<PINMPG>();
  CMN_TokenList words;
  CMN_TokenizeLine(row, 5, words);
  if (words.found > 5) IBIS_ErrorAtLine("Extra data columns on this line.");
  PINMPG& m = *mapping;
  if (words.kept > 0) CMN_CopyText(m.pinName, words.words[0], 5, "Pin");
  std::string* refs[4] = {&m.pulldownRef, &m.pullupRef, &m.gndClampRef, &m.powerClampRef};
  static const char* const kNames[4] = {"pulldown_ref", "pullup_ref", "gnd_clamp_ref", "power_clamp_ref"};
  for (int i = 0; i < 4; ++i) {
    if (1 + i >= words.kept) {
      if (i == 0) IBIS_ErrorAtLine("No pulldown_ref data.");
      if (i == 1) IBIS_ErrorAtLine("No pullup_ref data.");
      continue;
    }
    const std::string_view word = words.words[1 + i];
    CMN_CopyText(*refs[i], word, 15, kNames[i]);
    // An open reference is written NC in this table. NA is reported but stays stored.
    if (CMN_EqualNoCase(word, "NA")) {
      const std::string text(word);
      IBIS_ErrorAtLine("%s is an invalid Pin_Mapping column entry.", text.c_str());
    }
  }
  m.columns = words.kept;
  if (m.columns != 3 && m.columns != 5) IBIS_ErrorAtLine("Pin Mapping data lines must contain either 3 or 5 columns.");
  if (m.columns == 5 && headerColumns == 3)
    IBIS_ErrorAtLine("When 5 columns are specified, the headings gnd_clamp_ref and power_clamp_ref must be used.");
  return 1;
}

void PINMPG_Append(CMPNT& component, std::unique_ptr<PINMPG> mapping) {
  unsigned long& earlier = component.mappingPinCount[mapping->pinName];
  if (earlier) IBIS_ErrorAtLineRepeated(earlier, "Duplicate Pin Mapping Pin.");
  ++earlier;
  PINMPG* raw = mapping.get();
  if (component.lastPinMapping) component.lastPinMapping->next = std::move(mapping);
  else component.pinMappings = std::move(mapping);
  component.lastPinMapping = raw;
  IbisTouchData();
}

int PIN_Find(PIN* pins, std::string_view name) { return FindPinNamed(pins, name) ? 1 : 0; }

// Returns null for an unknown pin, which the POWER and GND tests take as no. The pointer refers to
// the pin's own string.
const char* PIN_GetModelName(PIN* pins, std::string_view name) {
  PIN* pin = FindPinNamed(pins, name);
  return pin ? pin->modelName.c_str() : nullptr;
}

int PIN_IsPower(PIN* pins, std::string_view name) {
  const char* model = PIN_GetModelName(pins, name);
  return model && IsPowerName(model) ? 1 : 0;
}

int PIN_IsGnd(PIN* pins, std::string_view name) {
  const char* model = PIN_GetModelName(pins, name);
  return model && IsGndName(model) ? 1 : 0;
}

int PIN_IsPowerOrGnd(PIN* pins, std::string_view name) { return PIN_IsPower(pins, name) || PIN_IsGnd(pins, name); }

PINMPG* PINMPG_Find(PINMPG* mappings, std::string_view name) { return FindPinMappingNamed(mappings, name); }
int PINMPG_HasPin(PINMPG* mappings, std::string_view name) { return PINMPG_Find(mappings, name) ? 1 : 0; }

// Each pin needs an existing model unless the name is reserved, and a mapping row if the component
// has any mapping. A current root must be set, as models and packages are looked up in it.
void PIN_CheckAll(PIN* pins, PINMPG* mappings, const char* component, const char* packageModel) {
  IBIS* root = IBIS_GetCurrent();
  const bool threeX = IbisParser().version >= 3;
  for (PIN* p = pins; p; p = p->next.get()) {
    const std::string& model = p->modelName;
    if (!IsPowerName(model) && !IsGndName(model) && !IsNcName(model)) {
      bool found = MDL_MarkReferenced(model, root->models.get());
      // From 3.x on a pin may name a model selector, so the selectors are searched when no model
      // matches.
      if (!found && threeX) found = MSEL_Find(model, root->modelSelectors.get());
      if (!found)
        IBIS_Error("Component '%s': Model '%s' for Pin '%s' not defined.", component, model.c_str(), p->pinName.c_str());
    }
    if (mappings && !PINMPG_HasPin(mappings, p->pinName))
      IBIS_Error("Component '%s': Pin '%s' not referenced in Pin Mappings.", component, p->pinName.c_str());
  }
  if (packageModel && *packageModel && root->packageModels) {
    std::string name;
    // PKGMDL_NextPinName keeps its position between calls: first is 1 to start and 0 to go on, so
    // no second walk may begin inside this loop.
    for (int first = 1; PKGMDL_NextPinName(root->packageModels.get(), packageModel, first, name); first = 0) {
      if (!PIN_Find(pins, name))
        IBIS_Error("Pin '%s' found in Package_Model '%s' Pin_Numbers list not found in Component '%s' Pin list.",
                   name.c_str(), packageModel, component);
    }
  }
}

// Works in three passes: the usual references of POWER, GND and NC pins, then mapping rows without
// a pin, then each label against the supply pins.
void PINMPG_CheckAll(PINMPG* mappings, PIN* pins, const char* component) {
  if (!pins) return;
  for (PIN* p = pins; p; p = p->next.get()) {
    PINMPG* m = PINMPG_Find(mappings, p->pinName);
    // A pin without a mapping row is reported by PIN_CheckAll, so it is passed over here.
    if (!m) continue;
    const bool pd = Connected(m->pulldownRef), pu = Connected(m->pullupRef);
    const bool gc = Connected(m->gndClampRef), pc = Connected(m->powerClampRef);
    // A GND pin with a pulldown_ref label and NC elsewhere has only pd true and passes; a
    // pullup_ref label as well would bring the warning below.
    if (IsPowerName(p->modelName) && (pd || gc || pc || !pu))
      IBIS_Warning("Pin %s is a POWER pin. Usually only has Pullup_ref in Pin Mapping", p->pinName.c_str());
    else if (IsGndName(p->modelName) && (pu || gc || pc || !pd))
      IBIS_Warning("Pin %s is a GND pin. Usually only has Pulldown_ref in Pin Mapping", p->pinName.c_str());
    else if (IsNcName(p->modelName) && (pd || pu || gc || pc))
      IBIS_Warning("Pin %s is NC. Should not have any references in Pin Mapping", p->pinName.c_str());
  }
  for (PINMPG* m = mappings; m; m = m->next.get())
    if (!PIN_Find(pins, m->pinName))
      IBIS_Error("Component '%s': Pin Mapping Pin '%s' not previously declared in Pin section.", component,
                 m->pinName.c_str());

  // The first supply row (pin model POWER or GND) that carries each pulldown and pullup label.
  std::unordered_map<std::string_view, PINMPG*> supplyByPulldown, supplyByPullup;
  // The views point into the mapping rows, which must not change while these containers are in
  // use. Labels are compared exactly, including letter case.
  std::unordered_set<std::string_view> pullupLabels;
  for (PINMPG* m = mappings; m; m = m->next.get()) {
    pullupLabels.insert(m->pullupRef);
    if (!PIN_IsPowerOrGnd(pins, m->pinName)) continue;
    supplyByPulldown.emplace(m->pulldownRef, m);
    supplyByPullup.emplace(m->pullupRef, m);
  }
  struct Column {
    // The member pointer lets one loop serve all four columns. Clamp labels are matched through
    // pulldown_ref or pullup_ref, the references a supply pin usually has.
    std::string PINMPG::*entry;
    const char* name;
    bool byPulldown;      // matched against the supply rows' pulldown_ref, else pullup_ref
    bool wantsGnd;        // the supply pin expected: GND, else POWER
  };
  static const Column kColumns[4] = {
      {&PINMPG::pulldownRef, "pulldown_ref", true, true},
      {&PINMPG::pullupRef, "pullup_ref", false, false},
      {&PINMPG::gndClampRef, "gnd_clamp_ref", true, true},
      {&PINMPG::powerClampRef, "power_clamp_ref", false, false},
  };
  for (const Column& column : kColumns) {
    for (PINMPG* r = mappings; r; r = r->next.get()) {
      const std::string& label = r->*column.entry;
      if (!Connected(label)) continue;
      // Supply rows are what the others connect to, so they skip the match. Only their pulldown
      // label is tested, against the pullup labels of all rows.
      if (PIN_IsPowerOrGnd(pins, r->pinName)) {
        if (column.entry == &PINMPG::pulldownRef && pullupLabels.count(label))
          IBIS_Warning("Pulldown Reference %s is also used as a Pullup Reference", label.c_str());
        continue;
      }
      const auto& supply = column.byPulldown ? supplyByPulldown : supplyByPullup;
      const auto it = supply.find(label);
      if (it == supply.end()) {
        IBIS_Error("Component '%s': Pin Mapping %s entry '%s' is not connected to at least one pin whose model_name is POWER or GND.",
                   component, column.name, label.c_str());
        continue;
      }
      // If the first supply row for a signal pin's pulldown label is a POWER pin, isGnd is false
      // while wantsGnd is true, which gives a warning. A label without any supply row was already
      // an error above.
      const bool isGnd = PIN_IsGnd(pins, it->second->pinName);
      if (isGnd != column.wantsGnd)
        IBIS_Warning("Component '%s': Pin Mapping '%s': %s entry is usually connected to %s.", component,
                     r->pinName.c_str(), column.name, column.wantsGnd ? "GND" : "POWER");
    }
  }
}

}  // namespace qv::ibis
