/*
 * Parses the body of a [Model] block into an MDL record owned by the current root. MDL_Init must
 * run first to create that record; MDL_Dispatch then sends keyword lines to KeywordLine and data
 * lines to DataLine, which picks a reader by the keyword remembered in g_model. MDL_CloseKeyword
 * checks the section just finished and, once the next keyword lies outside the group, runs the
 * whole-model checks and lets go of the record. Errors are logged rather than thrown, so a record
 * can stay partly filled. The last functions work on whole model lists, to mark references and
 * match submodel names.
 */
#include "translate/ibis/ibis_model.h"

#include <unordered_set>

#include "core/state_registry.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_curve.h"
#include "translate/ibis/ibis_driver_schedule.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_model_spec.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_ramp.h"
#include "translate/ibis/ibis_range.h"
#include "translate/ibis/ibis_root.h"
#include "translate/ibis/ibis_series_elements.h"
#include "translate/ibis/ibis_submodel.h"
#include "translate/ibis/ibis_waveform.h"

namespace qv::ibis {
namespace {

// Holds a borrowed pointer to the model being read; the root owns the record, so resetting this
// state frees no model.
ModelState g_model;
void ResetModel() { g_model = ModelState{}; }
// The initialiser runs for its side effect: it registers ResetModel during static initialisation,
// so a state reset also clears the current model, the keyword and the known names.
const bool g_registered = RegisterStateReset(&ResetModel);

// Row order matters: EnumerationLine is given a row count, and files before version 3 may use just
// the leading rows. A type that needs version 3 has to stay behind the first 14.
const IbisNamedCode kModelTypes[] = {
    {"Input", kModelInput},           {"Output", kModelOutput},
    {"I/O", kModelIO},                {"3-state", kModel3State},
    {"Open_drain", kModelOpenDrain},  {"I/O_open_drain", kModelIOOpenDrain},
    {"Open_sink", kModelOpenSink},    {"I/O_open_sink", kModelIOOpenSink},
    {"Open_source", kModelOpenSource}, {"I/O_open_source", kModelIOOpenSource},
    {"Input_ECL", kModelInputECL},    {"Output_ECL", kModelOutputECL},
    {"I/O_ECL", kModelIOECL},         {"Terminator", kModelTerminator},
    {"Series", kModelSeries},         {"Series_switch", kModelSeriesSwitch},
    {"3-state_ECL", kModel3StateECL},
};
// The first 14 rows end at Terminator; the full 17 add Series, Series_switch and 3-state_ECL. Both
// counts must be kept in step with the table.
constexpr int kTypes2x = 14;
constexpr int kTypes3x = 17;
const IbisNamedCode kPolarities[] = {{"Non-Inverting", 2}, {"Inverting", 3}};
const IbisNamedCode kEnables[] = {{"Active-High", 2}, {"Active-Low", 3}};

// Gives the warnings a printable name while the type is still 0 or is the marker 1, for which the
// lookup returns null and a %s argument would be invalid.
const char* TypeNameOrNoType(int type) {
  const char* name = MDL_TypeNameOf(type);
  return name ? name : "No Type";
}

// Model_type, Polarity and Enable lines.
void EnumerationLine(MDL& m, std::string_view line, const char* name, int& field, const IbisNamedCode* table,
                     int count) {
  // Zero means the line has not been seen. Any other value, including the marker 1 left by a bad
  // line, makes a second line a duplicate.
  if (field) {
    IBIS_ErrorAtLine("%s Already Defined For Model '%s'", name, m.name.c_str());
    return;
  }
  // Marks the field as seen before the setting is parsed. If the setting is missing or unknown,
  // the field stays 1, so SubParameterChecks does not also report a missing Model_type. With
  // "Polarity" set to "Inverting" the field goes from 0 to 1 and then to 3.
  field = 1;
  CMN_TokenList words;
  CMN_Tokenize(line, 2, '=', words);
  if (words.found != 2) {
    if (words.found == 1) IBIS_ErrorAtLine("'%s' Subparameter Missing Setting", name);
    else if (words.words[1] == "=") IBIS_ErrorAtLine("Invalid %s Line", name);
    else IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found, name, 2);
    return;
  }
  // The count limits the search, so "Series" in a version 2 file finds no row among the first 14
  // and the type stays 1.
  const int code = CMN_MatchName(words.words[1], table, count, name);
  if (code > 0) field = code;
}

// Vinl, Vinh, Vmeas, Cref, Rref and Vref lines.
void SingleValueLine(MDL& m, std::string_view line, const char* name, std::unique_ptr<double>& slot, bool threshold) {
  // The type has to be known by now. A Vinl line placed before Model_type sees type 0, which is
  // not input-like, so it is dropped with a "No Type" warning; if the type then turns out to be
  // Input, SubParameterChecks reports Vinl as not set.
  if (threshold && !IsInputLikeType(m.modelType)) {
    IBIS_WarningAtLine("%s should not be specified for model type %s", name, TypeNameOrNoType(m.modelType));
    return;
  }
  if (!threshold && m.modelType >= kModelInput && HasNoMeasurementLoad(m.modelType)) {
    IBIS_WarningAtLine("%s should not be specified for model type %s", name, TypeNameOrNoType(m.modelType));
    return;
  }
  if (slot) {
    IBIS_ErrorAtLine("%s Already Defined For Model '%s'", name, m.name.c_str());
    return;
  }
  // The slot is filled before the value is read, so a malformed line still counts as a definition:
  // a second line is refused as a duplicate, and the check for a missing value passes.
  slot = std::make_unique<double>(0.0);
  const CMN_EqualsForm form{"Invalid %s Line", name, name, name, nullptr, nullptr};
  CMN_ReadEqualsLine(line, form, *slot);
}

// Unlike the single-value lines, C_comp carries a typ/min/max range. The name is skipped by hand
// because RNG_Parse expects the values alone, and RNG_Parse must leave the slot filled, since it
// is dereferenced straight after.
void CCompLine(MDL& m, std::string_view line) {
  if (m.cCompRange) {
    IBIS_ErrorAtLine("%s Already Defined For Model '%s'", "C_comp", m.name.c_str());
    return;
  }
  std::string_view rest = line;
  CMN_SkipSpace(rest);
  CMN_SkipWord(rest);
  RNG_Parse(rest, "C_comp", m.cCompRange);
  const RNG& c = *m.cCompRange;
  if (c.typState == kValueNA) IBIS_ErrorAtLine("'NA' Not Allowed For Typical Value");
  const bool minGiven = c.minState == kValueGiven, maxGiven = c.maxState == kValueGiven;
  // Equal values pass, and a min or max that is not given takes no part. With typ 5, min 6 and max
  // 7 just the min warning appears (6 > 5); with typ 5, min 3 and max 4 just the max warning does
  // (4 < 5).
  if (minGiven && (c.min > c.typ || (maxGiven && c.min > c.max)))
    IBIS_WarningAtLine("Model %s: C_comp min value is not the smallest value listed", m.name.c_str());
  if (maxGiven && (c.max < c.typ || (minGiven && c.max < c.min)))
    IBIS_WarningAtLine("Model %s: C_comp max value is not the largest value listed", m.name.c_str());
}

// Tokenizes the line merely to learn its first word; the reader chosen gets the whole line and
// splits it again in its own way. The names are compared with exact case, and an empty first word
// ends in the unknown-line error.
void SubParameterLine(MDL& m, std::string_view line) {
  CMN_TokenList words;
  CMN_Tokenize(line, 1, '=', words);
  const std::string_view first = words.kept ? words.words[0] : std::string_view();
  const bool twoX = IbisParser().version < 3;
  if (first == "Model_type") EnumerationLine(m, line, "Model_type", m.modelType, kModelTypes, twoX ? kTypes2x : kTypes3x);
  else if (first == "Polarity") EnumerationLine(m, line, "Polarity", m.polarity, kPolarities, 2);
  else if (first == "Enable") EnumerationLine(m, line, "Enable", m.enable, kEnables, 2);
  else if (first == "Vinl") SingleValueLine(m, line, "Vinl", m.vinlValue, true);
  else if (first == "Vinh") SingleValueLine(m, line, "Vinh", m.vinhValue, true);
  else if (first == "Vmeas") SingleValueLine(m, line, "Vmeas", m.vmeas, false);
  else if (first == "Cref") SingleValueLine(m, line, "Cref", m.cref, false);
  else if (first == "Rref") SingleValueLine(m, line, "Rref", m.rref, false);
  else if (first == "Vref") SingleValueLine(m, line, "Vref", m.vref, false);
  else if (first == "C_comp") CCompLine(m, line);
  else IBIS_ErrorAtLine("Unknown Line Among Model Data");
}

// Problems with the name are reported but do not stop the model: apart from a missing name, which
// leaves it empty, the name is stored and the following lines are still read into this record.
void ModelNameLine(MDL& m, std::string_view value) {
  CMN_TokenList words;
  CMN_TokenizeLine(value, 1, words);
  if (!words.found) {
    IBIS_ErrorAtLine("'Model' Keyword Missing name");
    return;
  }
  if (words.found > 1)
    IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For Keyword %s: Expecting %d", words.found, "Model", 1);
  const std::string_view name = words.words[0];
  if (name.size() <= 20) {
    const std::string text(name);
    if (!CMN_IsNotReserved(name)) IBIS_ErrorAtLine("Invalid Model Name (\"%s\"); Reserved Word.", text.c_str());
    if (g_model.names.count(text)) IBIS_ErrorAtLine("Model Name Previously Defined (\"%s\")", text.c_str());
  } else {
    IBIS_ErrorAtLine("Model Name Over %d Characters Long", 20);
  }
  CMN_CopyString(m.name, name, 20);
  // Remembers the stored form, not the text that was read, so a later name equal to a shortened
  // one is reported as a duplicate.
  g_model.names.insert(m.name);
}

// The range keywords and the name each is reported under.
struct RangeKeyword {
  int keyword;
  const char* name;
  std::unique_ptr<RNG> MDL::*field;
  bool beforeSeriesSets;  // must precede [On] and [Off] in a Series_switch model
};
// Keywords listed here are handled completely by the loop in KeywordLine and never reach its
// switch. The field is a pointer to member, so one piece of code serves all the rows; a new plain
// range keyword needs a row here and no case there.
const RangeKeyword kRangeKeywords[] = {
    {kKwTemperatureRange, "Temperature_Range", &MDL::temperatureRange, true},
    {kKwVoltageRange, "Voltage_Range", &MDL::voltageRange, true},
    {kKwPullupReference, "Pullup_Reference", &MDL::pullupReference, true},
    {kKwPulldownReference, "Pulldown_Reference", &MDL::pulldownReference, true},
    {kKwPowerClampReference, "POWER_Clamp_Reference", &MDL::powerClampReference, true},
    {kKwGndClampReference, "GND_Clamp_Reference", &MDL::gndClampReference, true},
    {kKwRgnd, "Rgnd", &MDL::rGnd, false},
    {kKwRpower, "Rpower", &MDL::rPower, false},
    {kKwRac, "Rac", &MDL::rAc, false},
    {kKwCac, "Cac", &MDL::cAc, false},
    {kKwTTgnd, "TTgnd", &MDL::ttGnd, false},
    {kKwTTpower, "TTpower", &MDL::ttPower, false},
};

// A range keyword's value into its slot (refused when the slot is already filled).
void ReadRangeKeyword(std::string_view value, const char* name, std::unique_ptr<RNG>& slot, const MDL& m) {
  // The first definition wins: a repeated keyword is reported and its values are not parsed.
  if (slot) {
    IBIS_ErrorAtLine("%s Already Defined For Model '%s'", name, m.name.c_str());
    return;
  }
  RNG_Parse(value, name, slot);
  if (slot->typState == kValueNA) IBIS_ErrorAtLine("'NA' Not Allowed For Typical Value");
}

// Looks at each of the three values separately and passes over those not given, so an NA entry is
// not compared with whatever number its field holds.
void CheckPositive(const RNG& r, const char* name) {
  if (r.typState == kValueGiven && r.typ < 0) IBIS_ErrorAtLine("%s Typical value should be > 0", name);
  if (r.minState == kValueGiven && r.min < 0) IBIS_ErrorAtLine("%s Min value should be > 0", name);
  if (r.maxState == kValueGiven && r.max < 0) IBIS_ErrorAtLine("%s Max value should be > 0", name);
}

// Answers whether something that belongs after [Model Spec] has already been read. An earlier
// [Model Spec] does not count, so repeating that keyword does not raise the ordering error by
// itself.
bool HasKeywordsBeforeSpec(const MDL& m) {
  return m.temperatureRange || m.voltageRange || m.pullupReference || m.pulldownReference ||
         m.powerClampReference || m.gndClampReference || m.ttGnd || m.ttPower || m.driverSchedule ||
         m.pulldown || m.pullup || m.gndClamp || m.powerClamp || m.rGnd || m.rPower || m.rAc || m.cAc ||
         m.ramp || m.risingWaveforms || m.fallingWaveforms || m.addSubmodels;
}

// Sets name just when the keyword matches. KeywordLine dereferences the returned slot without a
// test, so its case labels must stay the same six keywords as here.
std::unique_ptr<RNG>* SeriesRangeSlot(SINFO& set, int keyword, const char*& name) {
  switch (keyword) {
    case kKwRSeries: name = "R_series"; return &set.rSeries;
    case kKwLSeries: name = "L_series"; return &set.lSeries;
    case kKwRlSeries: name = "Rl_series"; return &set.rlSeries;
    case kKwCSeries: name = "C_series"; return &set.cSeries;
    case kKwRcSeries: name = "Rc_series"; return &set.rcSeries;
    case kKwLcSeries: name = "Lc_series"; return &set.lcSeries;
    default: return nullptr;
  }
}

void KeywordLine(MDL& m, int keyword, std::string_view line) {
  // Two views are kept: value has the keyword removed and suits the name and range readers, while
  // line keeps it for the section readers, which take the whole line.
  std::string_view value = line;
  if (!CMN_SkipKeyword(value)) {
    const std::string text(line);
    IBIS_BugAtLine("Unable to eat keyword <%s>: %s %d", text.c_str(), "ibis/MDL2", 1);
    return;
  }
  for (const RangeKeyword& r : kRangeKeywords) {
    if (r.keyword != keyword) continue;
    // The test for an empty slot keeps a repeated keyword from drawing this error as well as the
    // duplicate one. The misplaced value is still read afterwards.
    if (r.beforeSeriesSets && m.modelType == kModelSeriesSwitch && (m.seriesOn || m.seriesOff) && !(m.*r.field))
      IBIS_ErrorAtLine("Model '%s' is of type Series_switch. %s should be defined before the [On] and [Off] sections",
                       m.name.c_str(), r.name);
    // Must be taken before the read, which fills the slot. It lets the sign check run for a value
    // that this line supplied and not again when a duplicate was refused.
    const bool fresh = !(m.*r.field);
    ReadRangeKeyword(value, r.name, m.*r.field, m);
    if (fresh && (keyword == kKwTTgnd || keyword == kKwTTpower)) CheckPositive(*(m.*r.field), r.name);
    return;
  }
  switch (keyword) {
    case kKwModel: ModelNameLine(m, value); break;
    case kKwPulldown: CRV_Begin(line, "Pulldown", m.pulldown); break;
    case kKwPullup: CRV_Begin(line, "Pullup", m.pullup); break;
    case kKwGndClamp: CRV_Begin(line, "GND Clamp", m.gndClamp); break;
    case kKwPowerClamp: CRV_Begin(line, "POWER Clamp", m.powerClamp); break;
    case kKwRamp: RAMP_Begin(line, m.ramp); break;
    case kKwRisingWaveform: WVFRM_Begin(line, m.risingWaveforms, "Rising Waveform"); break;
    case kKwFallingWaveform: WVFRM_Begin(line, m.fallingWaveforms, "Falling Waveform"); break;
    // Wrong placement is reported, but the section is opened all the same so that its data lines
    // have somewhere to go.
    case kKwModelSpec:
      if (HasKeywordsBeforeSpec(m))
        IBIS_ErrorAtLine("[Model Spec] should be specified immediately after all the subparameters of a model and before the other keywords of a model");
      MSPEC_Begin(line, m.modelSpec);
      break;
    case kKwDriverSchedule: DRVSH_Begin(line, m.driverSchedule); break;
    case kKwOn:
    case kKwOff:
      // Needs Model_type to have been read already. If it is refused, no set is begun, and the
      // keyword's own data lines fall to the default error in DataLine.
      if (m.modelType != kModelSeriesSwitch) {
        IBIS_ErrorAtLine("Keyword is valid only for Series_switch models");
        break;
      }
      if (keyword == kKwOn) SINFO_Begin(line, m.seriesOn, "[On]");
      else SINFO_Begin(line, m.seriesOff, "[Off]");
      break;
    case kKwRSeries:
    case kKwLSeries:
    case kKwRlSeries:
    case kKwCSeries:
    case kKwRcSeries:
    case kKwLcSeries: {
      // Guards the dereference of the current series set two lines below: a true result has to
      // mean that SeriesParse().current is not null.
      if (!SINFO_RequireSeries(m)) break;
      const char* name = nullptr;
      std::unique_ptr<RNG>* slot = SeriesRangeSlot(*SeriesParse().current, keyword, name);
      ReadRangeKeyword(value, name, *slot, m);
      break;
    }
    case kKwSeriesCurrent:
      if (SINFO_RequireSeries(m)) CRV_Begin(line, "Series_Current", SeriesParse().current->seriesCurrent);
      break;
    case kKwSeriesMosfet:
      if (SINFO_RequireSeries(m)) SMOS_Begin(line);
      break;
    case kKwAddSubmodel: ADDSUB_Begin(m, line); break;
    default: break;
  }
}

// Relies on the keyword stored by the last keyword line. Range keywords have no case, so a data
// line after [Voltage Range], for instance, is reported as invalid. Where a section's record was
// not created, its lines are dropped quietly.
void DataLine(MDL& m, std::string_view line) {
  switch (g_model.keyword) {
    case kKwModel: SubParameterLine(m, line); break;
    case kKwPulldown:
      if (m.pulldown) CRV_AddRow(line, *m.pulldown, "Pulldown");
      break;
    case kKwPullup:
      if (m.pullup) CRV_AddRow(line, *m.pullup, "Pullup");
      break;
    case kKwGndClamp:
      if (m.gndClamp) CRV_AddRow(line, *m.gndClamp, "GND Clamp");
      break;
    case kKwPowerClamp:
      if (m.powerClamp) CRV_AddRow(line, *m.powerClamp, "POWER Clamp");
      break;
    case kKwRamp:
      if (m.ramp) RAMP_ParseLine(line, *m.ramp, m.name.c_str());
      break;
    // No record is passed, unlike for the tables: a model holds a list of waveforms, so the
    // waveform reader itself has to know which one is being filled.
    case kKwRisingWaveform: WVFRM_ParseLine(line, "Rising Waveform"); break;
    case kKwFallingWaveform: WVFRM_ParseLine(line, "Falling Waveform"); break;
    case kKwModelSpec:
      if (m.modelSpec) MSPEC_ParseLine(*m.modelSpec, line, m);
      break;
    case kKwDriverSchedule:
      if (m.driverSchedule) DRVSH_ParseLine(line, *m.driverSchedule, m.name.c_str());
      break;
    case kKwSeriesCurrent:
      if (SINFO_RequireSeries(m) && SeriesParse().current->seriesCurrent)
        CRV_AddRow(line, *SeriesParse().current->seriesCurrent, "Series_Current");
      break;
    case kKwSeriesMosfet:
      if (SINFO_RequireSeries(m)) SMOS_ParseLine(line);
      break;
    case kKwAddSubmodel: ADDSUB_ParseLine(m, line); break;
    default: IBIS_ErrorAtLine("Expecting Keyword.  Invalid Line"); break;
  }
}

// Runs when the [Model] section closes, that is, at the first keyword after the sub-parameters,
// and not at the end of the model. The type name printed below cannot be null, since each
// input-like type has a row in kModelTypes.
void SubParameterChecks(const MDL& m) {
  if (!m.modelType) IBIS_Error("Model '%s': %s Not Defined", m.name.c_str(), "Model_type");
  if (!m.cCompRange) IBIS_Error("Model '%s': %s Not Defined", m.name.c_str(), "C_comp");
  if (IsInputLikeType(m.modelType)) {
    if (!m.vinlValue) IBIS_Error("Model '%s': Model_type '%s' must have %s set", m.name.c_str(), MDL_TypeNameOf(m.modelType), "Vinl");
    if (!m.vinhValue) IBIS_Error("Model '%s': Model_type '%s' must have %s set", m.name.c_str(), MDL_TypeNameOf(m.modelType), "Vinh");
  }
}

// Checks that need the complete model, because the keywords involved may come in different orders
// and an earlier test could report something that was still to follow.
void EndOfModelChecks(const MDL& m) {
  const char* name = m.name.c_str();
  if (m.modelType != kModelTerminator) {
    if (m.rGnd) IBIS_Error("Model '%s': %s is set when Model_type is not Terminator", name, "Rgnd");
    if (m.rPower) IBIS_Error("Model '%s': %s is set when Model_type is not Terminator", name, "Rpower");
    if (m.rAc) IBIS_Error("Model '%s': %s is set when Model_type is not Terminator", name, "Rac");
    if (m.cAc) IBIS_Error("Model '%s': %s is set when Model_type is not Terminator", name, "Cac");
  }
  // Rac and Cac form a pair. This is tested apart from the type, so an Output model with Rac alone
  // gets two errors: one for not being a Terminator and one for the missing Cac.
  if (m.rAc && !m.cAc) IBIS_Error("Model '%s': Cac must be defined when Rac is", name);
  if (m.cAc && !m.rAc) IBIS_Error("Model '%s': Rac must be defined when Cac is", name);
  // A voltage range can stand in for the four references; without it each one is needed. A model
  // giving just the pullup reference therefore gets three errors.
  if (!m.voltageRange) {
    if (!m.pullupReference) IBIS_Error("Model '%s': %s Required when No Voltage Range is Specified", name, "Pullup Reference");
    if (!m.pulldownReference) IBIS_Error("Model '%s': %s Required when No Voltage Range is Specified", name, "Pulldown Reference");
    if (!m.powerClampReference) IBIS_Error("Model '%s': %s Required when No Voltage Range is Specified", name, "POWER Clamp Reference");
    if (!m.gndClampReference) IBIS_Error("Model '%s': %s Required when No Voltage Range is Specified", name, "GND Clamp Reference");
  }
  const bool series = m.modelType == kModelSeries || m.modelType == kModelSeriesSwitch;
  if (series) {
    if (m.ramp) IBIS_Error("Model '%s': Ramp Not Allowed for Series and Series_switch", name);
  } else if (!HasNoRampRequirement(m.modelType) && !m.ramp) {
    IBIS_Error("Model '%s': Ramp Not Defined", name);
  }
  if (series) {
    const char* format = m.modelType == kModelSeries ? "Model '%s': %s is not allowed when Model_type is Series"
                                                     : "Model '%s': %s is not allowed when Model_type is Series_switch";
    const struct {
      bool present;
      const char* what;
    } parts[] = {{m.pullup != nullptr, "Pullup"},
                 {m.pulldown != nullptr, "Pulldown"},
                 {m.powerClamp != nullptr, "POWER_Clamp"},
                 {m.gndClamp != nullptr, "GND_Clamp"},
                 {static_cast<bool>(m.risingWaveforms), "Rising Waveform"},
                 {static_cast<bool>(m.fallingWaveforms), "Falling Waveform"},
                 {m.ttGnd != nullptr, "TTgnd"},
                 {m.ttPower != nullptr, "TTpower"},
                 {m.driverSchedule != nullptr, "Driver Schedule"}};
    for (const auto& part : parts)
      if (part.present) IBIS_Error(format, name, part.what);
    // A warning rather than an error, and for Series alone; a Series_switch model may carry a
    // [Model Spec].
    if (m.modelType == kModelSeries && m.modelSpec) IBIS_Warning(format, name, "Model Spec");
  }
  // [On] and [Off] are refused for a Series model, so its single set is looked for in seriesOn and
  // checked with an empty section tag. A Series_switch model needs both sets.
  if (m.modelType == kModelSeries) {
    if (m.seriesOn) SINFO_Check(*m.seriesOn, name, "");
  } else if (m.modelType == kModelSeriesSwitch) {
    if (m.seriesOn) SINFO_Check(*m.seriesOn, name, "[On]");
    else IBIS_Error("Model %s is of type Series_switch. [On] keyword is required", name);
    if (m.seriesOff) SINFO_Check(*m.seriesOff, name, "[Off]");
    else IBIS_Error("Model %s is of type Series_switch. [Off] keyword is required", name);
  }
}

}  // namespace

