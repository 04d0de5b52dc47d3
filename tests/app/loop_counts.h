#pragma once
// The time loop's counts of a run made with QUASIVOLT_RUN_COUNTS (the line it writes to
// standard error): accepted and rejected points, load passes and the points that ended on
// a solve.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace qv::test {

struct LoopCounts {
  int accepted = 0, rejected = 0;
  long long passes = 0;
  long long endedOnSolve = 0;
  double PassesAPoint() const { return static_cast<double>(passes) / (accepted + rejected); }
};

inline LoopCounts ReadLoopCounts(const std::string& messages) {
  LoopCounts c;
  const std::size_t at = messages.find("accepted ");
  const std::size_t passesAt = messages.find("load passes ");
  const std::size_t endedAt = messages.find("ended on a solve ");
  EXPECT_NE(at, std::string::npos) << messages;
  EXPECT_NE(passesAt, std::string::npos) << messages;
  EXPECT_NE(endedAt, std::string::npos) << messages;
  if (at == std::string::npos || passesAt == std::string::npos || endedAt == std::string::npos) return c;
  EXPECT_EQ(std::sscanf(messages.c_str() + at, "accepted %d rejected %d", &c.accepted, &c.rejected), 2);
  EXPECT_EQ(std::sscanf(messages.c_str() + passesAt, "load passes %lld", &c.passes), 1);
  EXPECT_EQ(std::sscanf(messages.c_str() + endedAt, "ended on a solve %lld", &c.endedOnSolve), 1);
  return c;
}

}  // namespace qv::test
