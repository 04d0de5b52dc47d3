#pragma once
// Small time services: a seconds clock for elapsed times, the locale's short date and
// time texts, a date-and-time stamp that honours the show-date and show-time
// preferences, and a duration text in minutes and seconds for the batch report.
#include <cstddef>
#include <string>

namespace qv {

// Seconds from a fixed point (monotonic); differences are elapsed times.
double SecondsClock();

// The current date (time) in the locale's short date (time) format; the buffer is
// cleared first.
char* GetShortDateText(char* buffer, std::size_t size);
char* GetTimeText(char* buffer, std::size_t size);

// The main window's show-date and show-time preferences (off while not installed).
struct ClockTextHooks {
  bool (*showDate)() = nullptr;
  bool (*showTime)() = nullptr;
};
ClockTextHooks& ClockTextHookTable();

// "Date <date> Time <time>" (labels optional), each part only when its preference is on.
// Returns the length the time formatting reported, 0 when no time was written.
int FormatDateTimeStamp(char* buffer, bool withLabels, std::size_t size);

// "59 sec", "1 min", "2 min 5 sec" from the string table (15215 to 15217).
std::string FormatDuration(double seconds);

}  // namespace qv
