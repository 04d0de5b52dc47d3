/*
 * Reads the threshold, overshoot and pulse limits of one model and warns where they contradict
 * each other. The begin call makes an empty MSPEC, each data line then fills one slot with a
 * range, and the check has to come last because its rules relate slots that may arrive in any
 * order. Comparisons go corner by corner, typ with typ and min with min. The line number of the
 * block is held in shared state from begin to check, so a block must be checked before the next
 * one begins, or its messages name the wrong line.
 */
#include "translate/ibis/ibis_model_spec.h"

#include <string>

#include "core/state_registry.h"
#include "translate/ibis/ibis_common.h"
#include "translate/ibis/ibis_log.h"
#include "translate/ibis/ibis_model.h"
#include "translate/ibis/ibis_parse.h"
#include "translate/ibis/ibis_range.h"

namespace qv::ibis {
namespace {

unsigned long g_specLine = 0;
void ResetSpec() { g_specLine = 0; }
// Static initialization registers the reset, so the line number is cleared with the rest of the
// registered state without a call from this code.
const bool g_registered = RegisterStateReset(&ResetSpec);

struct SlotName {
  const char* word;     // as written on the line
  const char* message;  // as named in messages
};
// Row i describes slot i, so the rows must stay in ModelSpecSlot order: the index found here also
// picks the range in MSPEC. The two spellings differ for the pulse rows, where Pulse_high on the
// line becomes PulseHigh in a message.
const SlotName kSlots[kModelSpecSlots] = {
    {"Vinh", "Vinh"},
    {"Vinl", "Vinl"},
    {"Vinh+", "Vinh+"},
    {"Vinh-", "Vinh-"},
    {"Vinl+", "Vinl+"},
    {"Vinl-", "Vinl-"},
    {"S_overshoot_low", "S_overshoot_low"},
    {"S_overshoot_high", "S_overshoot_high"},
    {"D_overshoot_low", "D_overshoot_low"},
    {"D_overshoot_high", "D_overshoot_high"},
    {"D_overshoot_time", "D_overshoot_time"},
    {"Pulse_high", "PulseHigh"},
    {"Pulse_low", "PulseLow"},
    {"Pulse_time", "PulseTime"},
    {"Vmeas", "Vmeas"},
};

enum class Relation { kLess, kGreater, kLessOrEqual, kGreaterOrEqual };

bool Holds(Relation r, double a, double b) {
  switch (r) {
    case Relation::kLess: return a < b;
    case Relation::kGreater: return a > b;
    case Relation::kLessOrEqual: return a <= b;
    case Relation::kGreaterOrEqual: return a >= b;
  }
  // A value outside the enumerators counts as satisfied, so it raises no warning.
  return true;
}

// Each text takes four strings and then an int: left name, left corner, right name, right corner,
// line. Both compare functions pass their arguments in that order, so a new text has to keep it.
const char* RelationText(Relation r) {
  switch (r) {
    case Relation::kLess: return "%s(%s) is not less than %s(%s) for Model Spec defined on line %d";
    case Relation::kGreater: return "%s(%s) is not greater than %s(%s) for Model Spec defined on line %d";
    case Relation::kLessOrEqual: return "%s(%s) is not less than or equal to %s(%s) for Model Spec defined on line %d";
    case Relation::kGreaterOrEqual:
      return "%s(%s) is not greater than or equal to %s(%s) for Model Spec defined on line %d";
  }
  return "";
}

// An NA side still takes part in a comparison, through Corner; a side in any other state is left
// out.
bool GivenOrNA(int state) { return state == kValueGiven || state == kValueNA; }

// The value of a corner for a comparison: an NA side stands in with its typ.
double Corner(const RNG& r, int corner) {
  if (corner == 1) return r.minState == kValueNA ? r.typ : r.min;
  return r.maxState == kValueNA ? r.typ : r.max;
}

// A compared with B by the relation, corner by corner.
void CompareRanges(const RNG& a, const char* aName, const RNG& b, const char* bName, Relation rel) {
  // Typ is needed on both sides because it also stands in for an NA corner.
  if (a.typState != kValueGiven || b.typState != kValueGiven) return;
  const int line = static_cast<int>(g_specLine);
  if (!Holds(rel, a.typ, b.typ)) IBIS_Warning(RelationText(rel), aName, "Typ", bName, "Typ", line);
  // Vinh+ with typ 2.0 and min NA against Vinh- with typ 1.5 and min 2.1 passes the typ test, but
  // the min test becomes 2.0 >= 2.1 and warns.
  if (GivenOrNA(a.minState) && GivenOrNA(b.minState) && !Holds(rel, Corner(a, 1), Corner(b, 1)))
    IBIS_Warning(RelationText(rel), aName, "Min", bName, "Min", line);
  if (GivenOrNA(a.maxState) && GivenOrNA(b.maxState) && !Holds(rel, Corner(a, 2), Corner(b, 2)))
    IBIS_Warning(RelationText(rel), aName, "Max", bName, "Max", line);
}

// A compared with a single value (a model's Vinh or Vinl).
void CompareWithValue(const RNG& a, const char* aName, double x, const char* xName, Relation rel) {
  if (a.typState != kValueGiven) return;
  const int line = static_cast<int>(g_specLine);
  // The single value serves all three corners. PulseHigh with typ 1.2 and min 0.7 against a Vinl
  // of 0.8 passes at typ and warns at min, and the message labels the 0.8 as Typ.
  if (!Holds(rel, a.typ, x)) IBIS_Warning(RelationText(rel), aName, "Typ", xName, "Typ", line);
  if (GivenOrNA(a.minState) && !Holds(rel, Corner(a, 1), x)) IBIS_Warning(RelationText(rel), aName, "Min", xName, "Min", line);
  if (GivenOrNA(a.maxState) && !Holds(rel, Corner(a, 2), x)) IBIS_Warning(RelationText(rel), aName, "Max", xName, "Max", line);
}

// Each of typ, max and min (a value not given standing in with typ) on the wrong side of 0.
void CheckSign(const RNG& r, const char* name, bool mustNotBeNegative) {
  const int line = static_cast<int>(g_specLine);
  // Typ 0.5, min -0.2 and max NA give {0.5, 0.5, -0.2}, so a range that must not be negative warns
  // for Min alone. A negative typ with no min or max warns three times, once per label. Zero
  // passes in both directions.
  const double values[3] = {r.typ, r.maxState == kValueGiven ? r.max : r.typ, r.minState == kValueGiven ? r.min : r.typ};
  static const char* const kCorners[3] = {"Typ", "Max", "Min"};
  for (int i = 0; i < 3; ++i) {
    const std::string label = std::string(name) + " (" + kCorners[i] + ")";
    if (mustNotBeNegative && values[i] < 0)
      IBIS_Warning("%s is less than zero for Model Spec defined on line %d", label.c_str(), line);
    if (!mustNotBeNegative && values[i] > 0)
      IBIS_Warning("%s is greater than zero for Model Spec defined on line %d", label.c_str(), line);
  }
}

void Requires(const char* what, const char* needed) {
  IBIS_Error("%s requires %s to be specified for Model Spec defined on line %d", what, needed, static_cast<int>(g_specLine));
}

// Tells a usable range from one that is merely present: a slot whose typ is NA is not null, yet
// fails this test.
bool TypGiven(const std::unique_ptr<RNG>& r) { return r && r->typState == kValueGiven; }

}  // namespace

void MSPEC_Begin(std::string_view line, std::unique_ptr<MSPEC>& holder) {
  (void)g_registered;
  // A second block is reported and then replaces the first, whose limits are dropped.
  if (holder) IBIS_ErrorAtLine("Model Specification: Already Defined for this model");
  holder = std::make_unique<MSPEC>();
  std::string_view rest = line;
  if (!CMN_SkipKeyword(rest)) {
    IBIS_BugAtLine("Should Not Be Here: %s, %d", "ibis/MSPEC", 1);
  } else {
    CMN_TokenList words;
    CMN_TokenizeLine(rest, 1, words);
    // The count in the message includes the keyword itself, so one stray word reads as 2 items
    // where 1 is expected.
    if (words.found)
      IBIS_ErrorAtLine("Incorrect Number of Line Items (%d) For %s: Expecting %d", words.found + 1, "Model Spec", 1);
  }
  // Kept because the checks run after later lines have been read, when the parser's current line
  // is no longer this one.
  g_specLine = PARSE_GetLineNumber();
}

void MSPEC_ParseLine(MSPEC& spec, std::string_view line, const MDL& model) {
  CMN_TokenList words;
  CMN_Tokenize(line, 1, '=', words);
  const std::string_view first = words.kept ? words.words[0] : std::string_view();
  int slot = -1;
  // The match is exact and case-sensitive. An empty first word matches no row and ends in the
  // unknown line error.
  for (int i = 0; i < kModelSpecSlots; ++i)
    if (first == kSlots[i].word) slot = i;
  if (slot < 0) {
    IBIS_ErrorAtLine("Unknown Line Among Model Spec Data");
    return;
  }
  const char* name = kSlots[slot].message;
  const char* typeName = MDL_TypeNameOf(model.modelType);
  // A wrong model type only warns; the value is still parsed and stored.
  if (slot != kSpecVmeas && !IsInputLikeType(model.modelType))
    IBIS_WarningAtLine("%s should not be specified for model type %s", name, typeName ? typeName : "");
  if (slot == kSpecVmeas && model.modelType >= kModelInput && HasNoMeasurementLoad(model.modelType))
    IBIS_WarningAtLine("%s should not be specified for model type %s", name, typeName ? typeName : "");
  // The first definition wins: a repeated line is reported and its values are not parsed.
  if (spec.slot[slot]) {
    IBIS_ErrorAtLine("%s Already Defined For Model '%s'", name, model.name.c_str());
    return;
  }
  std::string_view rest = line;
  CMN_SkipSpace(rest);
  // Cutting by the length of the word works because leading space was skipped first, leaving the
  // word at the front of the text.
  rest.remove_prefix(first.size());
  RNG_Parse(rest, name, spec.slot[slot]);
  // The slot stays filled after this error. MSPEC_Check then skips the range's own value tests,
  // but still counts it as present where another limit requires it.
  if (spec.slot[slot]->typState == kValueNA) IBIS_ErrorAtLine("'NA' not allowed for Typical value");
}

void MSPEC_Check(MDL& model) {
  // The caller must make sure the model has a spec, since the pointer is used without a test.
  MSPEC& s = *model.modelSpec;
  auto& v = s.slot;
  // Presence is counted, not a usable typ. With three of the four given, the flag stays false, one
  // warning is issued, and the pulse checks below fall back to the plain thresholds.
  const int hysteresisCount = (v[kSpecVinhPlus] != nullptr) + (v[kSpecVinhMinus] != nullptr) +
                              (v[kSpecVinlPlus] != nullptr) + (v[kSpecVinlMinus] != nullptr);
  s.hysteresis = hysteresisCount == 4;
  if (hysteresisCount && !s.hysteresis) {
    IBIS_Warning("All %s Hystereis Thresholds should be specified for Model Spec defined on line %d", "",
                 static_cast<int>(g_specLine));
  } else if (s.hysteresis) {
    CompareRanges(*v[kSpecVinhPlus], "Vinh+", *v[kSpecVinhMinus], "Vinh-", Relation::kGreaterOrEqual);
    CompareRanges(*v[kSpecVinlPlus], "Vinl+", *v[kSpecVinlMinus], "Vinl-", Relation::kGreaterOrEqual);
  }
  if (TypGiven(v[kSpecSOvershootHigh])) CheckSign(*v[kSpecSOvershootHigh], "S_overshoot_high", true);
  if (TypGiven(v[kSpecSOvershootLow])) CheckSign(*v[kSpecSOvershootLow], "S_overshoot_low", false);
  if (TypGiven(v[kSpecDOvershootHigh])) {
    CheckSign(*v[kSpecDOvershootHigh], "D_overshoot_high", true);
    // The dynamic limit has to lie beyond the static one, above it for high and below it for low.
    // With a static high typ of 5.5, a dynamic high typ of 5.5 already warns, because the relation
    // is strict.
    if (v[kSpecSOvershootHigh])
      CompareRanges(*v[kSpecDOvershootHigh], "D_overshoot_high", *v[kSpecSOvershootHigh], "S_overshoot_high",
                    Relation::kGreater);
    else
      Requires("D_overshoot_high", "S_overshoot_high");
    if (!v[kSpecDOvershootTime]) Requires("D_overshoot_high", "D_overshoot_time");
  }
  if (TypGiven(v[kSpecDOvershootLow])) {
    CheckSign(*v[kSpecDOvershootLow], "D_overshoot_low", false);
    if (v[kSpecSOvershootLow])
      CompareRanges(*v[kSpecDOvershootLow], "D_overshoot_low", *v[kSpecSOvershootLow], "S_overshoot_low",
                    Relation::kLess);
    else
      Requires("D_overshoot_low", "S_overshoot_low");
    if (!v[kSpecDOvershootTime]) Requires("D_overshoot_low", "D_overshoot_time");
  }
  if (TypGiven(v[kSpecDOvershootTime])) {
    // A time limit has meaning only beside an overshoot limit, so alone it is reported as an
    // orphan and its sign is not tested.
    if (v[kSpecDOvershootLow] || v[kSpecDOvershootHigh])
      CheckSign(*v[kSpecDOvershootTime], "D_overshoot_time", true);
    else
      IBIS_Warning("orphan %s found for Model Spec defined on line %d", "D_overshoot_time", static_cast<int>(g_specLine));
  }
  if (TypGiven(v[kSpecPulseHigh])) {
    if (!v[kSpecPulseTime]) Requires("Pulse_high", "Pulse_time");
    // The reference is the first one available: Vinh- when all four hysteresis thresholds exist,
    // then Vinl of this block, then the model's own Vinl value. Without any of them the pulse
    // level cannot be judged and an error is logged.
    if (s.hysteresis) CompareRanges(*v[kSpecPulseHigh], "PulseHigh", *v[kSpecVinhMinus], "Vinh-", Relation::kGreater);
    else if (v[kSpecVinl]) CompareRanges(*v[kSpecPulseHigh], "PulseHigh", *v[kSpecVinl], "Vinl", Relation::kGreater);
    else if (model.vinlValue) CompareWithValue(*v[kSpecPulseHigh], "PulseHigh", *model.vinlValue, "Vinl", Relation::kGreater);
    else Requires("Pulse_high", "Thresholds or Hysteresis Thresholds");
  }
  if (TypGiven(v[kSpecPulseLow])) {
    if (!v[kSpecPulseTime]) Requires("Pulse_low", "Pulse_time");
    // Mirrors the high pulse with the opposite relation: the level must lie below Vinl+, else
    // below this block's Vinh, else below the model's Vinh value.
    if (s.hysteresis) CompareRanges(*v[kSpecPulseLow], "PulseLow", *v[kSpecVinlPlus], "Vinl+", Relation::kLess);
    else if (v[kSpecVinh]) CompareRanges(*v[kSpecPulseLow], "PulseLow", *v[kSpecVinh], "Vinh", Relation::kLess);
    else if (model.vinhValue) CompareWithValue(*v[kSpecPulseLow], "PulseLow", *model.vinhValue, "Vinh", Relation::kLess);
    else Requires("Pulse_low", "Thresholds or Hysteresis Thresholds");
  }
  if (TypGiven(v[kSpecPulseTime])) {
    // One pulse level, high or low, is enough to keep the time from being an orphan.
    if (v[kSpecPulseHigh] || v[kSpecPulseLow])
      CheckSign(*v[kSpecPulseTime], "Pulse_time", true);
    else
      IBIS_Warning("orphan %s found for Model Spec defined on line %d", "Pulse_time", static_cast<int>(g_specLine));
  }
}

}  // namespace qv::ibis
