// The State Variables editor's engine half: the rows of the compiled circuit's state, a
// node voltage changed between runs that the next run with "Leave" and UIC starts from,
// the .TOP file written and read back to the same start, Clear, the print table and the
// .IC statements.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/limits_fields.h"
#include "plot/state_variables.h"
#include "solver/transient_state.h"
#include "tests/app/text_circuit_fixture.h"

namespace qv {
namespace {

// The source stays at 0: the capacitor discharges from whatever it starts at through R1,
// V(OUT) = V0 exp(-t / 0.1 ms).
const char* const kDischarge =
    "discharge\nV1 IN 0 0\nR1 IN OUT 1K\nC1 OUT 0 100N\nL1 OUT X 1M\nR2 X 0 1MEG\n.TRAN 20U 0.5M UIC\n.PRINT TRAN V(OUT)\n.END\n";
constexpr double kTau = 1e-4;

class StateVariablesTest : public test::TextCircuitFixture {
 protected:
  // Runs the open circuit again with the state left by the editor.
  CG2DDoc& RunLeave(CG2DDoc& a) {
    a.limits.kinds[0].stateVariables = kStateLeave;
    EXPECT_EQ(a.ExecuteRun(0), kMsgOk) << Messages();
    return a;
  }
  static void ExpectDischargeFrom(CG2DDoc& a, double v0) {
    ASSERT_GT(a.BranchPointCount(0, 0), 10);
    for (int i = 0; i < a.BranchPointCount(0, 0); ++i) {
      const double t = a.BranchPointValue(0, 0, 0, i);
      EXPECT_NEAR(a.BranchPointValue(0, 0, 1, i), v0 * std::exp(-t / kTau), 2e-3 * std::max(v0, 0.01)) << "t = " << t;
    }
  }
};

TEST_F(StateVariablesTest, RowsNamesAndValues) {
  CG2DDoc& a = Open(kDischarge, 0);
  ASSERT_EQ(a.ExecuteRun(0), kMsgOk) << Messages();
  const StateVariableNames names = CollectStateVariableNames();
  EXPECT_EQ(names.nodes, (std::vector<std::string>{"IN", "OUT", "X"}));
  EXPECT_EQ(names.inductors, std::vector<std::string>{"L1"});
  EXPECT_EQ(StateVariableRowCount(), 3);
  double v = 1.0;
  EXPECT_TRUE(GetStateNodeVoltage(2, v));
  EXPECT_NEAR(v, 0.0, 1e-9);
  EXPECT_FALSE(GetStateNodeVoltage(4, v));
  EXPECT_FALSE(GetStateInductorCurrent(2, v));
  EXPECT_EQ(FormatStateValue(0.7), "+7.00000e-01");
  EXPECT_EQ(StateVariablesTitle(), "Time =0.0005");
  bool changed = true;
  ASSERT_TRUE(SetStateNodeVoltage(2, 0.0, &changed));
  EXPECT_FALSE(changed);  // the same value is no change
  ASSERT_TRUE(SetStateNodeVoltage(2, 0.25, &changed));
  EXPECT_TRUE(changed);
  EXPECT_FALSE(SetStateNodeVoltage(0, 1.0));
  EXPECT_FALSE(SetStateInductorCurrent(3, 1.0));
}

TEST_F(StateVariablesTest, AnEditedCapacitorVoltageIsTheNextRunsStart) {
  CG2DDoc& a = Open(kDischarge, 0);
  ASSERT_EQ(a.ExecuteRun(0), kMsgOk) << Messages();
  ExpectDischargeFrom(a, 0.0);
  ASSERT_TRUE(SetStateNodeVoltage(2, 0.7));
  ExpectDischargeFrom(RunLeave(a), 0.7);
}

TEST_F(StateVariablesTest, AStateFileWrittenAndReadBackGivesTheSameStart) {
  CG2DDoc& a = Open(kDischarge, 0);
  ASSERT_EQ(a.ExecuteRun(0), kMsgOk) << Messages();
  ASSERT_TRUE(SetStateNodeVoltage(2, 0.4));
  const std::string path = (home.path() / "start.TOP").string();
  ASSERT_EQ(WriteStateVariablesFile(path, 0.0), kMsgOk);
  RunLeave(a);
  std::vector<double> first;
  for (int i = 0; i < a.BranchPointCount(0, 0); ++i) first.push_back(a.BranchPointValue(0, 0, 1, i));
  ExpectDischargeFrom(a, 0.4);
  // Cleared: zero; read back: the written state, and the same run again.
  ASSERT_EQ(ClearSimulationState(), kMsgOk);
  double v = 1.0;
  ASSERT_TRUE(GetStateNodeVoltage(2, v));
  EXPECT_EQ(v, 0.0);
  ASSERT_EQ(ReadStateVariablesFile(path), kMsgOk) << Messages();
  ASSERT_TRUE(GetStateNodeVoltage(2, v));
  EXPECT_EQ(v, 0.4);
  RunLeave(a);
  std::vector<double> second;
  for (int i = 0; i < a.BranchPointCount(0, 0); ++i) second.push_back(a.BranchPointValue(0, 0, 1, i));
  EXPECT_EQ(first, second);
  // The file of another circuit is refused and changes nothing.
  Open("other\nV1 1 0 1\nR1 1 0 1K\n.TRAN 1U 10U UIC\n.END\n", 0, "other.ckt");
  ASSERT_EQ(AnalysisDocumentOf(*doc).ExecuteRun(0), kMsgOk);
  EXPECT_NE(ReadStateVariablesFile(path), kMsgOk);
}

TEST_F(StateVariablesTest, PrintTableAndInitialConditionStatements) {
  CG2DDoc& a = Open(kDischarge, 0);
  ASSERT_EQ(a.ExecuteRun(0), kMsgOk) << Messages();
  SetStateNodeVoltage(2, 0.5);
  SetStateInductorCurrent(1, 1e-3);
  const std::string table = StateVariablesTable();
  EXPECT_NE(table.find("Node Voltages"), std::string::npos) << table;
  EXPECT_NE(table.find("Inductor Currents"), std::string::npos);
  EXPECT_NE(table.find("\n IN            +0.00000e+00    L1       +1.00000e-03\n OUT           +5.00000e-01\n"),
            std::string::npos)
      << table;
  EXPECT_EQ(StateVariablesPrintPath("/a/b/rc.ckt"), "/a/b/rc.SVV");
  const std::vector<std::string> ic = InitialConditionStatements(80);
  ASSERT_EQ(ic.size(), 2u);
  EXPECT_EQ(ic[0], ".IC V(IN)=0 V(OUT)=0.5 V(X)=0");
  EXPECT_EQ(ic[1], ".IC I(L1)=0.001");
  // A narrow width continues the statement on "+" lines.
  const std::vector<std::string> narrow = InitialConditionStatements(20);
  EXPECT_EQ(narrow[0], ".IC V(IN)=0\r\n+  V(OUT)=0.5 V(X)=0");
}

}  // namespace
}  // namespace qv
