// Saved analysis data: a run with the run option Save writes its points, a run with
// Retrieve reads them back and gives the same curves (device currents included) without
// solving; the save interval thins the file; a file that is cut, random, of another kind,
// of another or an edited circuit, or older than the circuit's file is refused with its
// message, no point of it is taken, and the run solves and saves anew.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/run_entry.h"
#include "app/spice_text_file.h"
#include "circuit/cir_doc.h"
#include "core/file_base.h"
#include "plot/g2d_doc.h"
#include "plot/saved_data_settings.h"
#include "solver/saved_data.h"
#include "solver/solver_state.h"
#include "tests/app/text_circuit_fixture.h"
#include "tests/app/program_run.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr int kSave = 1, kRetrieve = 2;
const char* const kTransient =
    "saved\nV1 1 0 PULSE(0 1 0 1U 1U 1 2)\nR1 1 2 1K\nC1 2 0 1U\nD1 2 0 DMOD\n.MODEL DMOD D(IS=1E-14)\n"
    ".TRAN 50U 2M\n.PRINT TRAN V(2) I(R1) I(D1)\n";
const char* const kSweep =
    "sweep\nV1 A 0 0\nV2 B 0 0\nR1 A OUT 1K\nR2 B OUT 1K\n.DC V1 0 10 0.5 V2 0 2 1\n.PRINT DC V(OUT) I(R2)\n";

// A MOSFET and a BJT stage whose curves read the AC pin currents; the MOSFET is the
// first device of every record.
const char* const kAcStages =
    "ac stages\nVDD 10 0 DC 5\nVIN IN 0 DC 1.5 AC 1\nRG IN G 1K\nRD 10 D 5K\nM1 D G 0 0 NM L=1U W=10U\n"
    ".MODEL NM NMOS (LEVEL=1 VTO=0.7 KP=100U CGSO=1N CGDO=1N CBD=1P)\n"
    "RB IN B 100K\nRC 10 C 2K\nQ1 C B 0 NP\n.MODEL NP NPN (BF=100 CJE=2P CJC=1P)\n"
    ".AC DEC 5 1MEG 100MEG\n.PRINT AC VM(D) RE(IG(M1)) IMG(IG(M1)) RE(IB(M1)) IMG(IC(Q1)) RE(IE(Q1))\n";

// Every X and Y of every panel and branch.
std::vector<double> Curves(const CG2DDoc& a) {
  std::vector<double> all;
  for (int p = 0; p < a.PanelCount(); ++p)
    for (int b = 0; b < a.BranchCount(); ++b)
      for (int i = 0; i < a.BranchPointCount(p, b); ++i) {
        all.push_back(a.BranchPointValue(p, b, 0, i));
        all.push_back(a.BranchPointValue(p, b, 1, i));
      }
  return all;
}

class SavedDataTest : public test::TextCircuitFixture {
 protected:
  // Runs the circuit text (written to its file) with the run option.
  CG2DDoc& Run(const std::string& text, int kind, int runOption, int saveEvery = 1) {
    Close();
    const fs::path path = home.path() / "saved.ckt";
    std::ofstream(path, std::ios::binary) << text;
    doc = new CTxtDoc;
    EXPECT_EQ(LoadSpiceTextFile(*doc, path.string()), kMsgOk);
    EXPECT_EQ(RunAnalysis(*doc, kind, false), kMsgOk) << Messages();
    CG2DDoc& a = AnalysisDocumentOf(*doc);
    a.limits.kinds[static_cast<std::size_t>(kind)].runOption = runOption;
    a.saveEvery[static_cast<std::size_t>(kind)] = saveEvery;
    EXPECT_EQ(a.ExecuteRun(kind), kMsgOk) << Messages();
    return a;
  }
  fs::path DataFile(int kind) const { return SavedAnalysisFilePath((home.path() / "saved.ckt").string(), kind); }
  // Each run writes the circuit's file again: the data stays the newer one.
  void KeepDataNewer(int kind) {
    fs::last_write_time(DataFile(kind), fs::file_time_type::clock::now() + std::chrono::hours(1));
  }
};

