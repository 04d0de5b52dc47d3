/*
 * Turns clock readings into text: the current date and time through strftime, and elapsed seconds
 * through string-table patterns. The stamp asks the installed preference hooks which parts to show
 * and appends each part at the end of the text so far. Elapsed times come from a separate steady
 * clock, which changes of the system time do not affect.
 */
#include "core/clock_text.h"

#include <chrono>
#include <cstring>
#include <ctime>

#include "core/string_table.h"
#include "core/text_utils.h"

namespace qv {
namespace {

ClockTextHooks g_hooks;

constexpr int kMsgDurationSeconds = 15215;         // "%1 sec"
constexpr int kMsgDurationMinutes = 15216;         // "%1 min"
constexpr int kMsgDurationMinutesSeconds = 15217;  // "%1 min %2 sec"

// Formats the current local time with a strftime format; returns the length written.
std::size_t FormatNow(char* buffer, std::size_t size, const char* format) {
  if (size == 0) return 0;
  buffer[0] = '\0';
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);  // one thread: the shared result is safe
  if (!local) return 0;
  // strftime returns 0 when the text does not fit and leaves the buffer contents undefined, so the
  // buffer is emptied again.
  const std::size_t n = std::strftime(buffer, size, format, local);
  if (n == 0) buffer[0] = '\0';
  return n;
}

// Replaces the placeholders %1 and %2 of a string-table text.
std::string FillPlaceholders(const char* text, long first, long second) {
  std::string out;
  for (const char* p = text ? text : ""; *p; ++p) {
    // One pass over the pattern, so inserted numbers are not scanned again. Any other percent sign
    // is copied as it stands, and a null pattern gives an empty text.
    if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
      out += std::to_string(p[1] == '1' ? first : second);
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

bool On(bool (*hook)()) { return hook && hook(); }

}  // namespace

double SecondsClock() {
  // Whole milliseconds are counted before scaling, so shorter differences are lost.
  const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<double>(ticks.count()) * 0.001;
}

char* GetShortDateText(char* buffer, std::size_t size) {
  FormatNow(buffer, size, "%x");
  return buffer;
}

char* GetTimeText(char* buffer, std::size_t size) {
  FormatNow(buffer, size, "%X");
  return buffer;
}

ClockTextHooks& ClockTextHookTable() { return g_hooks; }

int FormatDateTimeStamp(char* buffer, bool withLabels, std::size_t size) {
  if (size == 0) return 0;
  buffer[0] = '\0';
  const bool showDate = On(g_hooks.showDate);
  const bool showTime = On(g_hooks.showTime);
  auto append = [&](const char* text) {
    const std::size_t used = std::strlen(buffer);
    CopyTextN(buffer + used, text, size - used);
  };
  if (showDate) {
    if (withLabels) append("Date ");
    const std::size_t used = std::strlen(buffer);
    FormatNow(buffer + used, size - used, "%x");
    if (showTime) append(" ");
  }
  // Counts the characters of the time alone, without the labels or the date.
  int timeLength = 0;
  if (showTime) {
    if (withLabels) append("Time ");
    const std::size_t used = std::strlen(buffer);
    timeLength = static_cast<int>(FormatNow(buffer + used, size - used, "%X"));
  }
  return timeLength;
}

std::string FormatDuration(double seconds) {
  // Fractions are dropped and negative durations become 0: 59.9 gives 59 seconds, 125 gives 2
  // minutes 5 seconds, and 120 takes the minutes-only pattern. Hours are not split off, so 3600
  // gives 60 minutes.
  const long whole = seconds > 0 ? static_cast<long>(seconds) : 0;
  if (whole < 60) return FillPlaceholders(FindStringText(kMsgDurationSeconds), whole, 0);
  const long minutes = whole / 60, rest = whole % 60;
  if (rest == 0) return FillPlaceholders(FindStringText(kMsgDurationMinutes), minutes, 0);
  return FillPlaceholders(FindStringText(kMsgDurationMinutesSeconds), minutes, rest);
}

}  // namespace qv
