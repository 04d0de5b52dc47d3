#pragma once
// Helpers shared by the analysis statement handlers (not for other modules): the shared
// statement token list, where the statements write, and their report form.
#include "core/message_id.h"
#include "core/report_message.h"

namespace qv {

struct AnalysisLimitsData;

namespace analysis_statement {

// Token i of the statement token list ("" past the end), the token count, and a test.
const char* Tok(int i);
int TokCount();
bool TokIs(int i, const char* text);

// The limits the statements may change: null without a target or while the circuit is
// regenerated for a stepped run.
AnalysisLimitsData* SettingsToChange();

// g_analysisKind: -1 none, 0 transient, 1 AC, 2 DC, 3 distortion.
int CurrentKind();

// Reports id with the statement in a "Text:" row and a1, a2 as the message's "%s"
// arguments. Returns 15055.
MessageId ReportWithStatement(const char* statement, MessageId id, const char* a1 = "",
                              const char* a2 = "");

}  // namespace analysis_statement
}  // namespace qv
