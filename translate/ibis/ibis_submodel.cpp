/*
 * Builds submodel records from the lines handed to SUBMDL_Dispatch and checks them as they end.
 * SUBMDL_Init adds an empty record to the current root and makes it the one being filled; a
 * keyword line then starts a table or the spec, and data lines go to whatever the last keyword
 * started. SUBMDL_Close checks the part just ended and, when the next keyword lies outside the
 * submodel range, the whole record. These calls share g_submodel, whose current pointer does not
 * own its record. The ADDSUB functions work apart from it, on a model's own list of submodel
 * references.
 */
#include "translate/ibis/ibis_submodel.h"

#include <string>
#include <unordered_set>

#include "core/state_registry.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_curve.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_model.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_ramp.h"
#include "translate/ibis/ibis_range.h"
#include "translate/ibis/ibis_root.h"
#include "translate/ibis/ibis_waveform.h"

namespace qv::ibis {
namespace {

struct SubmodelState {
  SUBMDL* current = nullptr;
  int keyword = kKwNone;
  std::unordered_set<std::string> names;  // this root's submodel names
  // Serial number of the root the names belong to. The address would not do, since a later root
  // may be allocated where a freed one stood. 0 matches no root, as serials start at 1.
  unsigned long namesRoot = 0;
};
SubmodelState g_submodel;
void ResetSubmodel() { g_submodel = SubmodelState{}; }
const bool g_registered = RegisterStateReset(&ResetSubmodel);

// CMN_MatchName gets the number of entries as a plain number, 3 for this table and 2 for the next,
// so a new entry needs its call changed too.
const IbisNamedCode kModes[] = {{"Driving", kAddSubmodelDriving}, {"Non-Driving", kAddSubmodelNonDriving},
                                {"All", kAddSubmodelAll}};
const IbisNamedCode kSubmodelTypes[] = {{"Dynamic_clamp", kSubmodelDynamicClamp}, {"Bus_hold", kSubmodelBusHold}};

// ---- [Submodel Spec] ---------------------------------------------------------------

void SMSPEC_Begin(std::string_view line, std::unique_ptr<SMSPEC>& holder) {
  if (holder) IBIS_ErrorAtLine("Sub Model Specification: Already Defined for this sub model");
  // A repeated spec replaces the earlier one, so the values read before are lost.
  holder = std::make_unique<SMSPEC>();
  std::string_view rest = line;
  if (CMN_SkipKeyword(rest)) {
    CMN_TokenList words;
    CMN_TokenizeLine(rest, 1, words);
    if (words.found)
      IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found + 1, "Submodel Spec", 1);
  }
}

void SMSPEC_ParseLine(SMSPEC& spec, std::string_view line, const SUBMDL& submodel) {
  CMN_TokenList words;
  CMN_Tokenize(line, 1, '=', words);
  const std::string_view first = words.kept ? words.words[0] : std::string_view();
  // Points at the field the line names, so that the duplicate test, the reading and the NA test
  // are written once for the three parameters.
  std::unique_ptr<RNG>* slot = nullptr;
  const char* name = nullptr;
  if (first == "V_trigger_r") slot = &spec.vTriggerR, name = "V_trigger_r";
  else if (first == "V_trigger_f") slot = &spec.vTriggerF, name = "V_trigger_f";
  else if (first == "Off_delay") slot = &spec.offDelay, name = "Off_delay";
  if (!slot) {
    IBIS_BugAtLine("Should Not Be Here: %s, %d", "ibis/SMSPEC", 1);
    return;
  }
  if (*slot) {
    IBIS_ErrorAtLine("%s Already Defined For Submodel '%s'", name, submodel.name.c_str());
    return;
  }
  std::string_view rest = line;
  CMN_SkipSpace(rest);
  // Drops the name after the leading space, so "Off_delay = 5n" leaves " = 5n" for RNG_Parse.
  rest.remove_prefix(first.size());
  RNG_Parse(rest, name, *slot);
  if ((*slot)->typState == kValueNA) IBIS_ErrorAtLine("'NA' not allowed for Typical value");
}

void SMSPEC_Check(const SUBMDL& s) {
  const SMSPEC* spec = s.submodelSpec.get();
  if (spec && !spec->vTriggerR && !spec->vTriggerF && !spec->offDelay)
    IBIS_Error("Submodel %s: Empty Submodel Spec", s.name.c_str());
}

// ---- The submodel group ---------------------------------------------------------------

void NameLine(SUBMDL& s, std::string_view value) {
  CMN_TokenList words;
  CMN_TokenizeLine(value, 1, words);
  if (!words.found) {
    IBIS_ErrorAtLine("'Sub Model' Keyword Missing name");
    return;
  }
  if (words.found > 1)
    IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For Keyword %s: Expecting %d", words.found, "Sub Model", 1);
  const std::string_view name = words.words[0];
  // A name over 20 characters gets only the length error; the reserved and duplicate tests are for
  // names that fit.
  if (name.size() <= 20) {
    const std::string text(name);
    if (!CMN_IsNotReserved(name)) IBIS_ErrorAtLine("Invalid Sub Model Name (\"%s\"); Reserved Word.", text.c_str());
    if (g_submodel.names.count(text)) IBIS_ErrorAtLine("SubModel Name Previously Defined (\"%s\")", text.c_str());
  } else {
    IBIS_ErrorAtLine("Sub Model Name Over %d Characters Long", 20);
  }
  CMN_CopyString(s.name, name, 20);
  // The name as stored goes into the set, not the text of the line, so later names are compared
  // with that form. A duplicate keeps its record; as submodels are pushed to the front of the
  // root's list, FindSubmodelNamed returns the later one.
  g_submodel.names.insert(s.name);
}

void TypeLine(SUBMDL& s, std::string_view line) {
  CMN_TokenList words;
  CMN_Tokenize(line, 2, '=', words);
  if (!words.kept || words.words[0] != "Submodel_type") {
    IBIS_ErrorAtLine("Unknown Line Among Sub Model Data");
    return;
  }
  const char* name = "Submodel_type";
  if (s.submodelType) {
    IBIS_ErrorAtLine("%s Already Defined For Submodel '%s'", name, s.name.c_str());
    return;
  }
  // Marks the type as given before its value is read. A malformed line then does not lead to a
  // second message from SUBMDL_Close, and a later Submodel_type line counts as a repeat.
  s.submodelType = 1;
  if (words.found != 2) {
    if (words.found == 1) IBIS_ErrorAtLine("'%s' Subparameter Missing Setting", name);
    else if (words.words[1] == "=") IBIS_ErrorAtLine("Invalid %s Line", name);
    else IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found, name, 2);
    return;
  }
  const int code = CMN_MatchName(words.words[1], kSubmodelTypes, 2, name);
  if (code > 0) s.submodelType = code;
}

