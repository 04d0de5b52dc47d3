// Output expressions read the circuit's definitions, run by the program on SPICE text
// circuits (`quasivolt circuit.cir /A`): a .DEFINE or .PARAM name inside DB(...) of a
// .PRINT row scales the RC low-pass's closed-form response, while a node name inside V(...)
// stays a node even when a definition has its name.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// |V(OUT)| of R1 = 1k, C1 = 100n driven by AC 1: 1 / sqrt(1 + (2 pi f R C)^2), in dB.
double LowPassDb(double f) {
  const double x = 2 * std::numbers::pi * f * 1e3 * 100e-9;
  return -10 * std::log10(1 + x * x);
}

struct Case {
  const char* name;
  const char* definitions;
  const char* output;  // the .PRINT row
  double gainDb;       // what the definitions add to the low-pass's response
};

TEST(OutputExpressionDefinitions, PrintRowsReadDefinesAndParameters) {
  const Case cases[] = {
      {"define", ".DEFINE K1 2\n", "DB(K1*V(OUT))", 20 * std::log10(2.0)},
      {"param", ".PARAM K2=3\n", "DB(K2*V(OUT))", 20 * std::log10(3.0)},
      {"braced param", ".PARAM K2=3\n", "DB({K2}*V(OUT))", 20 * std::log10(3.0)},
      {"define of a define", ".DEFINE K1 2\n.DEFINE K3 (K1*5)\n", "DB(K3*V(OUT))", 20.0},
      {"function of a parameter", ".PARAM K2=3\n", "DB(SQRT(K2)*V(OUT))", 10 * std::log10(3.0)},
      // A definition named like the node is no reason to read another node.
      {"node named like a define", ".DEFINE OUT 7\n.DEFINE K1 2\n", "DB(K1*V(OUT))", 20 * std::log10(2.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempHome home;
    const std::string text = std::string("RC low-pass\nV1 IN 0 AC 1\nR1 IN OUT 1K\nC1 OUT 0 100N\n") + c.definitions +
                             ".OPTIONS NUMDGT=10\n.AC DEC 5 100 10K\n.PRINT AC " + c.output + "\n.END\n";
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "rc.cir", text, "/A");
    ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
    int compared = 0;
    for (const std::vector<double>& row : test::ValueTableRows(run.output)) {
      if (row.size() != 2) continue;
      EXPECT_NEAR(row[1], LowPassDb(row[0]) + c.gainDb, 1e-6) << row[0];
      ++compared;
    }
    EXPECT_EQ(compared, 11) << run.output;
  }
}

// A name that is no definition is still refused by name, and the run fails.
TEST(OutputExpressionDefinitions, AnUnknownNameIsStillSaid) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(
      home.path(), "rc.cir", "RC\nV1 IN 0 AC 1\nR1 IN OUT 1K\nC1 OUT 0 100N\n.AC DEC 1 100 10K\n.PRINT AC DB(K9*V(OUT))\n.END\n",
      "/A");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.messages.find("Unknown identifier 'K9'"), std::string::npos) << run.messages;
}

}  // namespace
}  // namespace qv
