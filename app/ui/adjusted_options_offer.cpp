#include "app/ui/adjusted_options_offer.h"

#include <cstdio>
#include <string>

#include "app/options_statement.h"
#include "app/ui/circuit_text_step.h"
#include "circuit/cct_doc.h"
#include "core/message_record.h"
#include "core/report_message.h"
#include "solver/transient_run.h"

namespace qv {
namespace {

constexpr MessageId kMsgKeepAdjustedOptions = 14907;
constexpr const char* kStepName = ".OPTIONS change";

std::string g_assignments;  // what the writer collects

void Collect(const char* name, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%s%s=%g", g_assignments.empty() ? "" : " ", name, value);
  g_assignments += text;
}

}  // namespace

void OfferAdjustedOptions(CCTDoc& circuit, int analysisKind) {
  // The transient driver (of transient and distortion runs) makes the changes and starts
  // each run without them.
  if (analysisKind != 0 && analysisKind != 3) return;
  g_assignments.clear();
  WriteAdjustedOptions(true, Collect);
  if (g_assignments.empty()) return;
  const std::string assignments = g_assignments;
  if (ReportMessage("ESA", kMsgKeepAdjustedOptions, kStyleYesNoDefaultNo, assignments.c_str()) != kButtonYes) return;
  ChangeCircuitTextAsOneStep(circuit, kStepName, [&] { AddOptionsStatement(circuit, assignments); });
}

}  // namespace qv
