/*
 * Reads the component part of an IBIS file into CMPNT records and checks them. CMPNT_Open adds a
 * new record to the current IBIS root and keeps a raw pointer to it; CMPNT_Keyword then sends
 * keyword lines to KeywordLine and other lines to DataLine, which picks the row reader by the last
 * keyword stored in g_component. CMPNT_Close looks for required parts and drops the pointer, after
 * which further lines count as orphans until the next CMPNT_Open. CMPNT_CheckAll needs the
 * complete list, since it compares names and tables across records.
 */
#include "translate/ibis/ibis_component.h"

#include <string>
#include <unordered_map>

#include "core/state_registry.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_diff_pins.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_package_model.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_pins.h"
#include "translate/ibis/ibis_range.h"
#include "translate/ibis/ibis_root.h"
#include "translate/ibis/ibis_series_pins.h"

namespace qv::ibis {
namespace {

// The current pointer is borrowed: the record itself is handed to the IBIS root, so it holds only
// while that root keeps the component.
ComponentState g_component;
void ResetComponent() { g_component = ComponentState{}; }
const bool g_registered = RegisterStateReset(&ResetComponent);

// The codes start above 1 because a location field uses 0 for not given and 1 for given without a
// valid setting.
const IbisNamedCode kLocations[] = {{"Pin", 3}, {"Die", 2}};

// Si_location and Timing_location lines (IBIS 3.x).
void SubParameterLine(CMPNT& c, std::string_view line) {
  CMN_TokenList words;
  CMN_TokenizeLine(line, 2, words);
  const std::string_view first = words.kept ? words.words[0] : std::string_view();
  int* field = nullptr;
  const char* name = nullptr;
  if (first == "Si_location") {
    field = &c.siLocation;
    name = "Si_location";
  } else if (first == "Timing_location") {
    field = &c.timingLocation;
    name = "Timing_location";
  } else {
    IBIS_ErrorAtLine("Unknown Line after Component Description");
    return;
  }
  // Any nonzero field counts as defined. The 1 stored next marks the subparameter as seen even if
  // its setting turns out missing or wrong, so a second line is still reported; a valid setting on
  // that second line then replaces the first.
  if (*field) IBIS_ErrorAtLine("%s Already Defined For Component '%s'", name, c.name.c_str());
  *field = 1;
  if (words.found == 1) {
    IBIS_ErrorAtLine("'%s' Subparameter Missing Setting", name);
    return;
  }
  if (words.found > 2) {
    IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found, name, 2);
    return;
  }
  // Only the exact spelling gives a code: "Die" stores 2, while "die" is reported, yields -1 and
  // leaves the 1 in place.
  const int code = CMN_MatchName(words.words[1], kLocations, 2, name);
  if (code > 0) *field = code;
}

// Takes a name and three columns, for example "R_pkg 0.2 0.1 0.3". A line that cannot be parsed
// leaves its slot empty, so CMPNT_Close also reports the sub-parameter as missing unless a later
// line fills it.
void PackageLine(CMPNT& c, std::string_view line) {
  CMN_TokenList words;
  CMN_TokenizeLine(line, 4, words);
  if (words.found != 4) {
    IBIS_ErrorAtLine("Expected %d columns in Package sub-parameter line, found %d columns.", 4, words.found);
    return;
  }
  const std::string_view first = words.words[0];
  // Points at the owning member itself, so the duplicate test and the final store are written once
  // for the three names.
  std::unique_ptr<RNG>* slot = nullptr;
  const char* canonical = nullptr;
  if (CMN_EqualNoCase(first, "R_pkg")) slot = &c.package->rPkg, canonical = "R_pkg";
  else if (CMN_EqualNoCase(first, "L_pkg")) slot = &c.package->lPkg, canonical = "L_pkg";
  else if (CMN_EqualNoCase(first, "C_pkg")) slot = &c.package->cPkg, canonical = "C_pkg";
  if (!slot) {
    IBIS_ErrorAtLine("Unknown Package subparameter.");
    return;
  }
  if (*slot) {
    IBIS_ErrorAtLine("Duplicate %s sub-parameter.", canonical);
    return;
  }
  // Steps over the name so that RNG_Parse sees only the value columns.
  std::string_view rest = line;
  CMN_SkipSpace(rest);
  CMN_SkipWord(rest);
  const std::string name(first);
  std::unique_ptr<RNG> range;
  if (!RNG_Parse(rest, name.c_str(), range)) {
    IBIS_ErrorAtLine("Unable to parse data for Package subparameter '%s'.", name.c_str());
    return;
  }
  // These errors do not prevent the store: the range is kept and its slot counts as filled. NA is
  // an error in the typical column but accepted for minimum and maximum.
  if (range->typState != kValueGiven) IBIS_ErrorAtLine("The typical column must be specified.");
  if (range->minState == kValueAbsent) IBIS_ErrorAtLine("The minimum column must be specified or NA.");
  if (range->maxState == kValueAbsent) IBIS_ErrorAtLine("The maximum column must be specified or NA.");
  *slot = std::move(range);
}

void KeywordLine(CMPNT& c, int keyword, std::string_view value) {
  switch (keyword) {
    case kKwComponent:
      CMN_CopyKeywordText(c.name, value, 40, "Component");
      for (char ch : c.name)
        if (IbisIsSpace(ch)) {
          IBIS_WarningAtLine("Component '%s' contains a blank character.", c.name.c_str());
          break;
        }
      CMN_CheckReserved(c.name);
      break;
    case kKwManufacturer:
      CMN_CopyKeywordText(c.manufacturer, value, 40, "Manufacturer");
      // Set even when the text was empty or refused, so CMPNT_Close complains only if the keyword
      // never came.
      g_component.manufacturerSeen = 1;
      break;
    case kKwPackage:
      // A repeated keyword keeps the first package, and the data lines after it still go there,
      // where a sub-parameter already filled is reported as a duplicate.
      if (c.package) {
        IBIS_ErrorAtLine("Duplicate Package keyword.");
        break;
      }
      if (!value.empty()) IBIS_ErrorAtLine("Unknown data after Package keyword.");
      c.package = std::make_unique<PKG>();
      break;
    case kKwPin: CMPNT_PinHeader(value, c); break;
    case kKwPackageModel:
      CMN_CopyKeywordText(c.packageModel, value, 40, "Package_Model");
      CMN_CheckReserved(c.packageModel);
      break;
    case kKwPinMapping: CMPNT_PinMappingHeader(value, c); break;
    case kKwDiffPin: CMPNT_DiffPinHeader(value, c); break;
    case kKwSeriesSwitchGroups: CMPNT_SeriesSwitchGroupsKeyword(c, value); break;
    case kKwSeriesPinMapping: CMPNT_SeriesPinMappingHeader(value, c); break;
    default: break;
  }
}

// The table rows are read into a local owner and moved into the component only when the reader
// succeeds, so a refused row is not appended. SSWCH_ReadLine differs: it receives the component
// itself.
void DataLine(CMPNT& c, std::string_view line) {
  switch (g_component.keyword) {
    case kKwComponent:
      if (IbisParser().version < 3)
        IBIS_ErrorAtLine("Data on this line appears to be for the Component keyword, which does not allow data on subsequent lines.");
      else
        SubParameterLine(c, line);
      break;
    case kKwManufacturer:
      IBIS_ErrorAtLine("Data on this line appears to be for the Manufacturer keyword, which does not allow data on subsequent lines.");
      break;
    case kKwPackage:
      if (c.package) PackageLine(c, line);
      break;
    case kKwPin: {
      std::unique_ptr<PIN> pin;
      if (PIN_ReadRow(line, c.pinColumns, g_component.positions, pin)) PIN_Append(c, std::move(pin));
      else IBIS_ErrorAtLine("Unable to add data for %s keyword.", "Pin");
      break;
    }
    case kKwPackageModel:
      IBIS_ErrorAtLine("Data on this line appears to be for the Package Model keyword, which does not allow data on subsequent lines.");
      break;
    case kKwPinMapping: {
      std::unique_ptr<PINMPG> mapping;
      if (PINMPG_ReadRow(line, c.pinMappingColumns, mapping)) PINMPG_Append(c, std::move(mapping));
      else IBIS_ErrorAtLine("Unable to add data for %s keyword.", "Pin_Mapping");
      break;
    }
    case kKwDiffPin: {
      std::unique_ptr<DIFPIN> diffPin;
      if (DIFPIN_ReadRow(line, c.diffPinColumns, diffPin)) DIFPIN_Append(c, std::move(diffPin));
      else IBIS_ErrorAtLine("Unable to add data for %s keyword.", "Diff_Pin");
      break;
    }
    case kKwSeriesSwitchGroups:
      if (!SSWCH_ReadLine(line, c)) IBIS_ErrorAtLine("Unable to add data for %s keyword.", "Series_Switch_Group");
      break;
    case kKwSeriesPinMapping: {
      std::unique_ptr<SPINMPG> mapping;
      if (SPINMPG_ReadRow(line, c.seriesPinMappingColumns, mapping)) SPINMPG_Append(c, std::move(mapping));
      else IBIS_ErrorAtLine("Unable to add data for %s keyword.", "Series_Pin_Mapping");
      break;
    }
    default: break;
  }
}

}  // namespace

