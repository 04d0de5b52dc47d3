// A part named like a node of its own scope is warned about once, through the program:
// at the top level, inside a subcircuit instance (the names scoped alike), and in a large
// ladder whose many names must neither hide the one clash nor raise a false one.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// A ladder of `sections` series and shunt resistors (RS1, RP1, ...) on numbered nodes, with
// `extra` statements before the analysis.
std::string WarningLadder(int sections, const std::string& extra) {
  std::string text = "names\nV1 1 0 DC 1\n";
  for (int i = 1; i <= sections; ++i)
    text += "RS" + std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i + 1) + " 1K\nRP" +
            std::to_string(i) + " " + std::to_string(i + 1) + " 0 10K\n";
  return text + extra + ".DC V1 0 1 1\n.PRINT DC V(2)\n.END\n";
}

TEST(PartNodeNameWarning, OneClashIsFoundWhereverItIs) {
  test::TempHome home;
  const std::string warning = "Part and node have the same name.";
  struct Case {
    const char* what;
    std::string netlist;
    const char* part;  // the part the warning names; null: no warning
  };
  const Case cases[] = {
      {"top level", "names\nV1 IN 0 DC 1\nRM IN RM 1k\nR2 RM 0 1k\n.DC V1 0 1 1\n.PRINT DC V(IN)\n.END\n", "RM"},
      {"subcircuit", "names\nV1 IN 0 DC 1\nX1 IN 0 S\n.SUBCKT S A B\nRM A RM 1k\nR2 RM B 1k\n.ENDS\n"
                     ".DC V1 0 1 1\n.PRINT DC V(IN)\n.END\n", "X1.RM"},
      {"only at the top level", "names\nV1 IN 0 DC 1\nRM IN 0 1k\nX1 IN 0 S\n.SUBCKT S A B\nR1 A RM 1k\n"
                                "R2 RM B 1k\n.ENDS\n.DC V1 0 1 1\n.PRINT DC V(IN)\n.END\n", nullptr},
      {"large ladder", WarningLadder(3000, ""), nullptr},
      {"large ladder with one clash", WarningLadder(3000, "RX 5 RP2999 1K\nRY RP2999 0 1K\n"), "RP2999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "names.ckt", c.netlist, "/D");
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    const std::string all = run.output + run.messages;
    const std::size_t at = all.find(warning);
    if (!c.part) {
      EXPECT_EQ(at, std::string::npos) << all.substr(0, 400);
      continue;
    }
    ASSERT_NE(at, std::string::npos) << all.substr(0, 400);
    EXPECT_EQ(all.find(warning, at + 1), std::string::npos);  // once
    EXPECT_NE(all.find(std::string("Part:\t") + c.part + "\n", at), std::string::npos) << all.substr(at, 200);
  }
}

}  // namespace
}  // namespace qv
