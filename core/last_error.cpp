/*
 * Keeps one shared record of the last error's subject texts and message id, which the setters
 * overwrite and LastError exposes by reference. A reset function registered during static
 * initialization puts the record back to its defaults.
 */
#include "core/last_error.h"

#include <cstdarg>
#include <cstdio>

#include "core/report_message.h"
#include "core/state_registry.h"

namespace qv {
namespace {

LastErrorState g_lastError;

void ResetLastError() { g_lastError = LastErrorState{}; }
const bool g_registered = RegisterStateReset(&ResetLastError);

}  // namespace

LastErrorState& LastError() { return g_lastError; }

const std::string& SetLastErrorText(std::string_view text) {
  (void)g_registered;
  g_lastError.g_lastErrorText.assign(text);
  g_lastError.g_lastErrorId = 0;
  return g_lastError.g_lastErrorText;
}

void SetLastErrorText2(std::string_view text) { g_lastError.g_lastErrorText2.assign(text); }

void SetLastErrorMessage(MessageId id, ...) {
  char format[200];
  LoadStringText(format, id, sizeof format);
  // Formatting goes through a local buffer, so an argument may point into the old last-error text;
  // results beyond 1999 characters are cut.
  char buffer[2000];
  va_list args;
  va_start(args, id);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  g_lastError.g_lastErrorText = buffer;
  g_lastError.g_lastErrorId = id;
}

void ClearLastErrorTexts() {
  g_lastError.g_lastErrorText.clear();
  g_lastError.g_lastErrorText2.clear();
  g_lastError.g_lastErrorId = 0;
}

}  // namespace qv