ModelState& ModelParse() { return g_model; }

bool IsInputLikeType(int t) {
  return t == kModelInput || t == kModelIO || t == kModelIOOpenDrain || t == kModelIOOpenSink ||
         t == kModelIOOpenSource || t == kModelInputECL || t == kModelIOECL;
}
// Types for which SingleValueLine turns away Vmeas, Cref, Rref and Vref with a warning.
bool HasNoMeasurementLoad(int t) {
  return t == kModelInput || t == kModelInputECL || t == kModelTerminator || t == kModelSeries ||
         t == kModelSeriesSwitch;
}
bool HasNoRampRequirement(int t) { return t == kModelInput || t == kModelInputECL || t == kModelTerminator; }
bool IsEclType(int t) {
  return t == kModelInputECL || t == kModelOutputECL || t == kModelIOECL || t == kModel3StateECL;
}

const char* MDL_TypeNameOf(int type) {
  for (const IbisNamedCode& row : kModelTypes)
    if (row.code == type) return row.name;
  return nullptr;
}

void MDL_Init() {
  (void)g_registered;
  IBIS* root = IBIS_GetCurrent();
  if (!root) {
    IBIS_Bug("Unable to get IBIS structure");
    return;
  }
  // Model names must be unique within one root, so the set is emptied when the root changes. The
  // serial identifies the root better than its address, which could be reused after a root is
  // freed.
  if (g_model.namesRoot != root->serial) {
    g_model.names.clear();
    g_model.namesRoot = root->serial;
  }
  auto model = std::make_unique<MDL>();
  // The raw pointer has to be taken before the move below hands ownership to the root. It stays
  // usable as long as the root keeps the record.
  g_model.current = model.get();
  g_model.keyword = kKwModel;
  IBIS_AddModel(root, std::move(model));
  // Forgets the series set of the previous model, so that series keywords in this one do not write
  // into it.
  SeriesParse().current = nullptr;
}

