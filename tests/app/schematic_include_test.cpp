// .INCLUDE statements on a schematic's text page: the included file's model statements
// serve the schematic's parts as if they stood on the page (the same printed operating
// point, the diode's closed form), found beside the circuit or, for an include inside an
// included file, beside that file; a missing file and a file that includes itself end
// the run with a message naming them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/app/schematic_fixture.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

// 5 V through 1k into a diode whose model the text page gives or includes.
std::string IncludeCircuit(const std::string& textPage) {
  const std::vector<test::SchematicPart> parts = {
      {"Battery", "V1", {"A", "0"}, {{"VALUE", "5"}}},
      {"Resistor", "R1", {"A", "K"}, {{"VALUE", "1K"}}},
      {"Diode", "D1", {"K", "0"}, {{"MODEL", "DX"}}},
  };
  std::string text;
  for (char c : textPage) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return test::SchematicFileText(parts, text);
}

// The printed operating point (the lines from its heading to the first empty line).
std::string OperatingPoint(const std::string& output) {
  const std::size_t start = output.find("DC Operating Point Voltages");
  if (start == std::string::npos) return {};
  return output.substr(start, output.find("\n\n", start) - start);
}

TEST(SchematicInclude, IncludedModelsServeTheSchematic) {
  test::TempHome home;
  const std::filesystem::path folder = home.path();
  std::filesystem::create_directories(folder / "lib");
  std::ofstream(folder / "models.lib") << ".MODEL DX D(IS=1E-14 N=1)\n";
  std::ofstream(folder / "lib" / "outer.lib") << "* the model is one file further\n.INCLUDE \"inner.lib\"\n";
  std::ofstream(folder / "lib" / "inner.lib") << ".MODEL DX D(IS=1E-14 N=1)\n";

  const test::ProgramRun inline_ = test::RunProgramOnText(folder, "inline.cir", IncludeCircuit(".MODEL DX D(IS=1E-14 N=1)\n"), "/T");
  ASSERT_EQ(inline_.exitStatus, 0) << inline_.messages;
  const std::string expected = OperatingPoint(inline_.output);
  ASSERT_FALSE(expected.empty()) << inline_.output;
  // The diode's node: 5 V = 1k I + Vt ln(I / IS + 1), solved by bisection.
  const double vt = 300.15 * 1.3806226e-23 * 6.241449993689894e18;  // k/q of the program
  double lo = 0.0, hi = 1.0;
  for (int k = 0; k < 200; ++k) {
    const double v = (lo + hi) / 2;
    ((5.0 - v) / 1e3 > 1e-14 * (std::exp(v / vt) - 1) ? lo : hi) = v;
  }
  const std::size_t at = expected.find(" K ");
  ASSERT_NE(at, std::string::npos) << expected;
  EXPECT_NEAR(std::stod(expected.substr(at + 3)) * 1e-3, lo, 1e-5);  // printed in mV

  for (const char* page : {".INCLUDE \"models.lib\"\n", ".INC lib/outer.lib\n"}) {
    SCOPED_TRACE(page);
    const test::ProgramRun run = test::RunProgramOnText(folder, "circuit.cir", IncludeCircuit(page), "/T");
    ASSERT_EQ(run.exitStatus, 0) << run.messages;
    EXPECT_EQ(OperatingPoint(run.output), expected);
  }
}

TEST(SchematicInclude, MissingAndSelfIncludingFilesAreReported) {
  test::TempHome home;
  std::ofstream(home.path() / "self.lib") << ".INCLUDE \"self.lib\"\n.MODEL DX D(IS=1E-14)\n";
  struct Case {
    const char* page;
    const char* message;
  };
  const Case cases[] = {{".INCLUDE \"nope.lib\"\n", "File not found 'NOPE.LIB'"},
                        {".INCLUDE \"self.lib\"\n", "Too many .includes."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "circuit.cir", IncludeCircuit(c.page), "/T");
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.messages.find(c.message), std::string::npos) << run.messages;
  }
}

}  // namespace
}  // namespace qv
