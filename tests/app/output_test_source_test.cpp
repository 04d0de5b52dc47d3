// The transfer function's output test source: a compile made on its request builds a
// voltage source BATBAT between the output's nodes at the requested level, found by name
// like a part of the circuit; without a request nothing is added.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/analysis_run_context.h"
#include "core/document_types.h"
#include "app/open_document.h"
#include "app/output_test_source.h"
#include "circuit/cct_doc.h"
#include "circuit/node_names.h"
#include "core/document_list.h"
#include "netlist/source_lookup.h"
#include "solver/solver_state.h"
#include "tests/app/engine_fixture.h"

namespace qv {
namespace {

class OutputTestSourceTest : public test::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    const std::filesystem::path path = home.path() / "divider.cir";
    // V(OUT) = 1 * 1k / 4k = 0.25; the output sees 3k || 1k = 750.
    std::ofstream(path, std::ios::binary) << "divider\nV1 IN 0 DC 1\nR1 IN OUT 3K\nR2 OUT 0 1K\n.END\n";
    document = OpenDocumentByType(path.string(), kDocumentSpiceText);
    ASSERT_NE(document, nullptr) << Messages();
    AnalysisRunContext context;
    ASSERT_EQ(context.Begin(*document, kAnalysisTransferFunction), kMsgOk) << Messages();
    out = GetNodeNumber("OUT", 1, -1);
    context.End();
    ASSERT_GT(out, 0);
  }
  void TearDown() override {
    while (g_documentList.head) delete g_documentList.head;
    EngineFixture::TearDown();
  }
  CCTDoc* document = nullptr;
  int out = 0;
};

TEST_F(OutputTestSourceTest, ARequestedCompileHoldsTheOutputAtTheLevel) {
  struct Case {
    double level;
    double current;  // |I| through the test source: (level - 0.25) / 750
  };
  for (const Case c : {Case{0.25, 0.0}, Case{0.5, 0.25 / 750}, Case{-1.0, 1.25 / 750}}) {
    SCOPED_TRACE(c.level);
    OutputTestSourceRequest request(*document, out, 0, c.level);
    AnalysisRunContext context;
    ASSERT_EQ(context.Begin(*document, kAnalysisTransferFunction), kMsgOk) << Messages();
    const IndependentSource test = FindIndependentSource(kOutputTestPartName);
    ASSERT_TRUE(test.found);
    EXPECT_FALSE(test.current);
    EXPECT_EQ(test.plus, out);
    EXPECT_EQ(test.minus, 0);
    EXPECT_EQ(test.level, c.level);
    ASSERT_NE(OutputTestPart(), nullptr);
    const std::vector<double>& x = Solver().g_solution;
    ASSERT_GT(x.size(), static_cast<std::size_t>(test.branch));
    EXPECT_NEAR(x[static_cast<std::size_t>(out)], c.level, 1e-9);
    EXPECT_NEAR(std::fabs(x[static_cast<std::size_t>(test.branch)]), c.current, 1e-9);
    context.End();
  }
  // Without a request the circuit is compiled as it is.
  EXPECT_EQ(OutputTestPart(), nullptr);
  AnalysisRunContext context;
  ASSERT_EQ(context.Begin(*document, kAnalysisTransferFunction), kMsgOk) << Messages();
  EXPECT_FALSE(FindIndependentSource(kOutputTestPartName).found);
  EXPECT_NEAR(Solver().g_solution[static_cast<std::size_t>(out)], 0.25, 1e-9);
  context.End();
}

}  // namespace
}  // namespace qv
