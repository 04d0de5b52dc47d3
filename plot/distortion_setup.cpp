/*
 * Runs a distortion measurement as a transient run: one source is driven with a sine at the
 * fundamental and the last cycle of the run goes to an FFT. RunDistortion has
 * SetUpDistortionLimits write the four curve rows, the FFT range and the stop time, then
 * PrepareDistortionInput overwrite the input source's parameters, and finally calls RunTransient.
 * The order matters: the stop time is taken from the shared tmax that the setup writes, and the
 * input step reads the fundamental's field after the setup has replaced an unusable one by its
 * default.
 */
#include "plot/distortion_setup.h"

#include <cmath>
#include <cstdio>

#include "analysis/limits_parse.h"
#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_element.h"
#include "core/analysis_errors.h"
#include "core/text_utils.h"
#include "devices/model_type_table.h"
#include "devices/source_records.h"
#include "expr/run_data.h"
#include "netlist/expansion/part_name_check.h"
#include "plot/g2d_doc.h"
#include "plot/run_state.h"
#include "sweep/stepping_range.h"

namespace qv {

namespace {

constexpr int kTypeISpice = 11, kTypeSinePart = 17, kTypeVSpice = 30;
constexpr int kRowFlags = 192;  // linear X and Y
constexpr int kFftPoints = 1024;
constexpr int kDistortionAmplitudeList = 1, kDistortionAmplitudeLog = 2;
// The sine form's parameters: VO, VA, FREQ, TD, THETA, PHASE.
constexpr int kSinOffset = 0, kSinAmplitude = 1, kSinFrequency = 2, kSinDelay = 3, kSinDamping = 4, kSinPhase = 5;

std::string Format(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A field read as one value; false when it does not parse. A failure is not reported.
bool FieldValue(int field, double* value) {
  MessageId error = kMsgOk;
  const std::string text = GetLimitsFieldText(field, &error);
  int count = 0;
  // Text that parses but yields no number, such as an empty field, counts as not read.
  return !error && ParseLimitsNumbers(text, value, nullptr, nullptr, &count) == kMsgOk && count > 0;
}

// A field that did not read takes its default, and the failure it reported is forgotten.
double ValueOrDefault(AnalysisKindLimits& k, int field, const char* fallback, bool (*usable)(double), bool* failed) {
  double value = 0.0;
  *failed = ParseLimitsValue(field, &value) != kMsgOk || !usable(value);
  if (*failed) {
    // The default goes into the field's own text and is parsed from there, so the limits and the
    // returned value agree and later readers of the field see the default too.
    k.fields[static_cast<std::size_t>(field)] = fallback;
    AnalysisErrors().g_setupErrorShown = 0;
    value = 0.0;
    ParseLimitsValue(field, &value);
  }
  return value;
}

SpiceSource* SpiceSourceOf(const CircuitElement* part) {
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource))
    if (s->header.part == part) return s;
  return nullptr;
}

SineSource* SineSourceOf(const CircuitElement* part) {
  for (SineSource* s : Devices<SineSource>(DeviceKind::SineSource))
    if (s->header.part == part) return s;
  return nullptr;
}

// Sets a parameter of the sine source's model in the working and the nominal values.
void SetSineModelValue(ModelInstance& model, int index, double value) {
  // Both sets are written because copying the nominal values over the working ones would otherwise
  // undo the change. An index outside a set is skipped for that set.
  if (index >= 0 && static_cast<std::size_t>(index) < model.working.values.size())
    model.working.values[static_cast<std::size_t>(index)] = value;
  if (model.nominal && index >= 0 && static_cast<std::size_t>(index) < model.nominal->values.size())
    model.nominal->values[static_cast<std::size_t>(index)] = value;
}

// Fills the amplitude entry from the text; the first amplitude, or an error.
MessageId FillAmplitudeEntry(CG2DDoc& document, const std::string& text, const CircuitElement* part,
                             double* first) {
  // With the list method the text is kept whole for the stepping to read; otherwise it is split
  // into low, high and step, which are stored as text again. The flags are assigned only at the
  // end, so a text that fails to parse leaves the entry disabled, as the caller has set it.
  SteppingEntry& entry = document.stepping.entries[kLimitsDistortion][kAmplitudeEntry];
  const int method = document.limits.distortionAmplitudeMethod;
  std::uint32_t flags = kStepComponent | kStepEnabled;
  if (method == kDistortionAmplitudeList) {
    entry.fromText = text;
    flags |= kStepList;
    double value = 0.0;
    int count = 0;
    if (MessageId r = ParseLimitsNumbers(text, &value, nullptr, nullptr, &count)) return r;
    *first = value;
  } else {
    const bool log = method == kDistortionAmplitudeLog;
    SteppingRange range;
    if (MessageId r = ReadSteppingRange(text, log, range)) return r;
    entry.fromText = Format(range.low);
    entry.toText = Format(range.high);
    entry.stepText = Format(range.step);
    flags |= log ? kStepLog : kStepLinear;
    *first = range.low;
  }
  const int type = part->ElectricalType();
  entry.name = GetAttributeValue(part, kAttrPart);
  // The stepped parameter is named differently for each kind of source: the two SPICE sources step
  // a field of their sine form, the sine part steps its model's A.
  entry.parameter = type == kTypeISpice ? "sin.ia" : type == kTypeVSpice ? "sin.va" : "A";
  entry.flags = flags;
  return kMsgOk;
}

}  // namespace