// True once a curve, pulse table, ramp or waveform exists; KeywordLine uses it to report a spec
// that comes too late.
bool HasTables(const SUBMDL& s) {
  return s.pulldown || s.pullup || s.gndClamp || s.powerClamp || s.gndPulseTable || s.powerPulseTable || s.ramp ||
         s.risingWaveforms || s.fallingWaveforms;
}

void KeywordLine(SUBMDL& s, int keyword, std::string_view line) {
  std::string_view value = line;
  // Only NameLine uses the text after the keyword. The Begin functions get the whole line;
  // SMSPEC_Begin, for one, skips the keyword itself.
  if (!CMN_SkipKeyword(value)) {
    const std::string text(line);
    IBIS_BugAtLine("Unable to eat keyword <%s>: %s %d", text.c_str(), "ibis/SUBMDL", 2);
    return;
  }
  switch (keyword) {
    case kKwSubmodel: NameLine(s, value); break;
    case kKwSubmodelSpec:
      if (HasTables(s)) IBIS_ErrorAtLine("[Submodel Spec] should be specified before other keywords for a model");
      SMSPEC_Begin(line, s.submodelSpec);
      break;
    case kKwGndPulseTable:
      // A submodel holds one ground and one power pulse table, so a repeat frees the old list
      // first. Rising and falling waveforms have no such test and may occur several times.
      if (s.gndPulseTable) {
        IBIS_ErrorAtLine("[GND Pulse Table] Already Defined");
        WVFRM_FreeList(s.gndPulseTable);
      }
      WVFRM_Begin(line, s.gndPulseTable, "GND Pulse");
      break;
    case kKwPowerPulseTable:
      if (s.powerPulseTable) {
        IBIS_ErrorAtLine("[POWER Pulse Table] Already Defined");
        WVFRM_FreeList(s.powerPulseTable);
      }
      WVFRM_Begin(line, s.powerPulseTable, "POWER Pulse");
      break;
    case kKwSubmodelPulldown: CRV_Begin(line, "Pulldown", s.pulldown); break;
    case kKwSubmodelPullup: CRV_Begin(line, "Pullup", s.pullup); break;
    case kKwSubmodelGndClamp: CRV_Begin(line, "GND Clamp", s.gndClamp); break;
    case kKwSubmodelPowerClamp: CRV_Begin(line, "POWER Clamp", s.powerClamp); break;
    case kKwSubmodelRamp: RAMP_Begin(line, s.ramp); break;
    case kKwSubmodelRisingWaveform: WVFRM_Begin(line, s.risingWaveforms, "Rising Waveform"); break;
    case kKwSubmodelFallingWaveform: WVFRM_Begin(line, s.fallingWaveforms, "Falling Waveform"); break;
    default: break;
  }
}

