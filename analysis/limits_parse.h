#pragma once
// Reading the limits fields for a run: the current kind's template, a field expanded by
// the circuit's definitions, and the field parsed into up to three numbers. A field that
// does not parse is reported once per run; later parses of the same run give zeros
// silently until the next run clears the set-up error flag (AnalysisErrors()).
#include <string>

#include "analysis/limits_data.h"
#include "core/message_id.h"

namespace qv {

// The dynamic mode of the main frame (g_dynamicMode).
inline constexpr int kDynamicNone = 0;
inline constexpr int kDynamicDc = 1;
inline constexpr int kDynamicAc = 2;

struct LimitsState {
  int g_limitsTemplateId = 0;
  int g_limitsFieldCount = 0;
  std::string* g_limitsFieldTexts = nullptr;   // the current kind's fields
  AnalysisLimitsData* g_currentLimits = nullptr;  // the document ChooseLimitsTemplate chose
  int g_currentKind = -1;
  int g_dynamicMode = kDynamicNone;
  bool g_helperDialogRunning = false;  // the transfer-function or sensitivity dialog runs
};
LimitsState& LimitsGlobals();

// Services of other subsystems. Unset: every node-name entry is an analog node.
struct LimitsHooks {
  // The node kind (0 analog, 1 digital) of an entry of the compiler's node-name table.
  int (*nodeKind)(int entry) = nullptr;
};
LimitsHooks& LimitsHookTable();

// Chooses the template of the kind (probe mode: the probe variants of the first three),
// sets the field count and field array of the kind as the current ones, writes the count
// to outCount when given and returns the fields (null for another kind, count 0).
std::string* ChooseLimitsTemplate(AnalysisLimitsData& data, int kind, bool probeMode,
                                  int* outCount);

// The current kind's field n expanded (while a dynamic mode runs without the helper
// dialogs, the temperatures and the AC frequency read the dynamic texts). error receives
// the expansion's failure (0 otherwise).
std::string GetLimitsFieldText(int n, MessageId* error);

// Parses a[,b[,c]]: with only first wanted the whole text is one number; otherwise the
// text is cut at commas outside parentheses. Empty parts give 0.0 and do not count; count
// is the number of non-empty parts that evaluated. The first error is returned.
MessageId ParseLimitsNumbers(const std::string& text, double* first, double* second,
                             double* third, int* count);

// Field n of the current kind parsed as above (ParseLimitsField) or as one value
// (ParseLimitsValue). A failure is reported once per run (the limits window opens at the
// field) and returned; after a reported failure the outputs are 0 and the result 0.
MessageId ParseLimitsField(int n, double* first, double* second, double* third, int* count);
MessageId ParseLimitsValue(int n, double* value);

// Field n as a point count: values below 6, and fields that do not parse, give 5.
int ParsePointCount(int n);

}  // namespace qv
