/*
 * Turns the limits texts of the chosen analysis kind into numbers for a run. ChooseLimitsTemplate
 * has to come first: it stores the document, kind, field array and count in one shared state,
 * which later calls read by field index. ParseLimitsField gets the expanded text from
 * GetLimitsFieldText, has ParseLimitsNumbers cut and evaluate it, and reports a failure;
 * ParseLimitsValue and ParsePointCount are narrower forms of it. The state holds plain pointers
 * into the document, so the document must outlive their use.
 */
#include "analysis/limits_parse.h"

#include <limits>

#include "core/analysis_errors.h"
#include "core/number_eval.h"
#include "core/state_registry.h"

namespace qv {
namespace {

LimitsState g_state;
LimitsHooks g_hooks;
void ResetLimitsState() { g_state = LimitsState{}; }
// Initialising this constant registers the reset. The reset covers g_state only; the hooks in
// g_hooks keep their settings.
const bool g_registered = RegisterStateReset(&ResetLimitsState);

constexpr int kTemplates[kLimitsKindCount] = {kTemplateTransient, kTemplateAc, kTemplateDc,
                                             kTemplateDistortion};
constexpr int kMinimumPointCount = 5;
constexpr double kSmallestCountedPoints = 6.0;

// The position of the first comma outside parentheses, or npos.
std::size_t TopLevelComma(const std::string& text, std::size_t from) {
  // A ')' lowers the depth only when a '(' is open, so a stray one cannot make it negative and
  // hide later commas. For "V(1,2),5" the result is 6, the comma after the closing parenthesis.
  int depth = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    else if (text[i] == ')' && depth > 0) --depth;
    else if (text[i] == ',' && depth == 0) return i;
  }
  return std::string::npos;
}

// Evaluates one part into out (0.0 when empty); counts it when it evaluated.
void EvaluatePart(const std::string& part, double* out, int* count, MessageId* firstError) {
  if (part.empty()) {
    if (out) *out = 0.0;
    return;
  }
  MessageId error = kMsgOk;
  const double value = EvaluateNumberText(part.c_str(), &error);
  if (out) *out = error ? 0.0 : value;
  if (error) {
    // Only the first failure is kept, but later parts are still evaluated, so count can include a
    // part that comes after a failed one.
    if (*firstError == kMsgOk) *firstError = error;
  } else if (count) {
    ++*count;
  }
}

// The text a dynamic mode reads in place of a field; null when the field is its own.
const std::string* DynamicFieldText(int n) {
  const LimitsState& s = g_state;
  if (!s.g_currentLimits || s.g_helperDialogRunning || s.g_dynamicMode == kDynamicNone)
    return nullptr;
  const AnalysisLimitsData& d = *s.g_currentLimits;
  // In a dynamic mode other than AC the temperature comes from the dynamic DC text, whereas the
  // frequency range is replaced in AC mode only.
  if (s.g_currentKind == kLimitsTransient && n == kTranTemperature)
    return s.g_dynamicMode == kDynamicAc ? &d.dynamicAcTemperature : &d.dynamicDcTemperature;
  if (s.g_currentKind == kLimitsAc && n == kAcTemperature)
    return s.g_dynamicMode == kDynamicAc ? &d.dynamicAcTemperature : &d.dynamicDcTemperature;
  if (s.g_currentKind == kLimitsAc && n == kAcFrequencyRange && s.g_dynamicMode == kDynamicAc)
    return &d.dynamicAcFrequencies;
  return nullptr;
}

}  // namespace

LimitsState& LimitsGlobals() {
  (void)g_registered;
  return g_state;
}

LimitsHooks& LimitsHookTable() { return g_hooks; }

std::string* ChooseLimitsTemplate(AnalysisLimitsData& data, int kind, bool probeMode,
                                  int* outCount) {
  LimitsState& s = LimitsGlobals();
  s.g_currentLimits = &data;
  s.g_currentKind = kind;
  if (kind < 0 || kind >= kLimitsKindCount) {
    s.g_limitsTemplateId = 0;
    s.g_limitsFieldCount = 0;
    s.g_limitsFieldTexts = nullptr;
  } else {
    s.g_limitsTemplateId = kTemplates[kind];
    // The probe variants lie 3 above the normal templates, so transient 16072 becomes 16075.
    // Distortion has no such variant and keeps 277.
    if (probeMode && kind != kLimitsDistortion) s.g_limitsTemplateId += kTemplateProbeOffset;
    s.g_limitsFieldCount = LimitsFieldCount(kind);
    s.g_limitsFieldTexts = data.kinds[kind].fields.data();
  }
  if (outCount) *outCount = s.g_limitsFieldCount;
  return s.g_limitsFieldTexts;
}