ComponentState& ComponentParse() { return g_component; }

void CMPNT_Open() {
  (void)g_registered;
  auto component = std::make_unique<CMPNT>();
  // Taken before the move below, which leaves the local owner null.
  g_component.current = component.get();
  IBIS_AddComponent(IBIS_GetCurrent(), std::move(component));
  g_component.manufacturerSeen = 0;
  // Back to the order R, L, C (0, 1, 2), so that positions left from the previous component do not
  // apply to the pin rows of this one.
  g_component.positions = PinColumnPositions{};
}

void CMPNT_Keyword(int lineClass, int keyword, std::string_view line) {
  if (!g_component.current) {
    IBIS_ErrorAtLine(lineClass == kLineKeyword ? "Orphan Component keyword." : "Orphan data line keyword.");
    return;
  }
  CMPNT& c = *g_component.current;
  if (lineClass == kLineKeyword) {
    // Stored before the line is handled, because the data lines that follow do not name their
    // keyword and DataLine depends on this value.
    g_component.keyword = keyword;
    std::string_view value = line;
    CMN_SkipKeyword(value);
    KeywordLine(c, keyword, value);
  } else {
    DataLine(c, line);
  }
}

void CMPNT_Close(int next) {
  // A keyword of the group continues the component instead of ending it. The test relies on
  // numeric order, so a new component keyword needs a code between these two.
  if (next >= kKwManufacturer && next <= kKwSeriesPinMapping) return;
  if (!g_component.current) return;
  CMPNT& c = *g_component.current;
  if (!g_component.manufacturerSeen)
    IBIS_Error("Required keyword 'Manufacturer' not defined for Component '%s'.", c.name.c_str());
  // A missing package draws this one message; its three sub-parameters are not reported as well.
  if (!c.package) {
    IBIS_Error("Keyword 'Package' not defined for Component '%s'.", c.name.c_str());
  } else {
    if (!c.package->rPkg) IBIS_ErrorAtLine("Required sub-parameter R_pkg not found.");
    if (!c.package->lPkg) IBIS_ErrorAtLine("Required sub-parameter L_pkg not found.");
    if (!c.package->cPkg) IBIS_ErrorAtLine("Required sub-parameter C_pkg not found.");
  }
  // Makes a second close return early and lets CMPNT_Keyword recognise stray lines.
  g_component.current = nullptr;
  g_component.manufacturerSeen = 0;
}

