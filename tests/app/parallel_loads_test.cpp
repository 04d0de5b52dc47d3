// Device loads on several threads, through the program: a transient of a circuit with
// enough MOSFETs for the threads prints the same numbers to the last digit whatever the
// number of threads (QUASIVOLT_THREADS), for every model family that evaluates its
// instances on them and for a list that mixes families (each family finds its own
// instances and their charge states among the others').
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// The .MODEL statements (with their continuation lines) of a reference netlist.
std::string ModelStatements(const std::string& relativePath) {
  std::ifstream in(test::TestDataDir() / relativePath);
  std::string text, line;
  bool on = false;
  while (std::getline(in, line)) {
    if (line.rfind(".MODEL", 0) == 0) on = true;
    else if (line.rfind("+", 0) != 0) on = false;
    if (on) text += line + "\n";
  }
  return text;
}

// One inverter stage of a ring: its PMOS and NMOS lines.
struct Stage {
  std::string pmos, nmos;  // model name and sizes after the nodes
};

// A ring oscillator of `stages` inverters taking their transistors from `kinds` in turn,
// started by a supply pulse, printing two nodes with 15 digits.
std::string Ring(int stages, const std::vector<Stage>& kinds, const std::string& models, double supply,
                 const std::string& tran) {
  std::ostringstream text;
  text << "ring oscillator\n";
  text << "VSUP VDD 0 PULSE(0 " << supply << " 0 100P 100P 1 2)\n";
  for (int i = 1; i <= stages; ++i) {
    const int next = i % stages + 1;
    const Stage& k = kinds[static_cast<std::size_t>(i - 1) % kinds.size()];
    text << "M" << i << "P " << next << " " << i << " VDD VDD " << k.pmos << "\n";
    text << "M" << i << "N " << next << " " << i << " 0 0 " << k.nmos << "\n";
  }
  text << models << tran << "\n.OPTIONS NUMDGT=15\n.PRINT TRAN V(1) V(" << stages / 2 << ")\n.END\n";
  return text.str();
}

const std::string kLevel1Models =
    ".MODEL NM NMOS(LEVEL=1 VTO=0.7 KP=110U GAMMA=0.4 PHI=0.7 LAMBDA=0.04 TOX=20N CGSO=0.3N CGDO=0.3N IS=1e-16"
    " CJ=2E-4 CJSW=1E-10 MJ=0.5 MJSW=0.33)\n"
    ".MODEL PM PMOS(LEVEL=1 VTO=-0.8 KP=40U GAMMA=0.5 PHI=0.7 LAMBDA=0.05 TOX=20N CGSO=0.3N CGDO=0.3N IS=1e-16)\n"
    ".MODEL NM2 NMOS(LEVEL=2 VTO=0.7 KP=110U GAMMA=0.4 PHI=0.7 LAMBDA=0.04 TOX=20N CGSO=0.3N CGDO=0.3N)\n"
    ".MODEL PM3 PMOS(LEVEL=3 VTO=-0.8 KP=40U GAMMA=0.5 PHI=0.7 TOX=20N CGSO=0.3N CGDO=0.3N THETA=0.1)\n";
const Stage kLevel1{"PM L=1U W=4U", "NM L=1U W=2U AD=4P AS=4P PD=6U PS=6U"};
const Stage kLevel23{"PM3 L=1U W=4U", "NM2 L=1U W=2U"};
const Stage kBsim3{"PCH L=0.18U W=2U AD=1P AS=1P PD=3U PS=3U", "NCH L=0.18U W=1U AD=0.5P AS=0.5P PD=2U PS=2U"};
const Stage kBsim1{"PB L=1U W=4U AD=8P AS=8P PD=12U PS=12U", "NB L=1U W=2U AD=4P AS=4P PD=8U PS=8U"};
const Stage kBsim2{"P2 L=1U W=4U AD=8P AS=8P PD=12U PS=12U", "N2 L=1U W=2U AD=4P AS=4P PD=8U PS=8U"};
const Stage kBsim4{"PCH4 L=45N W=2U AD=0.2P AS=0.2P PD=2.4U PS=2.4U", "NCH4 L=45N W=1U AD=0.1P AS=0.1P PD=1.2U PS=1.2U"};

