// A load pass that does not end each routine where its set-up did stops with 14194 naming
// the routine's devices, in the DC and the AC passes alike; a load that keeps the
// contract runs on.
#include <gtest/gtest.h>

#include <string>

#include "core/state_registry.h"
#include "solver/ac_stamping.h"
#include "solver/sparse_matrix.h"
#include "solver/stamp_contract.h"
#include "solver/stamping.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {

// Resistors and capacitors each make four elements in set-up; their loads stamp as many
// values as these counts say.
int g_resistorStamps = 4;
int g_capacitorStamps = 4;

MessageId SetUpFour(int a, int b) { return SetUpConductance(a, b); }
MessageId LoadCount(int count) {
  for (int i = 0; i < count; ++i) StampNext(1.0);
  return 0;
}
MessageId AcCount(int count, int a, int b) {
  if (Solver().g_acSetUpPass) return StampAcConductance(1.0, a, b);
  for (int i = 0; i < count; ++i) StampAcReal(1.0, a, b);
  return 0;
}

class StampContractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetAllState();
    g_resistorStamps = g_capacitorStamps = 4;
    RegisterSetUpRoutine(SetUpStep::Resistors, [] { return SetUpFour(1, 2); });
    RegisterSetUpRoutine(SetUpStep::Capacitors, [] { return SetUpFour(2, 3); });
    RegisterLoadRoutine(LoadStep::Resistors, [] { return LoadCount(g_resistorStamps); });
    RegisterLoadRoutine(LoadStep::Capacitors, [] { return LoadCount(g_capacitorStamps); });
    RegisterAcLoadRoutine(AcLoadStep::Resistors, [](int) { return AcCount(g_resistorStamps, 1, 2); });
    RegisterAcLoadRoutine(AcLoadStep::Capacitors, [](int) { return AcCount(g_capacitorStamps, 2, 3); });
    SolverState& s = Solver();
    ASSERT_EQ(SparseCreate(&holder.matrix, SparseThresholds{}, nullptr), 0);
    s.g_circuitMatrix = holder.matrix;
    s.g_elementHandles = &holder.handles;
    s.g_equationCount = 3;
    s.g_rhsVector.assign(8, 0.0);
  }
  void TearDown() override {
    FreeMatrixAndHandles(holder);
    for (SetUpStep step : {SetUpStep::Resistors, SetUpStep::Capacitors}) RegisterSetUpRoutine(step, nullptr);
    for (LoadStep step : {LoadStep::Resistors, LoadStep::Capacitors, LoadStep::Timers})
      RegisterLoadRoutine(step, nullptr);
    for (AcLoadStep step : {AcLoadStep::Resistors, AcLoadStep::Capacitors}) RegisterAcLoadRoutine(step, nullptr);
    ResetAllState();
  }

  MatrixHolder holder;
  test::RecordingUi ui;
};

// The routine stamped first in the pass and the one after it (resistors before
// capacitors in DC, the other way round in AC).
struct Case {
  const char* what;
  int firstStamps;
  int secondStamps;
  int blamed;  // 1 the first routine, 2 the second, 0 none: the pass runs on
  int loaded, made;
};
const Case kCases[] = {
    {"both keep the contract", 4, 4, 0, 0, 0},
    {"the first stamps one value too few", 3, 4, 1, 3, 4},
    {"the first stamps into the second's elements", 6, 2, 1, 6, 4},
    {"the second stamps nothing", 4, 0, 2, 0, 4},
};

struct Pass {
  int* firstStamps;
  int* secondStamps;
  const char* first;
  const char* second;
};
const Pass kDcPass{&g_resistorStamps, &g_capacitorStamps, "resistor", "capacitor"};
const Pass kAcPass{&g_capacitorStamps, &g_resistorStamps, "capacitor", "resistor"};

void ExpectOutcome(const Case& c, const Pass& pass, MessageId result, const test::RecordingUi& ui) {
  if (!c.blamed) {
    EXPECT_EQ(result, kMsgOk) << c.what;
    EXPECT_TRUE(ui.messages.empty()) << c.what;
    return;
  }
  EXPECT_EQ(result, kMsgAlreadyReported) << c.what;
  ASSERT_EQ(ui.messages.size(), 1u) << c.what;
  EXPECT_EQ(ui.messages[0].messageId, kMsgStampsOutOfStep) << c.what;
  const std::string& text = ui.messages[0].text;
  const char* named = c.blamed == 1 ? pass.first : pass.second;
  EXPECT_NE(text.find(std::string("the ") + named + " loads stamped " + std::to_string(c.loaded) +
                      " matrix elements where their set-up made " + std::to_string(c.made)),
            std::string::npos)
      << c.what << ": " << text;
}

TEST_F(StampContractTest, DcLoadPassChecksEveryRoutineAgainstItsSetUp) {
  ASSERT_EQ(SetUpAllDevices(), kMsgOk);
  Solver().g_devicesSetUp = 1;
  for (const Case& c : kCases) {
    ui.messages.clear();
    *kDcPass.firstStamps = c.firstStamps;
    *kDcPass.secondStamps = c.secondStamps;
    ExpectOutcome(c, kDcPass, LoadAllDevices(), ui);
  }
}

TEST_F(StampContractTest, AcLoadPassChecksEveryRoutineAgainstItsSetUp) {
  Solver().g_acSetUpPass = 1;
  ASSERT_EQ(StampAcDevices(), kMsgOk);
  Solver().g_acSetUpPass = 0;
  for (const Case& c : kCases) {
    ui.messages.clear();
    *kAcPass.firstStamps = c.firstStamps;
    *kAcPass.secondStamps = c.secondStamps;
    ExpectOutcome(c, kAcPass, StampAcDevices(), ui);
  }
}

// A routine without elements of its own (a timer) must not move the cursor either.
TEST_F(StampContractTest, RoutinesWithoutSetUpMayNotStamp) {
  ASSERT_EQ(SetUpAllDevices(), kMsgOk);
  Solver().g_devicesSetUp = 1;
  RegisterLoadRoutine(LoadStep::Timers, [] { return LoadCount(1); });
  EXPECT_EQ(LoadAllDevices(), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("the timer loads stamped 1 matrix elements where their set-up made 0"),
            std::string::npos)
      << ui.messages[0].text;
}

}  // namespace
}  // namespace qv