TEST_F(SavedDataTest, RetrieveGivesTheSavedCurvesOfATransient) {
  const std::vector<double> saved = Curves(Run(kTransient, 0, kSave));
  ASSERT_GT(saved.size(), 40u);
  ASSERT_TRUE(fs::exists(DataFile(0)));
  EXPECT_EQ(DataFile(0).extension(), ".TSA");
  KeepDataNewer(0);
  ui.messages.clear();
  const std::vector<double> retrieved = Curves(Run(kTransient, 0, kRetrieve));
  EXPECT_EQ(retrieved, saved);  // bit for bit: V(2), I(R1), I(D1) and the times
  EXPECT_TRUE(ui.messages.empty()) << Messages();
  // The points come from the file, not from solving: a value changed in the file shows.
  {
    std::fstream file(DataFile(0), std::ios::in | std::ios::out | std::ios::binary);
    const std::size_t record = TransferPointValues(2, 0.0, nullptr) * 8;
    // Record 2, value 3: X, point kind, V(1), V(2).
    file.seekp(static_cast<std::streamoff>(24 + 12 + 4 + 8 + 8 + 2 * record + 3 * 8));
    const double changed = 42.0;
    file.write(reinterpret_cast<const char*>(&changed), sizeof changed);
  }
  KeepDataNewer(0);
  CG2DDoc& replayed = Run(kTransient, 0, kRetrieve);
  EXPECT_EQ(replayed.BranchPointValue(0, 0, 1, 2), 42.0);
  EXPECT_EQ(replayed.BranchPointValue(0, 0, 1, 3), saved[2 * 3 + 1]);
}

TEST_F(SavedDataTest, RetrieveGivesEveryBranchOfADcSweep) {
  CG2DDoc& first = Run(kSweep, 2, kSave);
  ASSERT_EQ(first.BranchCount(), 3);
  const std::vector<double> saved = Curves(first);
  KeepDataNewer(2);
  CG2DDoc& again = Run(kSweep, 2, kRetrieve);
  ASSERT_EQ(again.BranchCount(), 3);
  for (int b = 0; b < 3; ++b) EXPECT_EQ(again.BranchPointCount(0, b), 21) << b;
  EXPECT_EQ(Curves(again), saved);
  EXPECT_TRUE(ui.messages.empty()) << Messages();
}

TEST_F(SavedDataTest, RetrieveGivesTheSavedAcPinCurrents) {
  constexpr int kAc = 1;
  const std::vector<double> saved = Curves(Run(kAcStages, kAc, kSave));
  ASSERT_EQ(saved.size(), 2u * 6 * 11);
  EXPECT_EQ(DataFile(kAc).extension(), ".ASA");
  KeepDataNewer(kAc);
  ui.messages.clear();
  EXPECT_EQ(Curves(Run(kAcStages, kAc, kRetrieve)), saved);  // bit for bit
  EXPECT_TRUE(ui.messages.empty()) << Messages();
  // The AC record: X, point kind, ground's imaginary part and the (real, imaginary) pair of
  // every equation, the charge states (current and charge), then the MOSFET's present pin
  // currents, the real parts of its AC pin currents and their imaginary parts.
  const std::size_t record = TransferPointValues(2, 0.0, nullptr) * 8;
  const std::size_t solution = static_cast<std::size_t>(Solver().g_equationCount) + 1;
  const std::size_t states = Solver().g_chargeHistory.size() / 4;
  const std::size_t gateImaginary = 2 + solution + 2 * states + 4 + 4;
  {
    std::fstream file(DataFile(kAc), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(24 + 12 + 4 + 8 + 8 + 3 * record + gateImaginary * 8));
    const double changed = 42.0;
    file.write(reinterpret_cast<const char*>(&changed), sizeof changed);
  }
  KeepDataNewer(kAc);
  CG2DDoc& replayed = Run(kAcStages, kAc, kRetrieve);
  EXPECT_EQ(replayed.BranchPointValue(2, 0, 1, 3), 42.0);  // IMG(IG(M1)) of the fourth point
  EXPECT_EQ(replayed.BranchPointValue(2, 0, 1, 4), saved[2 * (2 * 11 + 4) + 1]);
}

