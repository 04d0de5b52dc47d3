// The transient time loop allocates nothing once it runs: every heap request of this test
// program is counted, and a sink notes the count at each accepted point. An RC ladder
// driven by a pulse (breakpoints, rejected steps, order changes) and a nonlinear capacitor
// (several Newton iterations a point) must leave the count unchanged from their second
// point to the end of the run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "models/temperature_update.h"
#include "solver/solver_options.h"
#include "solver/transient_run.h"
#include "tests/models/model_fixture.h"
#include "tests/support/heap_request_counter.h"


namespace qv {
namespace {

// Notes the heap request count at every accepted point, in room reserved beforehand.
class CountingSink : public RunSink {
 public:
  CountingSink() { counts.reserve(kRoom); }
  MessageId BeginRun(RunKind) override { return 0; }
  MessageId AcceptPoint(const RunPoint& point) override {
    if (counts.size() < kRoom) counts.push_back(test::g_heapRequests.load());
    lastTime = point.time;
    return 0;
  }
  void EndRun(MessageId r) override { result = r; }
  static constexpr std::size_t kRoom = 100000;
  std::vector<long> counts;
  double lastTime = 0.0;
  MessageId result = -1;
};

class TimeLoopAllocationTest : public test::ModelFixture {
 protected:
  void TearDown() override {
    FreeSecondaryMatrices();
    ModelFixture::TearDown();
  }
  MessageId Transient(double stop, double maxStep) { return TemperedTransient(stop, maxStep, sink); }
  // Heap requests made after the first solved time point (the operating point, the
  // time loop's start and its first point order and size what the run keeps).
  long RequestsInTheLoop() const {
    if (sink.counts.size() < 4) return -1;
    return sink.counts.back() - sink.counts[2];
  }
  CountingSink sink;
};

TEST_F(TimeLoopAllocationTest, LinearLadderAllocatesNothingPerPoint) {
  constexpr int kSections = 30;
  Solver().g_nodeCount = kSections + 1;
  AddVoltage(1, 0, kFormPulse, {0.0, 1.0, 1e-9, 1e-9, 1e-9, 20e-9, 50e-9});
  for (int i = 1; i <= kSections; ++i) {
    AddResistor(i, i + 1, 100.0);
    AddCapacitor(i + 1, 0, 1e-12);
  }
  ASSERT_EQ(Transient(200e-9, 0.5e-9), 0);
  ASSERT_GT(sink.counts.size(), 300u);
  EXPECT_DOUBLE_EQ(sink.lastTime, 200e-9);
  EXPECT_EQ(RequestsInTheLoop(), 0);
}

TEST_F(TimeLoopAllocationTest, NonlinearCapacitorAllocatesNothingPerIteration) {
  // A capacitor with a voltage coefficient takes several Newton iterations a point.
  Solver().g_nodeCount = 2;
  ModelInstance model;
  model.type = kModelCap;
  model.working.values = {1.0, 0.5, 0.1};
  AddVoltage(1, 0, kFormPulse, {0.0, 2.0, 1e-9, 5e-9, 5e-9, 20e-9, 50e-9});
  AddResistor(1, 2, 1000.0);
  Capacitor* c = AddCapacitor(2, 0, 1e-12);
  c->linear = 0;
  c->header.model = &model;
  ASSERT_EQ(Transient(100e-9, 1e-9), 0);
  ASSERT_GT(sink.counts.size(), 100u);
  EXPECT_GT(Solver().g_runIterations, 2 * static_cast<long long>(sink.counts.size()));
  EXPECT_EQ(RequestsInTheLoop(), 0);
}

}  // namespace
}  // namespace qv
