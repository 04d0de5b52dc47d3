// BSIM4 device evaluation allocates nothing per time point: every heap request of this
// test program is counted, and a sink notes the count at each accepted point while a
// BSIM4 inverter (CAPMOD 2 charges, several Newton iterations a point) switches; the count
// must not change from the second point to the end of the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "devices/bsim4_records.h"
#include "devices/model_records.h"
#include "devices/model_type_lists.h"
#include "devices/model_type_table.h"
#include "models/mosfet/bsim4.h"
#include "models/mosfet/mosfet_install.h"
#include "solver/solver_options.h"
#include "solver/transient_run.h"
#include "tests/models/mosfet/bsim4_circuit_fixture.h"
#include "tests/support/heap_request_counter.h"


namespace qv {
namespace {

class CountingSink : public RunSink {
 public:
  CountingSink() { counts.reserve(kRoom); }
  MessageId BeginRun(RunKind) override { return 0; }
  MessageId AcceptPoint(const RunPoint& point) override {
    if (counts.size() < kRoom) counts.push_back(test::g_heapRequests.load());
    if (point.solution && point.unknowns > 3) {
      lowest = std::min(lowest, point.solution[3]);
      highest = std::max(highest, point.solution[3]);
    }
    return 0;
  }
  void EndRun(MessageId) override {}
  static constexpr std::size_t kRoom = 100000;
  std::vector<long> counts;
  double lowest = 1e9, highest = -1e9;  // the output node's range
};

using Bsim4Allocation = test::Bsim4CircuitFixture;

TEST_F(Bsim4Allocation, SwitchingInverterAllocatesNothingPerPoint) {
  Solver().g_nodeCount = 3;  // 1 supply, 2 input, 3 output
  AddVoltage(1, 0, kFormDc, {}, 1.2);
  AddVoltage(2, 0, kFormPulse, {0.0, 1.2, 0.2e-9, 0.1e-9, 0.1e-9, 1e-9, 2.5e-9});
  const auto n = Model(kModelBsim4N), p = Model(kModelBsim4P);
  AddTransistor(n.get(), 3, 2, 0, 1e-6);
  AddTransistor(p.get(), 3, 2, 1, 2e-6);
  AddCapacitor(3, 0, 5e-15);
  CountingSink sink;
  ASSERT_EQ(TemperedTransient(5e-9, 0.02e-9, sink), 0);
  ASSERT_GT(sink.counts.size(), 100u);
  EXPECT_GT(Solver().g_runIterations, static_cast<long long>(sink.counts.size()));
  EXPECT_EQ(sink.counts.back() - sink.counts[2], 0);
  // The inverter switched: its output went from the supply to ground.
  EXPECT_GT(sink.highest, 1.1);
  EXPECT_LT(sink.lowest, 0.1);
}

}  // namespace
}  // namespace qv
