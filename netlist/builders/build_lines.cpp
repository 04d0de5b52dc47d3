/*
 * Turns a Tline part into either a lossless or a lossy line device, chosen from what its model and
 * its VALUE text give. The part's model is found first, then the text is scanned into the device's
 * values, and the given ones are copied over the model's working values. The lossless path derives
 * its delay from that merged set, so the copy has to come before the delay is read. A flag in the
 * model's working values records which of the two forms was built. Both forms are linked to the
 * part under the same electrical type.
 */
#include "netlist/builders/build_lines.h"

#include <cctype>
#include <string>

#include "circuit/attribute_names.h"
#include "circuit/attribute_ops.h"
#include "circuit/circuit_element.h"
#include "core/report_message.h"
#include "devices/line_records.h"
#include "devices/model_records.h"
#include "devices/model_type_table.h"
#include "netlist/builders/build_support.h"
#include "netlist/builders/component_loop.h"
#include "netlist/builders/device_instance.h"
#include "netlist/expansion/expand_state.h"
#include "netlist/expansion/value_template.h"
#include "netlist/models/model_instance.h"
#include "netlist/reader/compile_state.h"
#include "netlist/reader/netlist_text.h"

namespace qv {
namespace {

constexpr int kTlineType = 15;

// An index past the end of the given marks counts as not given.
bool ModelGives(const ModelInstance& model, int index) {
  return static_cast<std::size_t>(index) < model.given.size() && model.given[static_cast<std::size_t>(index)];
}

// A slot the model's vector does not reach reads as NotGivenValue, so callers need only the
// IsNotGiven test.
double Working(const ModelInstance& model, int index) {
  return static_cast<std::size_t>(index) < model.working.values.size()
             ? model.working.values[static_cast<std::size_t>(index)]
             : NotGivenValue;
}

// The hook may be unset, which counts as no run.
bool RunInProgress() {
  const ExpansionHooks& hooks = Expansion().hooks;
  return hooks.runInProgress && hooks.runInProgress();
}

// The cast to unsigned char is needed because toupper is undefined for negative char values.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The part's model: the one MODEL names, or a private default TRN instance.
ModelInstance* LineModel(const CircuitElement& part, MessageId& error) {
  MessageId expandError = kMsgOk;
  const std::string name = ExpandedAttributeText(part, kAttrModel, expandError);
  if (expandError != kMsgOk) {
    error = expandError;
    return nullptr;
  }
  // Only an empty name falls through to the default instance; a name that cannot be resolved is
  // left to PartModelInstance and its error.
  if (!name.empty()) return PartModelInstance(part, error);
  ModelDocument* models = BuildModels();
  ModelInstance* model = models ? GetModelInstance(*models, kModelTline, -1) : nullptr;
  if (!model) error = kMsgAlreadyReported;
  return model;
}

void SetLosslessFlag(ModelInstance& model, double flag) {
  // The vector is grown first if it ends before the flag's slot; the added slots read as not
  // given, not as 0.
  if (model.working.values.size() <= static_cast<std::size_t>(kLineLosslessFlag))
    model.working.values.resize(kLineLosslessFlag + 1, NotGivenValue);
  SetModelWorkingValue(model, kLineLosslessFlag, flag);
}

// Takes VALUE in one of two forms, impedance with delay or impedance with frequency and normalized
// length. An empty VALUE leaves everything to the model.
MessageId BuildLossless(CircuitElement& part, ModelInstance& model, const std::string& value) {
  MessageId error = kMsgOk;
  auto* line = AllocateRecord<TransmissionLine>(DeviceKind::TransmissionLine, kTagOther, nullptr, error);
  if (!line) return error;
  line->header.model = &model;
  if (!value.empty()) {
    // The impedance keyword follows the text's own spelling (letter O or digit zero).
    const std::string upper = Upper(value);
    const bool letterO = upper.find("ZO") != std::string::npos;
    const bool delayForm = upper.find("TD") != std::string::npos;
    std::string templateText = delayForm ? kLosslessDelayTemplate : kLosslessFrequencyTemplate;
    // The template's own spelling is switched to the one in the text, so that "ZO=50" matches as
    // well as "Z0=50".
    if (const std::size_t zero = templateText.find("Z0"); letterO && zero != std::string::npos)
      templateText[zero + 1] = 'O';
    // Indexed by the model's slot numbers, so the values can be copied to the model index by
    // index. The delay form fills only the impedance and TD.
    GivenValue v[4];
    const MessageId scanned = delayForm
                                  ? ScanValueTemplate(&part, templateText.c_str(), value.c_str(), &v[kLineZo], &v[kLineTd])
                                  : ScanValueTemplate(&part, templateText.c_str(), value.c_str(), &v[kLineZo], &v[kLineF],
                                                      &v[kLineNl]);
    if (scanned != kMsgOk) return ReportPartMessage(false, &part, scanned);
    for (int i = 0; i < 4; ++i) line->values[i] = {v[i].value, v[i].given};
  }
  // The limit itself is refused too: TD=1e-16 is an error.
  if (line->values[kLineTd].given && line->values[kLineTd].value <= 1e-16)
    return ReportPartMessage(true, &part, kMsgLineDelayTooSmall);
  SetLosslessFlag(model, 1.0);
  // During a run this copy is skipped, and the line's td and zo are not set here.
  if (!RunInProgress())
    if (MessageId r = CopyLosslessLineValues(*line)) return r;
  const int* pins = Compile().g_pinNodes;
  line->plus1 = pins[0];
  line->minus1 = pins[1];
  line->plus2 = pins[2];
  line->minus2 = pins[3];
  line->internal1 = NewInternalNode();
  line->internal2 = NewInternalNode();
  return LinkDeviceToPart(&line->header, kTlineType, &model, line, part);
}

bool IsLossyKeyword(const std::string& word) {
  for (const char* keyword : {"LEN", "R", "L", "G", "C"})
    if (word == keyword) return true;
  return false;
}

// Accepts the length either as LEN= or as a bare first number, then scans the remaining R, L, G
// and C.
MessageId BuildLossyLine(CircuitElement& part, ModelInstance& model, const std::string& value) {
  MessageId error = kMsgOk;
  auto* line = AllocateRecord<LossyLine>(DeviceKind::LossyLine, kTagOther, nullptr, error);
  if (!line) return error;
  line->header.model = &model;
  // A leading number that is none of the keywords is the length.
  std::size_t start = value.find_first_not_of(" \t");
  std::string rest = start == std::string::npos ? std::string() : value.substr(start);
  // The word also ends at "=", so "LEN=2 R=0.1" yields LEN and goes whole to the template. "2
  // R=0.1" yields 2, which is taken as the length, and only the rest is scanned.
  const std::size_t wordEnd = rest.find_first_of(" \t=");
  const std::string first = Upper(rest.substr(0, wordEnd));
  double length = 0.0;
  bool leadingLength = false;
  if (!rest.empty() && !IsLossyKeyword(first)) {
    leadingLength = true;
    const std::string token = rest.substr(0, rest.find_first_of(" \t"));
    if (MessageId r = ScanValueTemplate(&part, "<[%g]>", token.c_str(), &length)) return ReportPartMessage(false, &part, r);
    SetModelWorkingValue(model, kLineLen, length);
    rest = token.size() < rest.size() ? rest.substr(token.size()) : std::string();
  }
  GivenValue v[5];
  const MessageId scanned = ScanValueTemplate(&part, kLossyLineTemplate, rest.c_str(), &v[0], &v[1], &v[2], &v[3], &v[4]);
  for (int i = 0; i < 5; ++i) line->values[i] = {v[i].value, v[i].given};
  // A LEN keyword in the rest wins over the leading number.
  if (leadingLength && !v[0].given) line->values[0] = {length, 1};
  SetLosslessFlag(model, 0.0);
  if (scanned != kMsgOk) return ReportPartMessage(false, &part, scanned);
  CopyLossyLineValues(*line);
  line->sequence = DeviceCount(DeviceKind::LossyLine);
  const int* pins = Compile().g_pinNodes;
  line->plus1 = pins[0];
  line->minus1 = pins[1];
  line->plus2 = pins[2];
  line->minus2 = pins[3];
  return LinkDeviceToPart(&line->header, kTlineType, &model, line, part);
}

}  // namespace

// Merges the instance's given values into the model, then works from the merged set, so a value
// may come from either place. Without a model it does nothing and returns success.
MessageId CopyLosslessLineValues(TransmissionLine& line) {
  auto* model = const_cast<ModelInstance*>(line.header.model);
  if (!model) return kMsgOk;
  // While the line is being built it may not be linked yet, so messages fall back on the part now
  // being compiled.
  const CircuitElement* part = line.header.part ? line.header.part
                                                : static_cast<const CircuitElement*>(Compile().g_currentCompilePart);
  for (int i = 0; i < 4; ++i)
    if (line.values[i].given) SetModelWorkingValue(*model, i, line.values[i].value);
  const bool nlGiven = line.values[kLineNl].given || ModelGives(*model, kLineNl);
  const double zo = Working(*model, kLineZo), f = Working(*model, kLineF), nl = Working(*model, kLineNl);
  double td = Working(*model, kLineTd);
  // An impedance is required, together with either a delay or a frequency.
  if (IsNotGiven(zo) || (IsNotGiven(td) && IsNotGiven(f)))
    return ReportPartMessage(true, part, kMsgIllegalLineParameters);
  // A given TD takes precedence over F and NL. Otherwise the delay is NL / F: F=1G with NL=0.25
  // gives 0.25 ns. F is tested for 0 first because it is the divisor.
  if (IsNotGiven(td)) {
    if (f == 0.0 || !nlGiven || nl == 0.0) return ReportPartMessage(true, part, kMsgLineLengthZero);
    td = nl / f;
    SetModelWorkingValue(*model, kLineTd, td);
  }
  line.td = line.delay = td;
  line.zo = zo;
  return kMsgOk;
}

void CopyLossyLineValues(LossyLine& line) {
  auto* model = const_cast<ModelInstance*>(line.header.model);
  if (!model) return;
  // The order must match the line's value array: length first, then R, L, G and C.
  constexpr int kSlots[5] = {kLineLen, kLineR, kLineL, kLineG, kLineC};
  for (int i = 0; i < 5; ++i)
    if (line.values[i].given) SetModelWorkingValue(*model, kSlots[i], line.values[i].value);
}

MessageId BuildTransmissionLine(CircuitElement& part) {
  MessageId error = kMsgOk;
  ModelInstance* model = LineModel(part, error);
  if (!model) return error != kMsgOk ? error : kMsgAlreadyReported;
  const std::string value = ExpandedAttributeText(part, kAttrValue, error);
  if (error != kMsgOk) return error;
  // A text that spells the impedance both ways is ambiguous: refused rather than taken
  // silently as a lossy line.
  const std::string upper = Upper(value);
  if (upper.find("ZO") != std::string::npos && upper.find("Z0") != std::string::npos)
    return ReportPartMessage(true, &part, kMsgLineImpedanceAmbiguous);
  // One lossless parameter in the model, or F, TD or NL assigned in VALUE, selects the lossless
  // form. An impedance in VALUE does not select it by itself. "Z0=50 TD=1n" is lossless through
  // TD; "LEN=2 R=0.1" is lossy if the model gives none of the four.
  const bool lossless = ModelGives(*model, kLineZo) || ModelGives(*model, kLineTd) || ModelGives(*model, kLineF) ||
                        ModelGives(*model, kLineNl) || HasKeywordAssignment(upper.c_str(), "F") ||
                        HasKeywordAssignment(upper.c_str(), "TD") || HasKeywordAssignment(upper.c_str(), "NL");
  if (lossless) return BuildLossless(part, *model, value);
  return BuildLossyLine(part, *model, value);
}

void InstallLineBuilder() {
  // The lambda only adapts the signature; the type and text arguments are ignored, since the
  // builder expands VALUE itself.
  SetComponentBuilder(kTlineType, [](CircuitElement& part, int, const std::string&) { return BuildTransmissionLine(part); },
                      false);
}

}  // namespace qv