// Rewrites the X and Y expressions of all four rows on every call, but keeps the X ranges a user
// chose when keepRanges is set. Fields that do not read are replaced by defaults rather than
// reported.
MessageId SetUpDistortionLimits(CG2DDoc& document, bool keepRanges) {
  AnalysisKindLimits& k = document.limits.kinds[kLimitsDistortion];
  // Taken before the resize, because afterwards the count is 4 in any case. Plot groups and
  // options are set only when the rows are new, so changes made to them survive the next run.
  const std::size_t before = k.rows.size();
  if (MessageId r = document.limits.SetLimitsRowCount(kLimitsDistortion, 4)) return r;
  bool failed = false;
  // Zero is refused because the cycle count is divided by f0 further down.
  const double f0 = ValueOrDefault(k, kDistFundamental, "10Khz", [](double v) { return v != 0.0; }, &failed);
  if (before != 4) {
    const char groups[4] = {'1', '2', '\0', '4'};
    for (int i = 0; i < 4; ++i) {
      k.rows[static_cast<std::size_t>(i)].plotGroup = groups[i];
      k.rows[static_cast<std::size_t>(i)].options = kRowFlags;
    }
  }
  const std::string output = k.fields[kDistOutputExpression];
  const std::string range = Format(f0 * 10.0);
  const std::string f0Text = Format(f0);
  // With output V(OUT) and a fundamental of 1000, the second row becomes IHD(HARM(V(OUT)),1000)
  // and the first three rows get an X range of 10000. The last row shows the output itself over
  // the whole run.
  struct RowText {
    const std::string xRange, x, y;
  } texts[4] = {{range, "F", "HARM(" + output + ")"},
                {range, "F", "IHD(HARM(" + output + ")," + f0Text + ")"},
                {range, "F", "THD(HARM(" + output + ")," + f0Text + ")"},
                {"TMAX", "T", output}};
  for (int i = 0; i < 4; ++i) {
    LimitsRow& row = k.rows[static_cast<std::size_t>(i)];
    // An "Auto" X range of a harmonics row would span every harmonic the FFT yields (up
    // to megahertz): those rows show the first ten harmonics unless the user chose a range.
    const bool userRange = !row.xRange.empty() && !(i < 3 && EqualNoCase(row.xRange, "Auto"));
    if (!userRange || !keepRanges) row.xRange = texts[i].xRange;
    row.xExpression = texts[i].x;
    row.yExpression = texts[i].y;
    if (row.xRange.empty()) row.xRange = "AUTO";
    if (row.yRange.empty()) row.yRange = "AUTO";
  }
  bool cyclesFailed = false;
  const double cycles = ValueOrDefault(k, kDistCycles, "5", [](double v) { return v >= 1.0; }, &cyclesFailed);
  // Only whole cycles are run. At f0 = 1000, 5.7 cycles become 5, tmax is 0.005 and the FFT range
  // starts at 0.004. A count below 1 has been refused, so the range cannot start before zero.
  const double n = std::trunc(cycles);
  RunData().vars.tmax = n / f0;
  // The FFT analyses the last cycle of the run.
  FftParameters& fft = document.kindSettings[kLimitsDistortion].fft;
  fft.rangeStart = Format((n - 1.0) / f0);
  fft.rangeEnd = "TMAX";
  fft.pointsText = std::to_string(kFftPoints);
  if (cyclesFailed) return kMsgOk;
  return EvaluateFftParameters(fft, kLimitsDistortion, keepRanges);
}

// A SPICE source qualifies only while its waveform form is the sine, since its other forms do not
// use these parameters; a sine part needs only a device record.
bool IsDistortionInputSource(const CircuitElement* part) {
  if (!part) return false;
  const int type = part->ElectricalType();
  if (type == kTypeISpice || type == kTypeVSpice) {
    const SpiceSource* s = SpiceSourceOf(part);
    return s && s->form == kFormSin;
  }
  return type == kTypeSinePart && SineSourceOf(part) != nullptr;
}

