// A Newton iteration that diverges far enough for its solve to overflow: the operating
// point of a long chain of CMOS gates from the initial guess. The overflow is the
// iteration's failure to converge, so the convergence aids take over (power supply
// stepping, then Gmin stepping) and the run goes on; it used to end at once with a
// floating-point message meant for expressions.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// A chain of `gates` NAND gates, each taking the two outputs before it, on a 3 V supply.
std::string GateChain(int gates) {
  std::ostringstream text;
  text << "Chain of NAND gates\nVSUP VDD 0 DC 3\nVCLK X0 0 PULSE(0 3 0.1N 50P 50P 0.45N 1N)\nVB XB 0 DC 3\n";
  for (int i = 1; i <= gates; ++i) {
    const std::string a = "X" + std::to_string(i - 1), b = i == 1 ? "XB" : "X" + std::to_string(i - 2);
    const std::string y = "X" + std::to_string(i), n = "N" + std::to_string(i);
    text << "M" << i << "PA " << y << " " << a << " VDD VDD PM L=1U W=4U\n";
    text << "M" << i << "PB " << y << " " << b << " VDD VDD PM L=1U W=4U\n";
    text << "M" << i << "NA " << y << " " << a << " " << n << " 0 NM L=1U W=4U\n";
    text << "M" << i << "NB " << n << " " << b << " 0 0 NM L=1U W=4U\n";
    text << "C" << i << " " << y << " 0 20F\n";
  }
  text << ".MODEL NM NMOS(LEVEL=1 VTO=0.7 KP=110U GAMMA=0.4 PHI=0.7 LAMBDA=0.04 TOX=20N CGSO=0.3N CGDO=0.3N "
          "IS=1e-16)\n"
          ".MODEL PM PMOS(LEVEL=1 VTO=-0.8 KP=40U GAMMA=0.5 PHI=0.7 LAMBDA=0.05 TOX=20N CGSO=0.3N CGDO=0.3N "
          "IS=1e-16)\n"
          ".OPTIONS NUMDGT=8\n.TRAN 0.05N 1N 0 0.01N\n.PRINT TRAN V(X1) V(X"
       << gates << ")\n.END\n";
  return text.str();
}

TEST(DivergingSolve, TheOperatingPointAidsTakeOverAndTheRunEnds) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "chain.cir", GateChain(100), "/T");
  EXPECT_EQ(run.exitStatus, 0) << run.messages;
  EXPECT_EQ(run.messages.find("Floating point"), std::string::npos) << run.messages;
  EXPECT_NE(run.output.find("Trying Gmin stepping"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Transient analysis completed"), std::string::npos) << run.output;
  // The chain's output settles at a logic level once the gates have switched: every row
  // printed (21 of them) is a finite voltage within the supply.
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_EQ(rows.size(), 21u);
  for (const auto& row : rows)
    for (std::size_t c = 1; c < row.size(); ++c) EXPECT_TRUE(row[c] > -0.5 && row[c] < 3.5) << row[c];
}

}  // namespace
}  // namespace qv