void MDL_Dispatch(int lineClass, int keyword, std::string_view line) {
  if (!g_model.current) {
    IBIS_ErrorAtLine(lineClass == kLineKeyword ? "Orphan Model keyword." : "Orphan data line keyword.");
    return;
  }
  MDL& m = *g_model.current;
  if (lineClass == kLineKeyword) {
    // Stored before the line is handled, so even if the keyword is refused, the data lines after
    // it go to its own case and not to the previous section's reader.
    g_model.keyword = keyword;
    KeywordLine(m, keyword, line);
  } else {
    DataLine(m, line);
  }
}

void MDL_CloseKeyword(int /*ending*/, int next) {
  if (!g_model.current) return;
  MDL& m = *g_model.current;
  // Closes the section named by the stored keyword; the caller's ending argument is ignored. Range
  // keywords have no case, having been checked when they were read.
  switch (g_model.keyword) {
    case kKwModel: SubParameterChecks(m); break;
    case kKwPulldown: CRV_Check(m.name.c_str(), m.modelType, kCurvePulldown, m.pulldown.get(), "Pulldown", "Model"); break;
    case kKwPullup: CRV_Check(m.name.c_str(), m.modelType, kCurvePullup, m.pullup.get(), "Pullup", "Model"); break;
    case kKwGndClamp: CRV_Check(m.name.c_str(), m.modelType, kCurveGndClamp, m.gndClamp.get(), "GND Clamp", "Model"); break;
    case kKwPowerClamp:
      CRV_Check(m.name.c_str(), m.modelType, kCurvePowerClamp, m.powerClamp.get(), "POWER Clamp", "Model");
      break;
    case kKwRamp:
      if (m.ramp) RAMP_Check(*m.ramp);
      break;
    case kKwRisingWaveform: WVFRM_Check("Rising", true); break;
    case kKwFallingWaveform: WVFRM_Check("Falling", true); break;
    case kKwModelSpec:
      if (m.modelSpec) MSPEC_Check(m);
      break;
    case kKwDriverSchedule:
      if (m.driverSchedule) DRVSH_Check(m.driverSchedule.get(), m.name.c_str());
      break;
    case kKwSeriesCurrent:
      if (SeriesParse().current && SeriesParse().current->seriesCurrent)
        CRV_Check(m.name.c_str(), m.modelType, kCurveSeriesCurrent, SeriesParse().current->seriesCurrent.get(),
                  "Series_Current", "Model");
      break;
    case kKwSeriesMosfet:
      if (SeriesParse().current && SeriesParse().current->mosfets) SMOS_Check(m);
      break;
    default: break;
  }
  // Depends on the numbering of the keyword constants: a keyword that may appear inside a model
  // must lie in this range. One outside it ends the model, and its line would then be reported as
  // an orphan because the current pointer is null.
  if (next >= kKwTemperatureRange && next <= kKwAddSubmodel) return;
  EndOfModelChecks(m);
  g_model.current = nullptr;
}

