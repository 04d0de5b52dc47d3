// Subcircuit definitions and calls run through the program: nested calls with
// parameters and defaults, scoped node and part names, global nodes, definitions in
// include files and after .END, and the errors of calls that cannot be expanded.
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

using test::RunProgramOnText;
using test::ValueTableRows;

std::string ReadFixture(const std::string& name) {
  std::ifstream in(test::TestDataDir() / "app" / "reference" / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The operating point of three levels of calls (defaults, parameters passed down in
// braces, a definition nested in another) agrees with the reference simulator.
TEST(Subcircuits, NestedCallsAgreeWithTheReference) {
  test::TempHome home;
  std::string text = ReadFixture("subckt_nested_op.cir");
  const std::string printed = ".OPTIONS NUMDGT=12\n.TRAN 1U 2U\n.PRINT TRAN V(IN) V(MID) V(OUT) V(X1.INNER) V(X2.INNER)\n";
  text.replace(text.find(".OP\n"), 4, printed);
  const test::ProgramRun run = RunProgramOnText(home.path(), "nested.cir", text, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const auto rows = ValueTableRows(run.output);
  const auto reference = test::ReadReferenceRows("subckt_nested_op");
  ASSERT_FALSE(rows.empty()) << run.output;
  ASSERT_EQ(reference.size(), 1u);
  for (int column = 1; column <= 5; ++column)
    EXPECT_NEAR(rows[0][column], reference[0][column], 1e-9 * std::abs(reference[0][column])) << column;
}

// Two calls of one subcircuit build independent devices named by their instance path;
// $G_ nodes inside a definition are the circuit's global node; a definition after .END
// is found. OUT = 6 V x (1k || 1k) / (1k + 1k || 1k) = 2 V; OUT2 = 6 V / 2 = 3 V.
TEST(Subcircuits, CallsAreIndependentAndGlobalNodesJoin) {
  test::TempHome home;
  const std::string text =
      "global nodes\nV1 $G_VDD 0 DC 6\nX1 OUT CELL\nX2 OUT2 CELL PARAMS: RL=2k\nR9 OUT 0 1k\n"
      ".OPTIONS NUMDGT=10\n.TRAN 1U 2U\n.PRINT TRAN V(OUT) V(OUT2) I(X1.R1) I(X2.R2) I(X1.R2)\n.END\n"
      ".SUBCKT CELL Y PARAMS: RL=1k\nR1 $G_VDD Y {RL}\nR2 Y 0 {RL}\n.ENDS\n";
  const test::ProgramRun run = RunProgramOnText(home.path(), "global.cir", text, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const auto rows = ValueTableRows(run.output);
  ASSERT_FALSE(rows.empty()) << run.output;
  EXPECT_NEAR(rows[0][1], 2.0, 1e-9);
  EXPECT_NEAR(rows[0][2], 3.0, 1e-9);
  EXPECT_NEAR(rows[0][3], 4e-3, 1e-12);
  EXPECT_NEAR(rows[0][4], 1.5e-3, 1e-12);
  EXPECT_NEAR(rows[0][5], 2e-3, 1e-12);
}

// A definition in an include file named relative to the circuit's folder is found, and
// the body's own .PARAM stays inside its scope.
TEST(Subcircuits, DefinitionInAnIncludedFile) {
  test::TempHome home;
  std::filesystem::create_directories(home.path() / "lib");
  {
    std::ofstream library(home.path() / "lib" / "cells.inc", std::ios::binary);
    library << "* cells\n.SUBCKT HALF A B\n.PARAM RH=4k\nR1 A M {RH/2}\nR2 M B {RH/2}\n.ENDS HALF\n";
  }
  const std::string text =
      "included\nV1 1 0 DC 8\n.INCLUDE lib/cells.inc\nX1 1 2 HALF\nR1 2 0 4k\n.PARAM RH=1\n"
      ".OPTIONS NUMDGT=10\n.TRAN 1U 2U\n.PRINT TRAN V(2) V(X1.M)\n.END\n";
  const test::ProgramRun run = RunProgramOnText(home.path(), "included.cir", text, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const auto rows = ValueTableRows(run.output);
  ASSERT_FALSE(rows.empty()) << run.output;
  EXPECT_NEAR(rows.back()[1], 4.0, 1e-9);
  EXPECT_NEAR(rows.back()[2], 6.0, 1e-9);
}

// Calls that cannot be expanded stop the run with a message naming the call; a recursive
// definition is reported instead of expanding without end.
TEST(Subcircuits, CallsThatCannotBeExpandedAreErrors) {
  test::TempHome home;
  struct Case {
    const char* body;
    const char* message;
  };
  const Case cases[] = {
      {"X1 1 0 NOWHERE\n", "Can't find subckt NOWHERE."},
      {"X1 1 LOAD\n.SUBCKT LOAD A B\nR1 A B 1k\n.ENDS\n", "Too few nodes passed to subckt 'LOAD'."},
      {"X1 1 0 0 LOAD\n.SUBCKT LOAD A B\nR1 A B 1k\n.ENDS\n", "Too many nodes passed to subckt 'LOAD'."},
      {"X1 1 0 LOAD PARAMS: RX=2\n.SUBCKT LOAD A B PARAMS: R=1k\nR1 A B {R}\n.ENDS\n", "Not a SUBCKT param RX."},
      {"X1 1 0 LOAD\n.SUBCKT LOAD A 0\nR1 A 0 1k\n.ENDS\n", "Can't ground pin 0."},
      {"X1 1 0 LOAD\n.END\n.SUBCKT LOAD A B\nR1 A B 1k\n", "Missing .ENDS for .SUBCKT LOAD."},
      {"X1 1 0 LOOP\n.SUBCKT LOOP A B\nR1 A B 1k\nX1 A B OTHER\n.ENDS\n.SUBCKT OTHER A B\nX9 A B LOOP\n.ENDS\n",
       "Recursive macro found 'LOOP'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string text = std::string("bad call\nV1 1 0 DC 1\nR0 1 0 1k\n") + c.body + ".TRAN 1U 2U\n.END\n";
    const test::ProgramRun run = RunProgramOnText(home.path(), "bad_call.cir", text, "/T");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.messages.find(c.message), std::string::npos) << run.messages;
  }
}

// The recursion is reported for the innermost call, named by its instance path.
TEST(Subcircuits, MessagesNameThePartByItsInstancePath) {
  test::TempHome home;
  const std::string text =
      "path\nV1 1 0 DC 1\nX1 1 0 OUTER\n.SUBCKT OUTER A B\nX2 A B INNER\n.ENDS\n"
      ".SUBCKT INNER A B\nX3 A B MISSING\n.ENDS\n.TRAN 1U 2U\n.END\n";
  const test::ProgramRun run = RunProgramOnText(home.path(), "path.cir", text, "/T");
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.messages.find("Part:\tX1.X2.X3"), std::string::npos) << run.messages;
}

// A chain of nested calls, each level holding a resistor with model RM and calling the
// next level. Level `modelLevel` (0: none) defines its own RM, which the levels below it
// find before the circuit's; level `loopLevel` (0: none) calls level 1 again, a recursion
// found however deep it closes. With N levels of 1 kohm in parallel across 1 V, of which
// the lower ones are doubled by their model: I = (M - 1)/1k + (N - M + 1)/2k.
std::string NestedChainText(int levels, int modelLevel, int loopLevel) {
  std::string text = "chain\nV1 IN 0 DC 1\nX1 IN 0 L1\n.MODEL RM RES(R=1)\n";
  for (int level = 1; level <= levels; ++level) {
    text += ".SUBCKT L" + std::to_string(level) + " A B\nR1 A B RM 1K\n";
    if (level == modelLevel) text += ".MODEL RM RES(R=2)\n";
    if (level < levels) text += "X1 A B L" + std::to_string(level + 1) + "\n";
    if (level == loopLevel) text += "X2 A B L1\n";
    text += ".ENDS\n";
  }
  return text + ".OPTIONS NUMDGT=12\n.TRAN 1U 2U\n.PRINT TRAN I(V1)\n.END\n";
}

TEST(Subcircuits, DeepChainsOfCallsKeepTheirScopes) {
  struct Case {
    int levels, modelLevel, loopLevel;
  };
  for (const Case c : {Case{400, 0, 0}, Case{400, 250, 0}, Case{2, 2, 0}, Case{300, 0, 300}, Case{300, 120, 200}}) {
    SCOPED_TRACE(testing::Message() << c.levels << " levels, model at " << c.modelLevel << ", loop at "
                                    << c.loopLevel);
    test::TempHome home;
    const test::ProgramRun run =
        RunProgramOnText(home.path(), "chain.cir", NestedChainText(c.levels, c.modelLevel, c.loopLevel), "/T");
    if (c.loopLevel > 0) {
      EXPECT_EQ(run.exitStatus, 1);
      EXPECT_NE(run.messages.find("Recursive macro found 'L1'."), std::string::npos) << run.messages;
      continue;
    }
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    const auto rows = ValueTableRows(run.output);
    ASSERT_FALSE(rows.empty()) << run.output;
    const int plain = c.modelLevel > 0 ? c.modelLevel - 1 : c.levels;
    const double current = plain / 1e3 + (c.levels - plain) / 2e3;
    EXPECT_NEAR(rows[0][1], -current, 1e-9 * current);
  }
}

// Models and subcircuits the circuit does not define come from its .LIB library and the
// library that one names, through an index written beside it and reused by the next run.
// Node 2: 10 V over 2k into 2k || 3k || 2k = 0.75k gives 30/11 V.
TEST(Subcircuits, DefinitionsFromLibrariesThroughTheirIndex) {
  test::TempHome home;
  std::filesystem::create_directories(home.path() / "lib");
  {
    std::ofstream vendor(home.path() / "lib" / "vendor.lib", std::ios::binary);
    vendor << "* vendor\n.SUBCKT ATTEN IN OUT PARAMS: R=1k\nR1 IN OUT {R}\nR2 OUT 0 {R}\n.ENDS\n.LIB more.lib\n";
    std::ofstream more(home.path() / "lib" / "more.lib", std::ios::binary);
    more << "* more\n.MODEL RBIG RES (R=2)\n.SUBCKT SHUNT A\nR1 A 0 3k\n.ENDS\n";
  }
  // Libraries written before the runs: one written in the second its index is made may
  // change again within it, and its index is then made anew by the next run.
  for (const char* name : {"vendor.lib", "more.lib"}) {
    const auto path = home.path() / "lib" / name;
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::seconds(5));
  }
  const std::string text =
      "library use\n.LIB lib/vendor.lib\nV1 1 0 DC 10\nX1 1 2 ATTEN PARAMS: R=2k\nX2 2 SHUNT\nR5 2 0 RBIG 1k\n"
      ".OPTIONS NUMDGT=10\n.TRAN 1U 2U\n.PRINT TRAN V(2) I(X1.R1)\n.END\n";
  const auto index = home.path() / "lib" / "vendor_lib.INX";
  std::filesystem::file_time_type built;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    const test::ProgramRun result = RunProgramOnText(home.path(), "library.cir", text, "/T");
    ASSERT_EQ(result.exitStatus, 0) << result.messages;
    const auto rows = ValueTableRows(result.output);
    ASSERT_FALSE(rows.empty()) << result.output;
    EXPECT_NEAR(rows.back()[1], 30.0 / 11.0, 1e-9);  // the last row: node names are numbers here
    EXPECT_NEAR(rows.back()[2], (10.0 - 30.0 / 11.0) / 2e3, 1e-12);
    ASSERT_TRUE(std::filesystem::exists(index));
    if (run == 0) built = std::filesystem::last_write_time(index);
    else EXPECT_EQ(std::filesystem::last_write_time(index), built);  // reused, not rebuilt
  }
}

// Global .PARAM and .FUNC statements of a library serve the circuit; a name the circuit
// defines itself keeps its own value. V(2) = 9 V x 2k / (2k + 2 x 0.5k) = 6 V.
TEST(Subcircuits, GlobalDefinitionsOfLibraries) {
  test::TempHome home;
  {
    std::ofstream library(home.path() / "defs.lib", std::ios::binary);
    library << "* definitions\n.PARAM RLOW=2k RTOP=9k\n.FUNC TWICE(X) {2*X}\n.SUBCKT S A\n.PARAM HIDDEN=1\n.ENDS\n";
  }
  const std::string text =
      "library definitions\n.LIB defs.lib\n.PARAM RTOP=0.5k\nV1 1 0 DC 9\nR1 1 2 {TWICE(RTOP)}\nR2 2 0 {RLOW}\n"
      ".OPTIONS NUMDGT=10\n.TRAN 1U 2U\n.PRINT TRAN V(2)\n.END\n";
  const test::ProgramRun run = RunProgramOnText(home.path(), "defs.cir", text, "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  const auto rows = ValueTableRows(run.output);
  ASSERT_FALSE(rows.empty()) << run.output;
  EXPECT_NEAR(rows.back()[1], 6.0, 1e-9);
}

}  // namespace
}  // namespace qv