bool HasDistortionInputSource() {
  for (SpiceSource* s : Devices<SpiceSource>(DeviceKind::SpiceSource))
    if (IsDistortionInputSource(s->header.part)) return true;
  for (SineSource* s : Devices<SineSource>(DeviceKind::SineSource))
    if (IsDistortionInputSource(s->header.part)) return true;
  return false;
}

// Overwrites the device and model records directly, so they have to exist before the call. An
// input field that names no suitable source is not an error: the function returns kMsgOk and
// leaves every source as it was.
MessageId PrepareDistortionInput(CG2DDoc& document) {
  MessageId error = kMsgOk;
  const CircuitElement* part = FindPartByName(GetLimitsFieldText(kDistInputSource, &error), 1);
  if (error || !IsDistortionInputSource(part)) return kMsgOk;
  double f = 0.0;
  if (!FieldValue(kDistFundamental, &f)) f = 0.0;
  const std::string amplitudeText = GetLimitsFieldText(kDistInputAmplitude, &error);
  bool amplitudeGiven = false;
  double amplitude = 0.0;
  // Without an amplitude the entry of an earlier run steps nothing.
  document.stepping.entries[kLimitsDistortion][kAmplitudeEntry].flags &= ~kStepEnabled;
  // A field of blanks counts as no amplitude, and the stepping entry then stays disabled.
  if (!error && amplitudeText.find_first_not_of(" \t") != std::string::npos) {
    if (MessageId r = FillAmplitudeEntry(document, amplitudeText, part, &amplitude)) {
      ReportSetupErrorText(kSetupFieldUpper, kDistInputAmplitude, -1, amplitudeText.c_str(), r, "", "");
      // The message with the field's text has been given above, so the caller gets this code in
      // place of the parser's error.
      return kMsgAlreadyReported;
    }
    amplitudeGiven = true;
  }
  if (SpiceSource* s = SpiceSourceOf(part)) {
    double* p = s->parameters;
    p[kSinFrequency] = f;
    // With offset, delay, damping and phase at zero the source is a plain sine, so it adds no DC
    // or decaying part to the spectrum. The amplitude is left out here, so that a SPICE source
    // keeps its own when none is given.
    p[kSinOffset] = p[kSinDelay] = p[kSinDamping] = p[kSinPhase] = 0.0;
    p[kParamDc] = p[kParamAcPhase] = 0.0;
    p[kParamAcMagnitude] = 1.0;
    // The first amplitude of the entry; the stepping of cases writes the others.
    if (amplitudeGiven) p[kSinAmplitude] = amplitude;
  } else if (SineSource* s = SineSourceOf(part); s && s->header.model) {
    ModelInstance& model = *s->header.model;
    const ModelTypeEntry* type = GetModelTypeEntry(model.type);
    for (int i = 0; type && i < type->namedCount; ++i) SetSineModelValue(model, i, 0.0);
    // Parameter 0 takes the fundamental; it is written after the loop, which would otherwise clear
    // it.
    SetSineModelValue(model, 0, f);
    if (amplitudeGiven) SetSineModelValue(model, FindModelParameter(model.type, "A"), amplitude);
  }
  return kMsgOk;
}

MessageId RunDistortion(CG2DDoc& document) {
  ResetLimitVariables();
  SetRunAborted(false);
  AnalysisKindLimits& k = document.limits.kinds[kLimitsDistortion];
  // A zero option word counts as not set; it is filled in before the flag word is copied from it
  // below.
  if (k.optionFlags == 0) k.optionFlags = 0x78;
  MessageId r = SetUpDistortionLimits(document, true);
  TransientLimits t;
  t.distortion = true;
  // Valid only after SetUpDistortionLimits, which works out tmax from the cycle count and the
  // fundamental.
  t.stopTime = RunData().vars.tmax;
  ParseLimitsValue(kDistMaxTimeStep, &t.maxTimeStep);
  double temperature = 27.0;
  int count = 0;
  // An empty or unreadable temperature falls back to 27 without stopping the run.
  if (ParseLimitsField(kDistTemperature, &temperature, nullptr, nullptr, &count) || count == 0) temperature = 27.0;
  PlotRun().g_runTemperature = temperature;
  t.stateVariablesMode = k.stateVariables;
  t.flagWord = k.optionFlags;
  if (r == kMsgOk) r = PrepareDistortionInput(document);
  RunData().vars.tmin = 0.0;
  document.transientLimits = t;
  // A failed setup does not return here: it is recorded in the document, RunTransient is still
  // called, and r then takes that call's result.
  document.limitsFailed = RunAborted() || r != kMsgOk;
  // Cleared before the run, so that a set flag afterwards can only come from this run; the
  // document's own result then takes precedence over the returned one.
  document.runEnded = 0;
  r = RunTransient(document.transientLimits, document.Sink());
  return document.runEnded ? document.runResult : r;
}

}  // namespace qv