// Finding a model here also changes it: the referenced flag is set. Use it where a name counts as
// a use of the model, not as a plain existence test.
int MDL_MarkReferenced(std::string_view name, MDL* models) {
  MDL* m = FindModelNamed(models, name);
  if (!m) return 0;
  m->referenced = 1;
  return 1;
}

MDL* MDL_FindReferenced(MDL* models, std::string_view name) {
  MDL* m = FindModelNamed(models, name);
  if (m) m->referenced = 1;
  return m;
}

// Has to wait until the submodel list is complete. Each unresolved entry is reported on its own,
// so one missing submodel named by three models gives three errors.
void MDL_CheckAddSubmodels(MDL* models, SUBMDL* submodels) {
  for (MDL* m = models; m; m = m->next.get())
    for (ADDSUB* a = m->addSubmodels.get(); a; a = a->next.get())
      if (!FindSubmodelNamed(submodels, a->name))
        IBIS_Error("Could not find definition for Submodel %s of Model %s", a->name.c_str(), m->name.c_str());
}

void MDL_CheckUnreferencedSubmodels(MDL* models, SUBMDL* submodels) {
  // Holds views into the names stored in the ADDSUB entries, so the lists must not change while
  // the set is in use. Collecting the names first avoids walking the models again for each
  // submodel.
  std::unordered_set<std::string_view> used;
  for (MDL* m = models; m; m = m->next.get())
    for (ADDSUB* a = m->addSubmodels.get(); a; a = a->next.get()) used.insert(a->name);
  for (SUBMDL* s = submodels; s; s = s->next.get())
    if (!used.count(s->name)) IBIS_Warning("Submodel %s is not referenced by any model [Add Submodel] keyword", s->name.c_str());
}

}  // namespace qv::ibis