// Each case of a stepped run appends its points; a retrieve gives each case its own.
TEST_F(SavedDataTest, RetrieveGivesEachBranchOfASteppedRun) {
  struct Case {
    int kind;
    std::string text;
  };
  const Case cases[] = {{1, std::string(kAcStages) + ".STEP RD LIST 5K 10K 20K\n"},
                        {0, std::string(kTransient) + ".STEP R1 LIST 1K 2K 4K\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    CG2DDoc& first = Run(c.text, c.kind, kSave);
    ASSERT_EQ(first.BranchCount(), 3);
    std::vector<int> counts;
    for (int b = 0; b < 3; ++b) counts.push_back(first.BranchPointCount(0, b));
    const std::vector<double> saved = Curves(first);
    KeepDataNewer(c.kind);
    ui.messages.clear();
    CG2DDoc& again = Run(c.text, c.kind, kRetrieve);
    ASSERT_EQ(again.BranchCount(), 3);
    for (int b = 0; b < 3; ++b) EXPECT_EQ(again.BranchPointCount(0, b), counts[static_cast<std::size_t>(b)]) << b;
    EXPECT_EQ(Curves(again), saved);
    EXPECT_TRUE(ui.messages.empty()) << Messages();
    // The steps change the curves, so each branch came from its own records.
    EXPECT_NE(again.BranchPointValue(0, 0, 1, 5), again.BranchPointValue(0, 1, 1, 5));
  }
}

TEST_F(SavedDataTest, TheSaveIntervalWritesEveryNthPointAndTheLast) {
  CG2DDoc& a = Run(kSweep, 2, kSave, 5);
  const int points = 3 * 21;  // accepted points of the run
  const std::size_t record = TransferPointValues(2, 0.0, nullptr) * 8;
  const std::uintmax_t header = 24 + 12 + 4 + 8 + 8;
  // Points 1, 6, 11, ... of the run, and its last one by the flush.
  const int written = (points - 1) / 5 + 1 + ((points - 1) % 5 != 0 ? 1 : 0);
  EXPECT_EQ(fs::file_size(DataFile(2)), header + record * static_cast<std::uintmax_t>(written));
  (void)a;
}

TEST_F(SavedDataTest, FilesThatCannotServeAreRefusedAndTheRunSolvesAnew) {
  const std::vector<double> good = Curves(Run(kTransient, 0, kSave));
  const std::string bytes = test::ReadFileText(DataFile(0));
  const std::size_t record = TransferPointValues(2, 0.0, nullptr) * 8;
  struct Case {
    std::string name, content;
    MessageId reported;
  };
  std::vector<Case> corpus;
  corpus.push_back({"empty", "", kMsgNotRecognizedFormat});
  corpus.push_back({"header only", bytes.substr(0, 30), kMsgObsoleteDataFile});
  corpus.push_back({"cut in a record", bytes.substr(0, bytes.size() - record / 2), kMsgObsoleteDataFile});
  corpus.push_back({"one byte more", bytes + "x", kMsgObsoleteDataFile});
  std::string foreign = bytes;
  foreign[0] = 'D';  // the DC sweep's signature
  corpus.push_back({"foreign", foreign, kMsgNotRecognizedFormat});
  std::string version = bytes;
  version[4] = 1;
  corpus.push_back({"version", version, kMsgObsoleteDataFile});
  std::string voltagesOnly = bytes;
  voltagesOnly[24] = 1;
  corpus.push_back({"voltages only", voltagesOnly, kMsgVoltageOnlyDataFile});
  std::mt19937 random(11);
  std::string noise(bytes.size(), '\0');
  for (char& c : noise) c = static_cast<char>(random());
  corpus.push_back({"random", noise, kMsgNotRecognizedFormat});
  for (const Case& c : corpus) {
    std::ofstream(DataFile(0), std::ios::binary | std::ios::trunc) << c.content;
    KeepDataNewer(0);
    ui.messages.clear();
    const std::vector<double> curves = Curves(Run(kTransient, 0, kRetrieve));
    EXPECT_TRUE(Reported(c.reported)) << c.name << "\n" << Messages();
    EXPECT_EQ(curves, good) << c.name;  // solved, not read
    // The run saved anew: the next retrieve is clean.
    EXPECT_EQ(test::ReadFileText(DataFile(0)), bytes) << c.name;
  }
}

TEST_F(SavedDataTest, DataOfAnEditedOrNewerCircuitIsRefused) {
  Run(kTransient, 0, kSave);
  KeepDataNewer(0);
  // The same circuit with another resistance: same equations and devices, other text.
  std::string edited = kTransient;
  edited.replace(edited.find("R1 1 2 1K"), 9, "R1 1 2 2K");
  ui.messages.clear();
  CG2DDoc& a = Run(edited, 0, kRetrieve);
  EXPECT_TRUE(Reported(kMsgObsoleteDataFile)) << Messages();
  // The solved curve is the edited circuit's: slower charging through 2k.
  const int n = a.BranchPointCount(0, 0);
  EXPECT_NEAR(a.BranchPointValue(0, 0, 1, n - 1), 1.0 - std::exp(-1.0), 0.05);
  // The circuit's file saved after the data: stale.
  Run(kTransient, 0, kSave);
  fs::last_write_time(DataFile(0), fs::file_time_type::clock::now() - std::chrono::hours(1));
  ui.messages.clear();
  Run(kTransient, 0, kRetrieve);
  EXPECT_TRUE(Reported(kMsgObsoleteDataFile)) << Messages();
}

}  // namespace
}  // namespace qv