void CMPNT_CheckAll(CMPNT* components) {
  // Each pair of equal names: a component draws one error per later component of its name.
  std::unordered_map<std::string_view, unsigned long> remaining;
  // The keys are views of the names inside the records, so those names must not change while the
  // map is in use.
  for (CMPNT* c = components; c; c = c->next.get()) ++remaining[c->name];
  for (CMPNT* c = components; c; c = c->next.get()) {
    unsigned long& later = remaining[c->name];
    // Takes the component itself out of the count. Three components of one name give 2, 1 and 0
    // here, so three errors in all and none from the last.
    --later;
    if (later) IBIS_ErrorRepeated(later, "Component '%s' is duplicated within the .ibs file.", c->name.c_str());
  }
  IBIS* root = IBIS_GetCurrent();
  for (CMPNT* c = components; c; c = c->next.get()) {
    if (!c->packageModel.empty()) {
      if (!FindPackageModelNamed(root->packageModels.get(), c->packageModel)) {
        // The result shows only in the second lookup: an external model counts as found once it is
        // in the root's list.
        PKGMDL_FindExternal(c->packageModel);
        if (!FindPackageModelNamed(root->packageModels.get(), c->packageModel))
          IBIS_Error("Unable to find Package Model '%s' for Component '%s'", c->packageModel.c_str(), c->name.c_str());
      }
    }
    // Missing pins do not end the checks: the mapping tables below are still checked, then with a
    // null pin list.
    if (!c->pins)
      IBIS_Error("Unable to find Pin keyword data for Component '%s'.", c->name.c_str());
    else
      PIN_CheckAll(c->pins.get(), c->pinMappings.get(), c->name.c_str(), c->packageModel.c_str());
    if (c->pinMappings) PINMPG_CheckAll(c->pinMappings.get(), c->pins.get(), c->name.c_str());
    if (c->diffPins) DIFPIN_CheckAll(c->diffPins.get(), c->pins.get(), c->name.c_str());
    if (c->seriesPinMappings) SPINMPG_CheckAll(c->seriesPinMappings.get(), c->pins.get(), c->name.c_str());
    // Switch groups are checked against the series pin mappings rather than the pins, and that
    // list can be null here.
    if (c->seriesSwitchGroups)
      SSWCH_CheckAll(c->seriesSwitchGroups.get(), c->seriesPinMappings.get(), c->name.c_str());
  }
}

}  // namespace qv::ibis
