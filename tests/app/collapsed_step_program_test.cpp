// A transient whose step collapses after its operating point failed (a BSIM4 stage of
// garbled parameters, kept from the netlist fuzzer) crawls at steps of attoseconds that
// converge, far above the smallest step the loop allows: the pace check asks whether to go
// on at its first early look, 10,000 points in (it took 100,000 points, seconds of CPU
// and a fuzzer's timeout under the sanitizers, before). Without a user the answer is No.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "solver/transient_run.h"
#include "solver/transient_state.h"
#include "tests/app/program_run.h"
#include "tests/app/text_circuit_fixture.h"

namespace qv {
namespace {

class CollapsedStep : public test::TextCircuitFixture {};

TEST_F(CollapsedStep, TheRunAsksAtTheFirstEarlyLookAtItsPace) {
  // The fuzzer's input: its first byte chose the transient.
  const std::string input =
      test::ReadFileText(std::filesystem::path(QV_SOURCE_DIR) / "fuzz/regressions/netlist_fuzz/collapsed_step_transient");
  ASSERT_GT(input.size(), 1u);
  CG2DDoc& analysis = Open(input.substr(1), 0);
  EXPECT_NE(analysis.ExecuteRun(0), kMsgOk);
  EXPECT_TRUE(Reported(kMsgManyTimeSteps)) << Messages();
  EXPECT_EQ(Transient().g_acceptedPoints, kEarlyProgressWindow);
  EXPECT_LT(Transient().g_minTimeStep, 1e-25);  // the loop's smallest step was never reached
}

}  // namespace
}  // namespace qv
