/*
 * Asks for a Monte Carlo file, has WriteFailureCasesOf process it, reports a nonzero result and
 * returns the strings that call collected, or an empty list when no file was chosen.
 */
#include "core/report_message.h"
#include "perf/monte_carlo_failures.h"
#include "perf/ui/derived_window_commands.h"
#include "platform/file_filters.h"
#include "platform/file_prompts.h"

namespace qv {

std::vector<std::string> RunLoadMonteCarloFileCommand(QWidget* parent) {
  std::string chosen;
  PromptOpenFileName(parent, kPathKindData, chosen, kMonteCarloFilter, "Open MC");
  if (chosen.empty()) return {};
  std::vector<std::string> written;
  if (const int r = WriteFailureCasesOf(chosen, written)) {
    if (r == kMsgFailureCircuitNotFound) ReportMessage("E", r, chosen.c_str());
    else ReportMessage("E", r);
  }
  return written;
}

}  // namespace qv
