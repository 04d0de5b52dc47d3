// Sample tables of PWL and NOISE sources and their triggered look-up.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "models/device_release.h"
#include "core/number_text.h"
#include "core/report_message.h"
#include "core/state_registry.h"
#include "expr/compiled_expression.h"
#include "models/independent_sources.h"
#include "solver/solver_state.h"

namespace qv {

namespace {

constexpr MessageId kMsgTimeOrder = 10631;
constexpr MessageId kMsgManySamples = 13554;
constexpr int kAnswerYes = 6;
constexpr int kQuestionCount = 1000000;
// No sample table grows beyond this (1.6 GB of times and values): a longer one is out of
// memory.
constexpr int kMaxSamples = 100000000;
constexpr int kPreviewSampleLimit = 2001;
constexpr int kPreviewForeverLimit = 3;

SourceRunState g_sourceRunState;
void ResetSourceRunState() { g_sourceRunState = SourceRunState{}; }
const bool g_registered = RegisterStateReset(ResetSourceRunState);

bool TransientAnalysis() { return Solver().g_solveKind == 0; }

// The many-samples question, asked once per run (with the warning preference) when a
// sampled source needs more than a million samples; each sample is a breakpoint, so a
// time step. Going on is the user's choice; No, the safe answer, is the default.
MessageId ConfirmSampleCount(double count) {
  if (count <= kQuestionCount || !g_sourceRunState.g_pwlWarningPreference || g_sourceRunState.g_pwlQuestionAsked)
    return 0;
  g_sourceRunState.g_pwlQuestionAsked = true;
  return ReportMessage("ES", kMsgManySamples, kStyleYesNoDefaultNo) == kAnswerYes ? 0 : kMsgAlreadyReported;
}

// One REPEAT level of the expansion.
struct RepeatLevel {
  int tokenIndex;
  int remaining;  // -1 FOREVER
  double base;
  bool jumped;           // the level has jumped back at least once
  double lastJumpTime;   // unscaled time at that jump (finds loops that do not advance)
};

// Expands the PWL tokens; with times/values null it only counts. Returns the sample count
// in *count, or an error.
MessageId ExpandPwl(SpiceSource* s, bool preview, double* times, double* values, int* count) {
  const double stop = Solver().g_stopTime;
  std::vector<RepeatLevel> levels;
  double base = 0.0, last = 0.0;
  int n = 0, foreverJumps = 0;
  for (int i = 0; i < s->tokenCount; ++i) {
    const PwlToken& token = s->tokens[i];
    if (token.kind == kPwlPoint) {
      last = base + token.timeOffset;
      if (times) {
        double value = token.value;
        if (token.valueExpression.tokenCount > 0)
          if (MessageId e = EvaluateDeviceExpression(token.valueExpression, &value)) return e;
        times[n] = last * s->timeScale;
        values[n] = value * s->valueScale;
      }
      ++n;
      if (n == kQuestionCount + 1 && !times && !preview)
        if (MessageId e = ConfirmSampleCount(n)) return e;
      if (n >= kMaxSamples) return kMsgOutOfMemory;
      if (!preview && last * s->timeScale > stop) break;
      if (!TransientAnalysis()) break;
      if (preview && n >= kPreviewSampleLimit) break;
    } else if (token.kind == kPwlRepeat) {
      levels.push_back({i, token.count, 0.0, false, 0.0});
    } else if (token.kind == kPwlEndRepeat && !levels.empty()) {
      RepeatLevel& level = levels.back();
      if (level.remaining > 0) --level.remaining;
      // A pass that did not move the time would repeat for ever at one instant: the
      // loop ends there instead (the run's end time could never be reached).
      bool advanced = !level.jumped || level.lastJumpTime != last;
      if ((level.remaining >= 1 || level.remaining == -1) && advanced) {
        base = level.base = last;
        level.jumped = true;
        level.lastJumpTime = last;
        if (level.remaining == -1 && preview && ++foreverJumps >= kPreviewForeverLimit) break;
        i = level.tokenIndex;
      } else {
        levels.pop_back();
        base = levels.empty() ? 0.0 : levels.back().base;
      }
    }
  }
  *count = n;
  return 0;
}

MessageId BuildNoiseSamples(SpiceSource* s, int* count, double** times, double** values) {
  const double* p = s->parameters;
  const double runStart = g_sourceRunState.g_startTime;
  const double interval = p[0];
  const double amplitude = s->lastParameter >= 1 ? p[1] : 1.0;
  const double start = s->lastParameter >= 2 ? p[2] : runStart;
  const double end = s->lastParameter >= 3 ? p[3] : Solver().g_stopTime;
  const double dc = p[kParamDc];
  // Counted in doubles first: a tiny interval gives more samples than an int holds.
  const double wanted = interval != 0.0 && end > start ? std::ceil((end - start) / interval) + 1.0 : 0.0;
  if (wanted > kMaxSamples) return kMsgOutOfMemory;
  if (MessageId e = ConfirmSampleCount(wanted)) return e;
  const int n = std::max(static_cast<int>(wanted), 0);  // a negative interval gives no random samples
  const int total = n + 3;
  *times = static_cast<double*>(std::malloc(sizeof(double) * total));
  *values = static_cast<double*>(std::malloc(sizeof(double) * total));
  if (!*times || !*values) return kMsgOutOfMemory;
  double* t = *times;
  double* v = *values;
  t[0] = runStart;
  v[0] = dc;
  t[1] = runStart + start;
  v[1] = dc;
  std::uint32_t saved = SetRandomSeed(static_cast<std::uint32_t>(static_cast<std::int64_t>(p[4])));
  for (int k = 2; k <= n + 1; ++k) {
    t[k] = std::min(runStart + start + k * interval, runStart + end);
    v[k] = (NextRandom() - 0.5) * amplitude + dc;
  }
  SetRandomSeed(saved);
  t[n + 2] = runStart + end;
  v[n + 2] = dc;
  *count = total;
  return 0;
}

void FreeSamples(SpiceSource* s) { ReleaseSourceSamples(s); }

}  // namespace

SourceRunState& SourceGlobals() {
  (void)g_registered;
  return g_sourceRunState;
}

MessageId BuildSourceSamples(SpiceSource* s, bool preview) {
  FreeSamples(s);
  if (s->form == kFormNoise) {
    int count = 0;
    double *times = nullptr, *values = nullptr;
    MessageId r = BuildNoiseSamples(s, &count, &times, &values);
    s->sampleTimes = times;
    s->sampleValues = values;
    s->sampleCount = r ? 0 : count;
    if (r) FreeSamples(s);
    return r;
  }
  if (s->form != kFormPwl) return 0;
  int count = 0;
  if (MessageId r = ExpandPwl(s, preview, nullptr, nullptr, &count)) return r;
  if (count == 0) return 0;
  s->sampleTimes = static_cast<double*>(std::malloc(sizeof(double) * count));
  s->sampleValues = static_cast<double*>(std::malloc(sizeof(double) * count));
  if (!s->sampleTimes || !s->sampleValues) {
    FreeSamples(s);
    return kMsgOutOfMemory;
  }
  int filled = 0;
  if (MessageId r = ExpandPwl(s, preview, s->sampleTimes, s->sampleValues, &filled)) {
    FreeSamples(s);
    return r;
  }
  s->sampleCount = std::min(filled, count);
  return 0;
}

MessageId SampledSourceValue(SpiceSource* s, double t, double* value) {
  int state = 3;
  if (s->trigger.tokenCount > 0 && s->trigger.expression) {
    double trigger = 0.0;
    if (EvaluateDeviceExpression(s->trigger, &trigger) == 0) state = trigger != 0.0 ? 1 : 0;
  }
  const double runStart = g_sourceRunState.g_startTime;
  double lookup;
  if (s->triggerTime == runStart && state == 1) {
    *value = s->sampleCount > 0 ? s->sampleValues[s->sampleCount - 1] : 0.0;
    return 0;
  }
  lookup = state == 0 ? runStart : runStart + t - s->triggerTime;
  const int n = s->sampleCount;
  if (n <= 0) {
    *value = 0.0;
    return 0;
  }
  const double* times = s->sampleTimes;
  int i = std::clamp(s->searchIndex - 1, 0, n - 1);
  while (i > 0 && times[i] > lookup) i = std::max(i - 10, 0);
  const int first = i;
  for (; i < n; ++i) {
    if (i > first && times[i] < times[i - 1]) {
      ReportMessage("NE", s->header.part, kMsgTimeOrder);
      return kMsgAlreadyReported;
    }
    if (times[i] < lookup) continue;
    if (i == first) *value = s->sampleValues[i];
    else if (times[i] == times[i - 1]) *value = 0.5 * (s->sampleValues[i] + s->sampleValues[i - 1]);
    else
      *value = s->sampleValues[i - 1] + (s->sampleValues[i] - s->sampleValues[i - 1]) * (lookup - times[i - 1]) /
                                            (times[i] - times[i - 1]);
    s->searchIndex = i;
    return 0;
  }
  *value = s->sampleValues[n - 1];
  s->searchIndex = n - 1;
  return 0;
}

}  // namespace qv
