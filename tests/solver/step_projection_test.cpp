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

// The early look: 10,000 points, asking only beyond a hundred times the limit.
TEST(StepProjection, TheEarlyLookAsksOnlyWhenThePaceIsFarBeyondTheLimit) {
  struct Case {
    const char* what;
    double advanced, remaining;
    bool asks;
  };
  const Case cases[] = {
      // The collapsed step of the fuzzer's BSIM4 stage: 1e-13 s in 10,000 points of 1 us.
      {"attosecond steps", 1e-13, 1e-6, true},
      // 10,000 points on 1e-5 of the rest: a billion more at that pace.
      {"just below a hundred times the limit", 1.01e-5, 1.0, false},
      {"just above a hundred times the limit", 0.99e-5, 1.0, true},
      // A burst that a full window would ask about (1e8 in all) is left to it.
      {"a burst of small steps", 1e-4, 1.0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StepsProjectedBeyondLimit(kEarlyProgressWindow, c.advanced, c.remaining, kEarlyProgressWindow,
                                        kEarlyProjectionFactor * kStepQuestionLimit),
              c.asks)
        << c.what;
}

}  // namespace
}  // namespace qv
