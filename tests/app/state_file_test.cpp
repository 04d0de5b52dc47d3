// The state-variables file (.TOP): the state of a run is written and read back bit for
// bit, writing changes nothing of the running circuit, a "Read" run continues from the
// file, and files that are not this circuit's state (truncated, random, of another file
// kind, of another circuit even of the same size) are refused with their message ids
// without touching the solver.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/run_entry.h"
#include "circuit/cir_doc.h"
#include "core/binary_file.h"
#include "plot/g2d_doc.h"
#include "plot/state_file.h"
#include "solver/solver_state.h"
#include "tests/app/text_circuit_fixture.h"
#include "tests/app/program_run.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// An RC charging from a step, with an inductor so the file holds a branch current too.
const char* const kStateCircuit =
    "state\nV1 1 0 PULSE(0 1 0 1N 1N 1 2)\nR1 1 2 1K\nC1 2 0 1U\nL1 2 3 1M\nR2 3 0 1MEG\n"
    ".TRAN 0.1M 1M\n.PRINT TRAN V(2)\n";

struct Snapshot {
  std::vector<double> solution, accepted, prior, charges, currents;
  std::vector<double> history;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
  const SolverState& s = Solver();
  return {s.g_solution, s.g_acceptedSolution, s.g_priorAcceptedSolution, s.g_chargeHistory, s.g_currentHistory,
          std::vector<double>(s.g_timeStepHistory, s.g_timeStepHistory + 8)};
}

class StateFileTest : public test::TextCircuitFixture {
 protected:
  // Runs the text in the same document ("rc.ckt") with the state variables choice.
  CG2DDoc& Run(const std::string& text, int stateVariables = 0) {
    if (!doc) {
      doc = new CTxtDoc;
      doc->SetPathName((home.path() / "rc.ckt").string());
    }
    doc->PageText(0)->SetText(text);
    EXPECT_EQ(RunAnalysis(*doc, 0, false), kMsgOk) << Messages();
    CG2DDoc& a = AnalysisDocumentOf(*doc);
    a.limits.kinds[0].stateVariables = stateVariables;
    if (stateVariables) a.limits.kinds[0].optionFlags &= ~0xC0;  // no operating point
    EXPECT_EQ(a.ExecuteRun(0), kMsgOk) << Messages();
    return a;
  }
};

TEST_F(StateFileTest, StateRoundTripsBitForBitAndWritingChangesNothing) {
  Run(kStateCircuit);
  const fs::path path = home.path() / "rc.TOP";
  const Snapshot before = Take();
  ASSERT_FALSE(before.solution.empty());
  ASSERT_FALSE(before.charges.empty());
  ASSERT_EQ(SaveSimulationState(1, std::string()), kMsgOk);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(Take(), before);  // writing reads the running circuit only
  SolverState& s = Solver();
  std::fill(s.g_solution.begin(), s.g_solution.end(), 0.0);
  std::fill(s.g_acceptedSolution.begin(), s.g_acceptedSolution.end(), -1.0);
  std::fill(s.g_chargeHistory.begin(), s.g_chargeHistory.end(), 7.0);
  for (double& h : s.g_timeStepHistory) h = 0.0;
  ASSERT_EQ(SaveSimulationState(0, path.string()), kMsgOk) << Messages();
  const Snapshot after = Take();
  EXPECT_EQ(after.solution, before.solution);
  EXPECT_EQ(after.accepted, before.accepted);
  EXPECT_EQ(after.prior, before.prior);
  EXPECT_EQ(after.charges, before.charges);
  EXPECT_EQ(after.currents, before.currents);
  EXPECT_EQ(after.history, before.history);
}