std::string GetLimitsFieldText(int n, MessageId* error) {
  if (error) *error = kMsgOk;
  const LimitsState& s = LimitsGlobals();
  if (!s.g_limitsFieldTexts || n < 0 || n >= s.g_limitsFieldCount) return std::string();
  const std::string* dynamic = DynamicFieldText(n);
  const std::string& text = dynamic ? *dynamic : s.g_limitsFieldTexts[n];
  std::string expanded;
  MessageId failure = kMsgOk;
  if (!ExpandCircuitText(text.c_str(), &expanded, &failure)) return text;
  if (error) *error = failure;
  // After a failed expansion the caller gets the unexpanded text, which ParseLimitsField then
  // passes on in its error report.
  return failure ? text : expanded;
}

MessageId ParseLimitsNumbers(const std::string& text, double* first, double* second,
                             double* third, int* count) {
  if (count) *count = 0;
  if (second) *second = 0.0;
  if (third) *third = 0.0;
  MessageId error = kMsgOk;
  // With one number wanted nothing is cut, so a text such as "1,2" reaches the evaluator whole.
  if (!second && !third) {
    const double value = EvaluateNumberText(text.c_str(), &error);
    if (first) *first = error ? 0.0 : value;
    if (!error && count) *count = 1;
    return error;
  }
  const std::size_t comma1 = TopLevelComma(text, 0);
  // When there is no comma, comma1 is npos and substr takes the whole text. This first part goes
  // to the evaluator even when empty; only the later parts have the shortcut to 0.0.
  const std::string part1 = text.substr(0, comma1);
  const double value = EvaluateNumberText(part1.c_str(), &error);
  if (first) *first = error ? 0.0 : value;
  if (error) return error;
  if (count) *count = 1;
  if (comma1 == std::string::npos) return kMsgOk;
  std::string rest = text.substr(comma1 + 1);
  std::string part2 = rest;
  std::string part3;
  // Without a third output the whole rest is the second number, further commas included. With one,
  // "10,0,.5" gives 10, 0 and 0.5 with a count of 3.
  if (third) {
    const std::size_t comma2 = TopLevelComma(rest, 0);
    part2 = rest.substr(0, comma2);
    if (comma2 != std::string::npos) {
      part3 = rest.substr(comma2 + 1);
      part3 = part3.substr(0, TopLevelComma(part3, 0));  // anything after a third comma
    }
  }
  EvaluatePart(part2, second, count, &error);
  if (third) EvaluatePart(part3, third, count, &error);
  return error;
}

MessageId ParseLimitsField(int n, double* first, double* second, double* third, int* count) {
  // The result is success although nothing was parsed, so a caller that must tell this from a real
  // zero can look at count, which is 0.
  if (AnalysisErrors().g_setupErrorShown) {
    if (first) *first = 0.0;
    if (second) *second = 0.0;
    if (third) *third = 0.0;
    if (count) *count = 0;
    return kMsgOk;
  }
  MessageId error = kMsgOk;
  const std::string text = GetLimitsFieldText(n, &error);
  if (!error) error = ParseLimitsNumbers(text, first, second, third, count);
  if (error) ReportSetupErrorText(kSetupFieldUpper, n, -1, text.c_str(), error, "", "");
  return error;
}

MessageId ParseLimitsValue(int n, double* value) {
  return ParseLimitsField(n, value, nullptr, nullptr, nullptr);
}

int ParsePointCount(int n) {
  // Preset because a failed expansion returns before anything is written to value.
  double value = 0.0;
  // The negated comparison also catches a NaN, which would pass a plain "value < 6" test.
  if (ParseLimitsValue(n, &value) != kMsgOk || !(value >= kSmallestCountedPoints))
    return kMinimumPointCount;
  // Converting a double beyond the int range is undefined, so large values are capped first.
  // Fractions are cut: 51.9 gives 51.
  if (value >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

}  // namespace qv
