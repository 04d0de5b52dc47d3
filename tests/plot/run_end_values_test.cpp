// The schematic's value labels read the run's last point through EvaluateAtRunEnd, in the
// window thread after the run, where the toolkit may have left floating-point flags raised.
#include <gtest/gtest.h>

#include <cfenv>

#include "analysis/limits_fields.h"
#include "core/state_registry.h"
#include "expr/run_data.h"
#include "plot/run_end_values.h"

namespace qv {
namespace {

TEST(RunEndValues, FlagsRaisedBeforeAreNotTheLabelsFaults) {
  ResetAllState();
  RunData().vars.time = 0.25;
  for (int flags : {0, FE_INVALID, FE_INVALID | FE_INEXACT, FE_DIVBYZERO | FE_OVERFLOW}) {
    SCOPED_TRACE(flags);
    std::feclearexcept(FE_ALL_EXCEPT);
    if (flags) std::feraiseexcept(flags);
    double value = 0;
    ASSERT_TRUE(EvaluateAtRunEnd("4*T+SQRT(9)", kLimitsTransient, value));
    EXPECT_DOUBLE_EQ(value, 4.0);
    // Handed back to the caller as they were.
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), flags & ~FE_INEXACT);
  }
  std::feclearexcept(FE_ALL_EXCEPT);
  ResetAllState();
}

}  // namespace
}  // namespace qv