TEST_F(StateFileTest, AReadRunContinuesFromTheFile) {
  CG2DDoc& first = Run(kStateCircuit);
  const int n = first.BranchPointCount(0, 0);
  const double end = first.BranchPointValue(0, 0, 1, n - 1);
  EXPECT_NEAR(end, 1.0 - std::exp(-1.0), 2e-3);
  ASSERT_EQ(SaveSimulationState(1, std::string()), kMsgOk);
  // The second run starts where the first ended (the source stays at 1 V), and goes on
  // charging: 1 - exp(-(t + 1 ms) / RC).
  CG2DDoc& second = Run(kStateCircuit, 1);
  EXPECT_NEAR(second.BranchPointValue(0, 0, 1, 0), end, 1e-5);  // re-solved at t = 0 from the state
  const int m = second.BranchPointCount(0, 0);
  EXPECT_NEAR(second.BranchPointValue(0, 0, 1, m - 1), 1.0 - std::exp(-2.0), 3e-3);
}

TEST_F(StateFileTest, FilesThatAreNotThisCircuitsStateAreRefused) {
  Run(kStateCircuit);
  const fs::path good = home.path() / "rc.TOP";
  ASSERT_EQ(SaveSimulationState(1, std::string()), kMsgOk);
  const std::string bytes = test::ReadFileText(good);
  ASSERT_GT(bytes.size(), 64u);
  const Snapshot before = Take();

  struct Case {
    std::string name, content;
    MessageId reported;
  };
  std::vector<Case> corpus;
  for (std::size_t cut : {std::size_t{0}, std::size_t{10}, std::size_t{24}, std::size_t{27}, std::size_t{28},
                          bytes.size() / 2, bytes.size() - 13, bytes.size() - 1})
    corpus.push_back({"cut" + std::to_string(cut), bytes.substr(0, cut),
                      cut < kBinaryHeaderSize ? kMsgNotRecognizedFormat : kMsgObsoleteStateFile});
  std::mt19937 random(7);
  std::string noise(bytes.size(), '\0');
  for (char& c : noise) c = static_cast<char>(random());
  corpus.push_back({"random", noise, kMsgNotRecognizedFormat});
  std::string foreign = bytes;
  foreign[0] = 'T', foreign[1] = 'S', foreign[2] = 'A';
  corpus.push_back({"foreign", foreign, kMsgNotRecognizedFormat});
  std::string revision = bytes;
  revision[4] = 2;
  corpus.push_back({"revision", revision, kMsgObsoleteStateFile});
  std::string longer = bytes + "x";
  corpus.push_back({"longer", longer, kMsgObsoleteStateFile});
  std::string otherCheck = bytes;
  otherCheck.back() = static_cast<char>(otherCheck.back() ^ 1);
  corpus.push_back({"check", otherCheck, kMsgObsoleteStateFile});

  for (const Case& c : corpus) {
    const fs::path path = home.path() / (c.name + ".TOP");
    std::ofstream(path, std::ios::binary) << c.content;
    ui.messages.clear();
    EXPECT_EQ(SaveSimulationState(0, path.string()), kMsgAlreadyReported) << c.name;
    EXPECT_TRUE(Reported(c.reported)) << c.name << "\n" << Messages();
    EXPECT_EQ(Take(), before) << c.name;
  }
}

TEST_F(StateFileTest, AnotherCircuitOfTheSameSizeIsRefused) {
  Run(kStateCircuit);
  ASSERT_EQ(SaveSimulationState(1, (home.path() / "first.TOP").string()), kMsgOk);
  // The same equations, states and devices, other node names: the length alone would let
  // the file in.
  std::string renamed = kStateCircuit;
  renamed.replace(renamed.find("L1 2 3"), 6, "L1 2 9");
  renamed.replace(renamed.find("R2 3 0"), 6, "R2 9 0");
  Run(renamed);
  const Snapshot before = Take();
  ui.messages.clear();
  EXPECT_EQ(SaveSimulationState(0, (home.path() / "first.TOP").string()), kMsgAlreadyReported);
  EXPECT_TRUE(Reported(kMsgObsoleteStateFile)) << Messages();
  EXPECT_EQ(Take(), before);
}

}  // namespace
}  // namespace qv