void DataLine(SUBMDL& s, std::string_view line) {
  // The choice follows the keyword stored by SUBMDL_Init or SUBMDL_Dispatch. The null tests below
  // skip lines whose table or spec was not created.
  switch (g_submodel.keyword) {
    case kKwSubmodel: TypeLine(s, line); break;
    case kKwSubmodelSpec:
      if (s.submodelSpec) SMSPEC_ParseLine(*s.submodelSpec, line, s);
      break;
    // No table is passed, so the row goes to the waveform that the last WVFRM_Begin set up.
    case kKwGndPulseTable: WVFRM_ParseLine(line, "GND Pulse Table"); break;
    case kKwPowerPulseTable: WVFRM_ParseLine(line, "POWER Pulse Table"); break;
    case kKwSubmodelPulldown:
      if (s.pulldown) CRV_AddRow(line, *s.pulldown, "Pulldown");
      break;
    case kKwSubmodelPullup:
      if (s.pullup) CRV_AddRow(line, *s.pullup, "Pullup");
      break;
    case kKwSubmodelGndClamp:
      if (s.gndClamp) CRV_AddRow(line, *s.gndClamp, "GND Clamp");
      break;
    case kKwSubmodelPowerClamp:
      if (s.powerClamp) CRV_AddRow(line, *s.powerClamp, "POWER Clamp");
      break;
    case kKwSubmodelRamp:
      if (s.ramp) RAMP_ParseLine(line, *s.ramp, s.name.c_str());
      break;
    case kKwSubmodelRisingWaveform: WVFRM_ParseLine(line, "Rising Waveform"); break;
    case kKwSubmodelFallingWaveform: WVFRM_ParseLine(line, "Falling Waveform"); break;
    default: break;
  }
}

// A trigger compared with one end of a waveform for a corner: an NA side stands in with
// its typ; a corner that neither side gives is skipped.
bool TriggerCorner(const RNG& trigger, const RNGP& row, int corner, double& t, double& v) {
  if (corner == 0) {
    t = trigger.typ;
    v = row.typ;
    return true;
  }
  const int ts = corner == 1 ? trigger.minState : trigger.maxState;
  const int vs = corner == 1 ? row.minState : row.maxState;
  const bool both = ts == kValueGiven && vs == kValueGiven;
  // With a trigger min of NA, its typ, say 1.5, is compared with a row min of 1.2. When both sides
  // are NA the corner is skipped, as it would only repeat the typ comparison.
  const bool oneNA = (ts == kValueGiven && vs == kValueNA) || (ts == kValueNA && vs == kValueGiven);
  if (!both && !oneNA) return false;
  t = ts == kValueNA ? trigger.typ : corner == 1 ? trigger.min : trigger.max;
  v = vs == kValueNA ? row.typ : corner == 1 ? row.min : row.max;
  return true;
}

