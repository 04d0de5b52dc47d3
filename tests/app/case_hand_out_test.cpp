// The hand-out of a run's cases to worker processes in small pieces: every case runs in
// exactly one worker and comes out in case order; a case that costs far more than the
// others does not hold back the cases after it (the other workers take them); a worker
// that dies or fails in the middle of its piece ends the run with the failure message,
// keeping the cases before it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "plot/case_workers.h"
#include "tests/app/case_worker_log.h"
#include "tests/app/parallel_cases_fixture.h"

namespace qv {
namespace {

class CaseHandOutTest : public ParallelCasesTest {
 protected:
  void SetUp() override {
    ParallelCasesTest::SetUp();
    ASSERT_TRUE(watched.ok());
    workerLog = &watched.log();
  }
  test::WatchedCaseWorkers watched;
  test::WorkerLog* workerLog = nullptr;
};

std::string WithCases(int cases) {
  std::string netlist = kParallelAmplifier;
  netlist.replace(netlist.find(".MC 37"), 6, ".MC " + std::to_string(cases));
  return netlist;
}

void ExpectNoWorkerLeft() {
  int status = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(CaseHandOutTest, EveryCaseRunsInOneWorkerOnceAndComesOutInOrder) {
  const int cases = 120;
  const ParallelCasesOutcome serial = Run(WithCases(cases), 1, 1);
  const ParallelCasesOutcome parallel = Run(WithCases(cases), 1, 4);
  ASSERT_EQ(parallel.result, kMsgOk) << Messages();
  // The first case is the run's own process's; every other ran once, in a worker.
  EXPECT_EQ(workerLog->runs[0].load(), 0);
  std::set<int> workers;
  for (int i = 1; i < cases; ++i) {
    EXPECT_EQ(workerLog->runs[i].load(), 1) << "case " << i;
    EXPECT_NE(workerLog->ranBy[i].load(), ::getpid()) << "case " << i;
    workers.insert(workerLog->ranBy[i].load());
  }
  EXPECT_LE(workers.size(), 4u);
  EXPECT_EQ(workerLog->ended.load(), cases - 1);
  // In case order: the branches are the serial run's, one a case.
  ASSERT_EQ(parallel.branches.size(), static_cast<std::size_t>(cases));
  ExpectSameBranches(serial.branches, parallel.branches, serial.branches.size());
  for (int b = 0; b < cases; ++b) EXPECT_EQ(parallel.branches[static_cast<std::size_t>(b)].monteCarloCase, b + 1);
  EXPECT_EQ(serial.output, parallel.output);
  EXPECT_EQ(serial.curves, parallel.curves);
  ExpectNoWorkerLeft();
}

// Case 1 cannot end before every other case has ended: with the cases handed out one at a
// time as workers become free, the other workers take them all and the run completes (a
// worker holding a block of cases after the costly one would wait for ever).
TEST_F(CaseHandOutTest, ACaseCostingMoreThanAllTheOthersHoldsBackNoOtherPiece) {
  for (const int workers : {2, 4}) {
    SCOPED_TRACE(workers);
    const int cases = 61;
    workerLog->ended.store(0);
    ASSERT_EQ(CasePieceSize(cases - 1, workers), 1);
    workerLog->holdCase.store(1);
    workerLog->waitFor.store(cases - 2);
    const ParallelCasesOutcome serial = Run(WithCases(cases), 1, 1);
    const ParallelCasesOutcome parallel = Run(WithCases(cases), 1, workers);
    EXPECT_FALSE(workerLog->waitedTooLong.load());
    ASSERT_EQ(parallel.result, kMsgOk) << Messages();
    EXPECT_EQ(workerLog->ended.load(), cases - 1);
    EXPECT_EQ(serial.output, parallel.output);
    EXPECT_EQ(serial.messages, parallel.messages);
    EXPECT_EQ(serial.curves, parallel.curves);
    ExpectNoWorkerLeft();
  }
}

TEST_F(CaseHandOutTest, AWorkerThatDiesOrFailsMidPieceEndsTheRunWithTheFailureMessage) {
  struct FailureCase {
    const char* name;
    int how;
    int workers;
  };
  // Two workers: pieces of two cases, so case 100 is the second of its piece.
  const int cases = 301, failAt = 100;
  ASSERT_EQ(CasePieceSize(cases - 1, 2), 2);
  const std::vector<FailureCase> failures = {
      {"killed", 1, 2}, {"failure status", 2, 2}, {"killed, four workers", 1, 4}};
  const ParallelCasesOutcome full = Run(WithCases(cases), 1, 1);
  ASSERT_EQ(full.result, kMsgOk);
  for (const FailureCase& f : failures) {
    SCOPED_TRACE(f.name);
    workerLog->failAt.store(failAt);
    workerLog->failHow.store(f.how);
    const ParallelCasesOutcome failed = Run(WithCases(cases), 1, f.workers);
    workerLog->failAt.store(0);
    EXPECT_NE(failed.result, kMsgOk);
    const std::string message =
        "A worker process running the analysis cases ended unexpectedly; the run ends after 100 cases.";
    EXPECT_NE(std::find(failed.messages.begin(), failed.messages.end(), message), failed.messages.end())
        << Messages();
    // The cases before the failed one are kept, as the full run has them.
    ASSERT_EQ(failed.branches.size(), static_cast<std::size_t>(failAt));
    ExpectSameBranches(full.branches, failed.branches, failed.branches.size());
    for (std::size_t p = 0; p < full.curves.size(); ++p)
      for (std::size_t b = 0; b < failed.branches.size(); ++b) EXPECT_EQ(failed.curves[p][b], full.curves[p][b]);
    ExpectNoWorkerLeft();
  }
}

}  // namespace
}  // namespace qv
