/*
 * Writes digital warnings into the run's numeric output and sums them up in one message
 * afterwards. The limit and the count come from the run state and are only read here, so whoever
 * writes a warning has to raise the count for DIGERRLIMIT to take hold.
 */
#include "digital/digital_warnings.h"

#include <cstdarg>
#include <cstdio>

#include "analysis/numeric_output.h"
#include "core/report_message.h"
#include "digital/digital_store.h"

namespace qv {

bool DigitalWarningsAllowed() {
  const DigitalRunState& run = DigitalRun();
  const DigitalOptions& o = run.options;
  return (o.DIGERRLIMIT == 0 || run.warningCount < o.DIGERRLIMIT) && o.NOOUTMSG == 0;
}

void WriteDigitalText(const std::string& text) { WriteRunLogToNumericOutput(text); }

std::string Formatted(const char* format, ...) {
  // Text beyond 511 characters is cut off.
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

std::string WarningTime(double seconds) { return Formatted("%g", seconds); }

void WriteWarningHeader(const std::string& firstLine, int primitive) {
  const DigitalStore& d = Digital();
  std::string name;
  // An index out of range leaves the name empty; 0 counts as out of range because primitives are
  // numbered from 1.
  if (primitive >= 1 && primitive < static_cast<int>(d.partNames.size())) name = d.partNames[primitive];
  WriteDigitalText("\nDigital Warning\n" + firstLine + Formatted("Device %s\n", name.c_str()));
}

void ReportDigitalWarningCount(bool suppressed) {
  const DigitalRunState& run = DigitalRun();
  if (suppressed || run.options.NOOUTMSG || run.warningCount == 0) return;
  ReportMessage("E", kMsgDigitalWarnings, run.warningCount, run.warningCount == 1 ? "" : "s");
}

}  // namespace qv
