// The run's expression list: every panel and circuit expression, and apart from them the
// few that hold random values, which the refresh at every point walks.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/analysis_kind.h"
#include "core/number_text.h"
#include "expr/run_expression_list.h"
#include "expr_test_support.h"

namespace qv {
namespace {

class RunExpressionListTest : public test::ExprTest {
 protected:
  void SetUp() override {
    test::ExprTest::SetUp();
    CurrentAnalysis().g_analysisKind = 0;
  }
  CompiledExpression* Make(const std::string& text) {
    owned_.push_back(std::make_unique<CompiledExpression>());
    EXPECT_EQ(test::CompileText(*owned_.back(), text, 0x01), 0) << text;
    return owned_.back().get();
  }
  std::vector<std::unique_ptr<CompiledExpression>> owned_;
};

// The value a random token of the opcode holds.
double RandomValue(const CompiledExpression& e, int opcode) {
  for (const ExpressionToken& t : e.tokens)
    if (t.opcode == opcode) return t.cell[0];
  ADD_FAILURE() << "no token " << opcode;
  return -1;
}

TEST_F(RunExpressionListTest, RandomValuesOfPanelsAndCircuitAreGathered) {
  CompiledExpression* time = Make("T");
  CompiledExpression* rnd = Make("1+RND");
  CompiledExpression* rndi = Make("RNDI(1M)");
  CompiledExpression* rndr = Make("2*RNDR");
  CompiledExpression* plain = Make("T*3");
  RunningExpressionSet set;
  set.panels.push_back({{time}, {rnd}});
  set.panels.push_back({{nullptr}, {rndi}});
  set.circuitExpressions = {rndr, nullptr, plain};
  RunExpressionList list;
  list.intervals.push_back({});  // a previous run's RNDI list
  GatherRunExpressions(set, list);
  EXPECT_EQ(list.all, (std::vector<CompiledExpression*>{time, rnd, rndi, rndr, plain}));
  EXPECT_EQ(list.random, (std::vector<CompiledExpression*>{rnd, rndi, rndr}));
  EXPECT_TRUE(list.intervals.empty());

  // A refresh over the gathered list reaches a circuit expression as well as a panel's.
  SetRandomSeed(3);
  const double rndBefore = RandomValue(*rnd, 89), rndrBefore = RandomValue(*rndr, 169);
  RefreshRandomValues(list.random, 169);
  EXPECT_EQ(RandomValue(*rnd, 89), rndBefore);
  EXPECT_NE(RandomValue(*rndr, 169), rndrBefore);
  RefreshRandomValues(list.random, 89);
  EXPECT_NE(RandomValue(*rnd, 89), rndBefore);

  // The next run gathers afresh instead of adding to the list.
  set.circuitExpressions.clear();
  GatherRunExpressions(set, list);
  EXPECT_EQ(list.random, (std::vector<CompiledExpression*>{rnd, rndi}));
  ClearRunExpressions(list);
  EXPECT_TRUE(list.all.empty() && list.random.empty());
}

}  // namespace
}  // namespace qv