void CheckTriggers(const SUBMDL& s) {
  const SMSPEC* spec = s.submodelSpec.get();
  if (!spec) return;
  static const char* const kCorners[3] = {"Typ", "Min", "Max"};
  const char* name = s.name.c_str();
  if (spec->vTriggerR && spec->vTriggerR->typState == kValueGiven) {
    for (const WVFRM* w = s.risingWaveforms.get(); w; w = w->next.get()) {
      const RNGP* first = w->rows.first;
      const RNGP* last = w->rows.last;
      for (int c = 0; c < 3; ++c) {
        double t = 0, v = 0;
        // A rising waveform should start no higher than the trigger and end no lower: for one from
        // 0.2 to 3.1, a trigger of 3.5 draws the second warning. Equal values pass, and a waveform
        // without rows is skipped.
        if (first && first->typState == kValueGiven && TriggerCorner(*spec->vTriggerR, *first, c, t, v) && t < v)
          IBIS_Warning("Submodel %s: V_trigger_r (%s) is less than the start of Rising Waveform", name, kCorners[c]);
        if (last && last->typState == kValueGiven && TriggerCorner(*spec->vTriggerR, *last, c, t, v) && t > v)
          IBIS_Warning("Submodel %s: V_trigger_r (%s) is greater than the end of Rising Waveform", name, kCorners[c]);
      }
    }
  }
  // A falling waveform runs from high to low, so both comparisons are turned round.
  if (spec->vTriggerF && spec->vTriggerF->typState == kValueGiven) {
    for (const WVFRM* w = s.fallingWaveforms.get(); w; w = w->next.get()) {
      const RNGP* first = w->rows.first;
      const RNGP* last = w->rows.last;
      for (int c = 0; c < 3; ++c) {
        double t = 0, v = 0;
        if (first && first->typState == kValueGiven && TriggerCorner(*spec->vTriggerF, *first, c, t, v) && t > v)
          IBIS_Warning("Submodel %s: V_trigger_f (%s) is greater than the start of Falling Waveform", name, kCorners[c]);
        if (last && last->typState == kValueGiven && TriggerCorner(*spec->vTriggerF, *last, c, t, v) && t < v)
          IBIS_Warning("Submodel %s: V_trigger_f (%s) is less than the end of Falling Waveform", name, kCorners[c]);
      }
    }
  }
}

void SUBMDL_Check(const SUBMDL& s) {
  const char* name = s.name.c_str();
  const SMSPEC* spec = s.submodelSpec.get();
  if (s.submodelType == kSubmodelBusHold) {
    if (!spec) {
      IBIS_Error("Submodel %s: [Submodel Spec] is required when Submodel_type is Bus_hold", name);
    } else {
      if (!spec->vTriggerR) IBIS_Error("Submodel %s: [Submodel Spec] V_trigger_r is required when Submodel_type is Bus_hold", name);
      if (!spec->vTriggerF) IBIS_Error("Submodel %s: [Submodel Spec] V_trigger_f is required when Submodel_type is Bus_hold", name);
    }
    if (!s.ramp) IBIS_Error("Submodel %s: [Ramp] is required when Submodel_type is Bus_hold", name);
    if (!s.pullup && !s.pulldown)
      IBIS_Error("Submodel %s: Either [Pullup] or [Pulldown] is required when Submodel_type is Bus_hold", name);
  } else if (s.submodelType == kSubmodelDynamicClamp) {
    // The pulse tables depend on opposite triggers: ground on V_trigger_f, power on V_trigger_r. A
    // missing spec counts as a missing trigger.
    if (s.gndPulseTable && (!spec || !spec->vTriggerF))
      IBIS_Error("Submodel %s: [Submodel Spec] V_trigger_f is required when GND_Pulse is specified", name);
    if (s.powerPulseTable && (!spec || !spec->vTriggerR))
      IBIS_Error("Submodel %s: [Submodel Spec] V_trigger_r is required when POWER_Pulse is specified", name);
    if (!s.gndPulseTable && !s.powerPulseTable && !s.gndClamp && !s.powerClamp)
      IBIS_Error("Submodel %s: GND Pulse Table or POWER Pulse Table or GND Clamp or POWER Clamp is required when Submodel_type is Dynamic_clamp",
                 name);
    if (spec && spec->offDelay)
      IBIS_Error("Submodel %s: [Submodel Spec] Off_delay  cannot be specified with Dynamic_clamp submodels", name);
  }
  CheckTriggers(s);
  if (spec && spec->offDelay && s.pullup && s.pulldown)
    IBIS_Error("SubModel %s: Both Pullup and Pulldown cannot be specified when Off_delay is specified.", name);
}

}  // namespace

