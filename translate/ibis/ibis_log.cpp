/*
 * Counts and writes the messages of the IBIS reader. The public reporting calls differ only in
 * kind, line number and repeat count, and all pass through Emit, which updates the shared state,
 * applies the message limit and chooses a one-line or two-line form. Counting goes on without a
 * stream or past the limit, so the verdict of the summary covers messages that were not written.
 * Resetting the counters before a file gives it the full limit again.
 */
#include "translate/ibis/ibis_log.h"

#include <cstdarg>
#include <cstring>

#include "core/state_registry.h"
#include "translate/ibis/ibis_parse.h"

namespace qv::ibis {
namespace {

IbisLogState g_log;

// The stream is forgotten here and not closed; closing it is left to the code that opened it.
void ResetLog() { g_log = IbisLogState{}; }
const bool g_registered = RegisterStateReset(&ResetLog);

enum class Kind { kBug, kError, kWarning };

// Texts whose length lies in [low, 75] are written on an indented second line; a negative
// low never splits.
struct Layout {
  const char* oneLine;
  const char* twoLines;
  int low;
};

void Emit(Kind kind, bool atLine, unsigned long count, const char* format, va_list args) {
  (void)g_registered;
  // Callers pass computed counts, which may be zero when a row has no partners.
  if (count == 0) return;
  // This comes before the counter, so suppressed warnings do not show up in the summary either.
  if (kind == Kind::kWarning && g_log.suppressWarnings) return;
  unsigned long& counter =
      kind == Kind::kBug ? g_log.bugs : kind == Kind::kError ? g_log.errors : g_log.warnings;
  counter += count;
  unsigned long toWrite = count;
  // Testing for a full log first keeps the unsigned subtraction from wrapping. With 99998 written
  // and a count of 5, 2 are written and 3 are added to notWritten.
  if (g_log.written >= kIbisLogMessageLimit) toWrite = 0;
  else if (toWrite > kIbisLogMessageLimit - g_log.written) toWrite = kIbisLogMessageLimit - g_log.written;
  g_log.notWritten += count - toWrite;
  // Advanced even when no stream is set, so IBIS_LogHasRoom gives the same answer with or without
  // a log.
  g_log.written += toWrite;
  if (!toWrite || !g_log.log) return;

  char text[kIbisMessageMax + 1];
  // Formatted once, because args cannot be read a second time; longer texts are cut at
  // kIbisMessageMax characters.
  std::vsnprintf(text, sizeof text, format, args);
  const int length = static_cast<int>(std::strlen(text));
  Layout layout{};
  switch (kind) {
    case Kind::kBug:
      layout = atLine ? Layout{"PROGRAM BUG (line %*lu) - %s\n", nullptr, -1} : Layout{"PROGRAM BUG - %s\n", nullptr, -1};
      break;
    case Kind::kError:
      // The low bounds mark where one line would reach 80 columns: the prefix with a four-digit
      // line number takes 20, and 20 + 60 is 80.
      layout = atLine ? Layout{"ERROR (line %*lu) - %s\n", "ERROR (line %*lu) -\n    %s\n", 60}
                      : Layout{"ERROR - %s\n", "ERROR -\n    %s\n", 72};
      break;
    case Kind::kWarning:
      layout = atLine ? Layout{"WARNING (line %*lu) - %s\n", "WARNING (line %*lu) -\n    %s\n", 58}
                      : Layout{"WARNING - %s\n", "WARNING -\n    %s\n", 70};
      break;
  }
  // Above 75 characters the four-space indent would push the second line to 80 columns as well, so
  // such texts stay on one line.
  const bool split = layout.twoLines && layout.low >= 0 && length >= layout.low && length <= 75;
  const char* form = split ? layout.twoLines : layout.oneLine;
  for (unsigned long i = 0; i < toWrite; ++i) {
    // The 4 is the minimum width that the star in the format takes; longer line numbers widen the
    // field.
    if (atLine) std::fprintf(g_log.log, form, 4, PARSE_GetLineNumber(), text);
    else std::fprintf(g_log.log, form, text);
  }
}

}  // namespace

IbisLogState& IbisLog() { return g_log; }

void IBIS_SetLogFile(std::FILE* log) { g_log.log = log; }
std::FILE* IBIS_GetLogFile() { return g_log.log; }
void IBIS_SuppressWarnings(int suppress) { g_log.suppressWarnings = suppress; }
void IBIS_SetShowWarnings(int show) { g_log.showWarnings = show; }
int IBIS_ShowWarnings() { return g_log.showWarnings; }

void IBIS_ResetCounters() {
  // The stream and both warning settings are kept.
  g_log.bugs = g_log.errors = g_log.warnings = 0;
  g_log.written = g_log.notWritten = 0;
}

// A macro, because va_start has to run in the variadic function itself. It needs a last named
// parameter called format and expands to several statements, so it must stand in a braced body.
#define QV_IBIS_REPORT(kind, atLine, count)   \
  va_list args;                               \
  va_start(args, format);                     \
  Emit(kind, atLine, count, format, args);    \
  va_end(args)

void IBIS_Bug(const char* format, ...) { QV_IBIS_REPORT(Kind::kBug, false, 1); }
void IBIS_BugAtLine(const char* format, ...) { QV_IBIS_REPORT(Kind::kBug, true, 1); }
void IBIS_Error(const char* format, ...) { QV_IBIS_REPORT(Kind::kError, false, 1); }
void IBIS_ErrorAtLine(const char* format, ...) { QV_IBIS_REPORT(Kind::kError, true, 1); }
void IBIS_Warning(const char* format, ...) { QV_IBIS_REPORT(Kind::kWarning, false, 1); }
void IBIS_WarningAtLine(const char* format, ...) { QV_IBIS_REPORT(Kind::kWarning, true, 1); }
void IBIS_ErrorRepeated(unsigned long count, const char* format, ...) {
  QV_IBIS_REPORT(Kind::kError, false, count);
}
void IBIS_ErrorAtLineRepeated(unsigned long count, const char* format, ...) {
  QV_IBIS_REPORT(Kind::kError, true, count);
}
void IBIS_WarningRepeated(unsigned long count, const char* format, ...) {
  QV_IBIS_REPORT(Kind::kWarning, false, count);
}
void IBIS_WarningAtLineRepeated(unsigned long count, const char* format, ...) {
  QV_IBIS_REPORT(Kind::kWarning, true, count);
}
#undef QV_IBIS_REPORT

bool IBIS_LogHasRoom() { return g_log.written < kIbisLogMessageLimit; }

void IBIS_Summary() {
  if (!g_log.log) return;
  if (g_log.bugs || g_log.errors || g_log.warnings) std::fputs("\n", g_log.log);
  if (g_log.notWritten)
    std::fprintf(g_log.log, "Not written: %lu messages beyond the first %lu\n", g_log.notWritten,
                 kIbisLogMessageLimit);
  if (g_log.bugs) std::fprintf(g_log.log, "Bugs    : %lu\n", g_log.bugs);
  // Printed even at zero, unlike the bug and warning lines.
  std::fprintf(g_log.log, "Errors  : %lu\n", g_log.errors);
  if (g_log.warnings) std::fprintf(g_log.log, "Warnings: %lu\n", g_log.warnings);
  // Warnings alone do not fail a file.
  std::fprintf(g_log.log, "\nFile %s\n", g_log.bugs || g_log.errors ? "Failed" : "Passed");
}

void IBIS_WriteRaw(const char* format, ...) {
  // Raw text is neither counted nor limited, so it still appears once the message limit is
  // reached.
  if (!g_log.log) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(g_log.log, format, args);
  va_end(args);
}

}  // namespace qv::ibis
