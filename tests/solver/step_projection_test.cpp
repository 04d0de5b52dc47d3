// The run's pace against the time-step limit: a run asks before going on when, at the pace
// of its last window of accepted points, it would need more than the limit in all.
#include <gtest/gtest.h>

#include "solver/transient_run.h"

namespace qv {
namespace {

TEST(StepProjection, ARunAsksWhenItsPaceNeedsMoreThanTheLimit) {
  struct Case {
    const char* what;
    int accepted;
    double advanced, remaining;
    bool asks;
  };
  const Case cases[] = {
      // 100 000 points took 1 us of a 1 s run: 1e11 more at that pace.
      {"a collapsed step", kProgressWindow, 1e-6, 1.0, true},
      // 100 000 points took 10 ms of a 1 s run: about 10 million in all.
      {"just below the limit", kProgressWindow, 10.1e-3, 1.0 - 10.1e-3, false},
      {"just above the limit", kProgressWindow, 9.9e-3, 1.0 - 9.9e-3, true},
      {"a burst of small steps before the end", 2 * kProgressWindow, 1e-12, 0.0, false},
      {"no time gained in a window", kProgressWindow, 0.0, 1e-3, true},
      {"the limit itself reached", kStepQuestionLimit, 1.0, 1.0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StepsProjectedBeyondLimit(c.accepted, c.advanced, c.remaining), c.asks) << c.what;
}

}  // namespace
}  // namespace qv
