// Entries that step together (the simultaneous flag of the kind, which circuit files and
// the Stepping dialog set): one branch per case, all entries moving at once; entries of
// different counts are refused with the counts listed.
#include <gtest/gtest.h>

#include "solver/run_log.h"
#include "tests/app/text_document_fixture.h"

namespace qv {
namespace {

class SimultaneousSteppingTest : public test::TextDocumentTest {
 protected:
  MessageId Run(const std::string& steps) {
    doc->PageText(0)->SetText("divider\r\nV1 IN 0 DC 1\r\nR1 IN OUT 1K\r\nR2 OUT 0 1K\r\n.DC V1 1 2 1\r\n" + steps +
                              ".PRINT DC V(OUT)\r\n");
    Analysis().stepping.simultaneous[kLimitsDc] = 1;
    if (MessageId r = RunAnalysis(*doc, kLimitsDc, false)) return r;
    return Analysis().ExecuteRun(kLimitsDc);
  }
};

TEST_F(SimultaneousSteppingTest, EntriesMoveTogether) {
  ASSERT_EQ(Run(".STEP R1 LIST 1K 2K 3K\r\n.STEP R2 LIST 3K 2K 1K\r\n"), kMsgOk) << Messages();
  CG2DDoc& analysis = Analysis();
  ASSERT_EQ(analysis.BranchCount(), 3);
  const double expected[] = {0.75, 0.5, 0.25};  // R2 / (R1 + R2) at V1 = 1
  for (int b = 0; b < 3; ++b) EXPECT_NEAR(analysis.BranchPointValue(0, b, 1, 0), expected[b], 1e-9) << b;
  // The run log names every case before it runs, the highest entry first.
  const std::string& log = RunLogData().g_runLogText;
  std::size_t at = 0;
  for (const char* line : {"Stepping R2=3K R1=1K\n", "Stepping R2=2K R1=2K\n", "Stepping R2=1K R1=3K\n"}) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << log;
  }
}

TEST_F(SimultaneousSteppingTest, DifferentCountsAreRefused) {
  EXPECT_EQ(Run(".STEP R1 LIST 1K 2K 3K\r\n.STEP R2 LIST 3K 2K\r\n"), kMsgAlreadyReported);
  const std::string messages = Messages();
  EXPECT_NE(messages.find("When using simultaneous stepping all cases must have the same number of steps."),
            std::string::npos) << messages;
  EXPECT_NE(messages.find("R1 steps=3"), std::string::npos) << messages;
  EXPECT_NE(messages.find("R2 steps=2"), std::string::npos) << messages;
}

}  // namespace
}  // namespace qv