std::string Bsim3Models() {
  return ModelStatements("app/semiconductors/bsim3_nmos.cir") + ModelStatements("app/semiconductors/bsim3_pmos.cir");
}
std::string Bsim12Models() {
  return ModelStatements("app/reference/bsim1_ring_tran.cir") + ModelStatements("app/reference/bsim2_ring_tran.cir");
}
// The BSIM4 models under names of their own (NCH4, PCH4).
std::string Bsim4Models() {
  std::string text = ModelStatements("app/reference/bsim4_inverter_dc.cir");
  for (const char* name : {"NCH", "PCH"}) {
    const std::string from = std::string(".MODEL ") + name + " ";
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), std::string(".MODEL ") + name + "4 ");
  }
  return text;
}

// The program's output with `threads` threads (the run-time line and what follows it,
// which differ from run to run, cut off).
std::string RunWithThreads(const std::filesystem::path& circuit, int threads) {
  const test::ProgramRun run =
      test::RunProgramAt(QV_PROGRAM_PATH, "QUASIVOLT_THREADS=" + std::to_string(threads),
                         "\"" + circuit.string() + "\" /T", circuit.parent_path());
  EXPECT_EQ(run.exitStatus, 0) << run.messages;
  const std::size_t end = run.output.find("\nTransient Analysis ");
  return run.output.substr(0, end);
}

void ExpectSameForEveryThreadCount(const std::string& name, const std::string& netlist) {
  test::TempHome home;
  const std::filesystem::path circuit = home.path() / name;
  std::ofstream(circuit) << netlist;
  const std::string one = RunWithThreads(circuit, 1);
  ASSERT_GT(test::ValueTableRows(one).size(), 50u) << one;
  for (int threads : {2, 3, 8}) EXPECT_EQ(RunWithThreads(circuit, threads), one) << threads << " threads";
}

TEST(ParallelLoads, Level1RingPrintsTheSameForEveryThreadCount) {
  ExpectSameForEveryThreadCount("level1.cir", Ring(101, {kLevel1}, kLevel1Models, 3.0, ".TRAN 0.1N 4N 0 0.01N"));
}

TEST(ParallelLoads, Bsim3RingPrintsTheSameForEveryThreadCount) {
  ExpectSameForEveryThreadCount("bsim3.cir", Ring(51, {kBsim3}, Bsim3Models(), 1.8, ".TRAN 10P 1N 0 2P"));
}

TEST(ParallelLoads, Bsim4RingPrintsTheSameForEveryThreadCount) {
  ExpectSameForEveryThreadCount("bsim4.cir", Ring(51, {kBsim4}, Bsim4Models(), 1.0, ".TRAN 5P 0.5N 0 1P"));
}

TEST(ParallelLoads, Bsim1AndBsim2RingPrintsTheSameForEveryThreadCount) {
  ExpectSameForEveryThreadCount("bsim12.cir", Ring(101, {kBsim1, kBsim2}, Bsim12Models(), 5.0, ".TRAN 0.1N 4N 0 0.01N"));
}

// Levels 1, 2, 3, BSIM1, BSIM2 and BSIM3 side by side in one list: each family walks its
// own instances and their states among the others'.
TEST(ParallelLoads, MixedFamiliesPrintTheSameForEveryThreadCount) {
  const std::string models = kLevel1Models + Bsim3Models() + Bsim12Models();
  ExpectSameForEveryThreadCount(
      "mixed.cir", Ring(101, {kLevel1, kBsim3, kBsim1, kLevel23, kBsim2}, models, 2.5, ".TRAN 10P 2N 0 5P"));
}

}  // namespace
}  // namespace qv