void ADDSUB_Begin(MDL& model, std::string_view line) {
  // Nothing is cleared on a repeated keyword, so its entries are added to the earlier ones.
  if (model.addSubmodels) IBIS_ErrorAtLine("Add sub model: Already Defined for this model");
  std::string_view rest = line;
  if (CMN_SkipKeyword(rest)) {
    CMN_TokenList words;
    CMN_TokenizeLine(rest, 1, words);
    if (words.found)
      IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found + 1, "Add Submodel", 1);
  }
  if (model.modelType == kModelSeries || model.modelType == kModelSeriesSwitch)
    IBIS_ErrorAtLine("Add Submodel is not allowed for Series or Series_switch models");
}

void ADDSUB_ParseLine(MDL& model, std::string_view line) {
  CMN_TokenList words;
  CMN_TokenizeLine(line, 2, words);
  if (!words.found) {
    IBIS_ErrorAtLine("Add Submodel Name not found");
    return;
  }
  if (words.found > 2) IBIS_ErrorAtLine("Invalid Add Submodel Line. Expecting two items only");
  auto entry = std::make_unique<ADDSUB>();
  const std::string_view name = words.words[0];
  if (name.size() <= 20) {
    if (!CMN_IsNotReserved(name)) {
      const std::string text(name);
      IBIS_ErrorAtLine("Invalid Submodel Name (\"%s\"); Reserved Word.", text.c_str());
    }
  } else {
    IBIS_ErrorAtLine("Add Submodel Name Over %d Characters Long", 20);
  }
  CMN_CopyString(entry->name, name, 20);
  ADDSUB* raw = entry.get();
  // Linked before the mode is looked at, so an entry whose mode is missing or unknown stays in the
  // list with the mode ADDSUB starts with.
  if (model.lastAddSubmodel) model.lastAddSubmodel->next = std::move(entry);
  else model.addSubmodels = std::move(entry);
  model.lastAddSubmodel = raw;
  if (words.found < 2) {
    IBIS_ErrorAtLine("Add Submodel Mode not found");
    return;
  }
  const int mode = CMN_MatchName(words.words[1], kModes, 3, "Add Submodel Mode");
  if (mode >= 0) raw->mode = mode;
  const int t = model.modelType;
  // The mode must suit the model: the input types and terminators listed here cannot use Driving,
  // and the output types below cannot use Non-Driving. A type in neither list gets no mode error.
  if ((t == kModelInput || t == kModelInputECL || t == kModelTerminator) && raw->mode == kAddSubmodelDriving)
    IBIS_ErrorAtLine("Driving mode is not valid for input model types");
  if ((t == kModelOutput || t == kModelOpenDrain || t == kModelOpenSink || t == kModelOpenSource || t == kModelOutputECL) &&
      raw->mode == kAddSubmodelNonDriving)
    IBIS_ErrorAtLine("Non-Driving mode is not valid for output model types");
}

