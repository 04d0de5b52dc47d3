// The designer's responses are computed in the window thread, after the toolkit has drawn;
// floating-point flags its drawing left raised must not make a sound design's response fail.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "filter/filter_response.h"
#include "tests/filter/design_fixture.h"

namespace qv {
namespace {

using ResponseFlagsTest = test::DesignTest;

TEST_F(ResponseFlagsTest, FlagsRaisedBeforeTheResponseAreNotItsFaults) {
  ActiveFilterDesigner d;
  LowHighMode2(d, kFilterLowPass, kResponseButterworth, 4, 1000, 3.0103);
  ASSERT_EQ(DesignFilter(d, false), kMsgOk);
  for (int flags : {0, FE_INVALID, FE_INVALID | FE_INEXACT, FE_DIVBYZERO | FE_OVERFLOW}) {
    SCOPED_TRACE(flags);
    std::feclearexcept(FE_ALL_EXCEPT);
    if (flags) std::feraiseexcept(flags);
    FilterResponseColumns response;
    ASSERT_EQ(ComputeFilterResponse(d, 201, response), kMsgOk);
    // |H(f)|^2 = 1 / (1 + (f/fc)^8): the gain at each point against the closed form.
    for (std::size_t i = 0; i < response.frequency.size(); i += 20) {
      const double ratio = response.frequency[i] / 1000;
      EXPECT_NEAR(response.gainDb[i], -10 * std::log10(1 + std::pow(ratio, 8)), 1e-3) << response.frequency[i];
    }
    FilterTimeColumns step;
    EXPECT_EQ(ComputeFilterTimeResponse(d, 101, true, step), kMsgOk);
    // What was raised before is still raised afterwards: it is the caller's to judge.
    EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), flags & (FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW));
  }
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
}  // namespace qv
