/*
 * Checks duration texts, the seconds clock and the date and time stamp, whose two parts are
 * switched by hooks in a shared table. The fixture restores the default hooks after each test, and
 * the test with both parts off relies on those defaults. Stamps come from the real clock, so
 * labels, order and lengths are compared, not fixed times.
 */
#include "core/clock_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace qv {
namespace {

TEST(ClockText, Durations) {
  // Fractions are cut off, whole minutes drop the seconds, and there is no hour unit: 3600 gives
  // 60 min.
  const struct {
    double seconds;
    const char* text;
  } cases[] = {{0, "0 sec"}, {59, "59 sec"}, {59.9, "59 sec"}, {60, "1 min"},
               {125, "2 min 5 sec"}, {3600, "60 min"}, {-4, "0 sec"}};
  for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
}

TEST(ClockText, SecondsClockMovesForward) {
  const double a = SecondsClock();
  const double b = SecondsClock();
  EXPECT_GE(b, a);
}

class DateTimeStampTest : public ::testing::Test {
 protected:
  void TearDown() override { ClockTextHookTable() = ClockTextHooks{}; }
  static bool Yes() { return true; }
  static bool No() { return false; }
  char buffer[128];
};

TEST_F(DateTimeStampTest, BothOffGivesNothing) {
  std::strcpy(buffer, "old");
  EXPECT_EQ(FormatDateTimeStamp(buffer, true, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(DateTimeStampTest, TimeOnlyStartsWithItsLabel) {
  ClockTextHookTable() = {&No, &Yes};
  const int n = FormatDateTimeStamp(buffer, true, sizeof buffer);
  EXPECT_GT(n, 0);
  EXPECT_EQ(std::string(buffer).rfind("Time ", 0), 0u);
  // The returned length leaves out the five characters of the label.
  EXPECT_EQ(std::strlen(buffer), 5u + static_cast<std::size_t>(n));
}

TEST_F(DateTimeStampTest, DateAndTimeWithLabels) {
  ClockTextHookTable() = {&Yes, &Yes};
  FormatDateTimeStamp(buffer, true, sizeof buffer);
  char date[64], time[64];
  GetShortDateText(date, sizeof date);
  GetTimeText(time, sizeof time);
  const std::string stamp = buffer;
  const std::string head = std::string("Date ") + date + " Time ";
  // The comparison stops before the time, since the clock may tick between the two calls.
  EXPECT_EQ(stamp.rfind(head, 0), 0u) << stamp;
  EXPECT_GT(stamp.size(), head.size());  // the time follows
  EXPECT_GT(std::strlen(time), 0u);
  FormatDateTimeStamp(buffer, false, sizeof buffer);
  EXPECT_EQ(std::string(buffer).find("Date"), std::string::npos);
  char tiny[4];
  FormatDateTimeStamp(tiny, true, sizeof tiny);  // never past the buffer
  EXPECT_LT(std::strlen(tiny), sizeof tiny);
}

}  // namespace
}  // namespace qv