void SUBMDL_Init() {
  (void)g_registered;
  IBIS* root = IBIS_GetCurrent();
  if (!root) {
    IBIS_Bug("Unable to get IBIS structure");
    return;
  }
  // Names need to be unique within one root only. Comparing serials drops the old names when
  // another root has become current, while further submodels of the same root keep adding to them.
  if (g_submodel.namesRoot != root->serial) {
    g_submodel.names.clear();
    g_submodel.namesRoot = root->serial;
  }
  auto submodel = std::make_unique<SUBMDL>();
  g_submodel.current = submodel.get();
  g_submodel.keyword = kKwSubmodel;
  IBIS_AddSubmodel(root, std::move(submodel));
}

void SUBMDL_Dispatch(int lineClass, int keyword, std::string_view line) {
  // Lines that arrive before SUBMDL_Init or after the record was closed have nothing to fill and
  // are reported as orphans.
  if (!g_submodel.current) {
    IBIS_ErrorAtLine(lineClass == kLineKeyword ? "Orphan Sub Model keyword." : "Orphan data line keyword.");
    return;
  }
  SUBMDL& s = *g_submodel.current;
  if (lineClass == kLineKeyword) {
    // Stored before the line is handled, so the data lines that follow belong to this keyword even
    // if its own line was faulty.
    g_submodel.keyword = keyword;
    KeywordLine(s, keyword, line);
  } else {
    DataLine(s, line);
  }
}

void SUBMDL_Close(int /*ending*/, int next) {
  if (!g_submodel.current) return;
  SUBMDL& s = *g_submodel.current;
  // Checks only the part that the stored keyword names, so this must run before SUBMDL_Dispatch
  // gets the next keyword and overwrites it.
  switch (g_submodel.keyword) {
    case kKwSubmodel:
      if (!s.submodelType) IBIS_Error("Submodel '%s': %s Not Defined", s.name.c_str(), "Submodel_type");
      break;
    case kKwSubmodelSpec: SMSPEC_Check(s); break;
    case kKwGndPulseTable: WVFRM_Check("GND Pulse Table", false); break;
    case kKwPowerPulseTable: WVFRM_Check("POWER Pulse Table", false); break;
    // The curve checks take a model type, which a submodel does not have, so each gets
    // kModelOutput as a fixed one.
    case kKwSubmodelPulldown: CRV_Check(s.name.c_str(), kModelOutput, kCurvePulldown, s.pulldown.get(), "Pulldown", "Submodel"); break;
    case kKwSubmodelPullup: CRV_Check(s.name.c_str(), kModelOutput, kCurvePullup, s.pullup.get(), "Pullup", "Submodel"); break;
    case kKwSubmodelGndClamp:
      CRV_Check(s.name.c_str(), kModelOutput, kCurveGndClamp, s.gndClamp.get(), "GND Clamp", "Submodel");
      break;
    case kKwSubmodelPowerClamp:
      CRV_Check(s.name.c_str(), kModelOutput, kCurvePowerClamp, s.powerClamp.get(), "POWER Clamp", "Submodel");
      break;
    case kKwSubmodelRamp:
      if (s.ramp) RAMP_Check(*s.ramp);
      break;
    case kKwSubmodelRisingWaveform: WVFRM_Check("Rising", true); break;
    case kKwSubmodelFallingWaveform: WVFRM_Check("Falling", true); break;
    default: break;
  }
  // While the next keyword still belongs to the submodel, the record stays open. The test needs
  // these keyword codes to lie together: one placed outside the range would end the submodel
  // early.
  if (next >= kKwSubmodelSpec && next <= kKwSubmodelFallingWaveform) return;
  SUBMDL_Check(s);
  g_submodel.current = nullptr;
}

// Drops the link to the record without checking it; the names stay until a root with another
// serial comes. The pointer must not be used after the root is freed, since the record goes with
// it.
void SUBMDL_ClearCurrent() {
  g_submodel.current = nullptr;
  g_submodel.keyword = kKwNone;
}

}  // namespace qv::ibis
