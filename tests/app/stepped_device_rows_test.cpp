// Device parameters stepped through the program ("value.<name>" after ";$QVE"): the BSIM4
// MOSFET's sizes, junction geometry and resistances, the EKV MOSFET's sizes and
// temperature, the IGBT's area and the transmission lines' values.
// Each stepped case equals a run whose part gives that value itself; the lossless line
// also meets the quarter-wave closed form.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/app/stepped_tables.h"
#include "tests/support/temp_home.h"
#include "tests/app/reference_compare.h"

namespace qv {
namespace {

using test::Branches;

constexpr const char* kEkvStage = R"(EKV stage
VG G 0 DC 1
VD D 0 DC 1
M1 D G 0 0 NE L=1U@
.MODEL NE NMOS(LEVEL=44 COX=3.45E-3 XJ=0.15U VTO=0.6 GAMMA=0.71 PHI=0.97 KP=150E-6 E0=88E6
+ UCRIT=4.5E6 LAMBDA=0.23 LETA=0.28 WETA=0.05 Q0=280E-6 LK=0.5U IBA=200E6 IBB=350E6 IBN=1 IS=1E-20)
.OPTIONS NUMDGT=10 RELTOL=1E-7 ABSTOL=1E-15 VNTOL=1E-9
.DC VG 0.8 1.6 0.4
.PRINT DC I(VD)
.END
)";

// A BSIM4 NMOS with its source junction forward-biased (its current follows the source
// area and perimeter and crosses the source-side body resistance RBSB of the body
// network), and the source and drain resistances of RDSMOD 1 (their nodes always exist;
// NRD and RSH set the drain's diffusion part).
constexpr const char* kBsim4Stage = R"(BSIM4 stage
VG G 0 DC 1
VD D 0 DC 1
VB B 0 DC 0.5
M1 D G 0 B N1 L=0.1U@
.MODEL N1 NMOS(LEVEL=14 RSH=20 RDSMOD=1 RBODYMOD=1 JSWS=1E-10 JSWD=1E-10)
.OPTIONS NUMDGT=10 RELTOL=1E-7 ABSTOL=1E-15 VNTOL=1E-9
.DC VG 0.6 1.2 0.3
.PRINT DC I(VD) I(VB)
.END
)";

// The IGBT's part comes from a library of the dialect that has the Z statement.
std::string IgbtStage(const test::TempHome& home, const std::string& partValue) {
  const std::string library = (home.path() / "igbt.lib").string();
  std::ofstream(library) << "* IGBT stage\nZ1 C G E IGB" << partValue << "\n"
                         << ".MODEL IGB NIGBT(AGD=5E-6 AREA=1E-5 KP=0.38 TAU=7.1E-6 VT=4.7 WB=9E-5 NB=2E14)\n"
                            ";$SpiceType=PSPICE\n";
  return "igbt stage\nVCC VCC 0 DC 20\nRL VCC C 10\nVG G 0 DC 10\nVE E 0 DC 0\n.INCLUDE \"" + library +
         "\"\n.OPTIONS NUMDGT=10\n.DC VG 8 12 2\n.PRINT DC V(C) I(VE)\n@.END\n";
}

// A lossy line of 100 ohm/m in series with 1k: at DC the line is its resistance.
constexpr const char* kLossyDivider = R"(Lossy line divider
V1 IN 0 DC 1
T1 IN 0 OUT 0 R=100 L=250N C=100P G=0@
R2 OUT 0 1K
.OPTIONS NUMDGT=10
.DC V1 1 2 1
.PRINT DC V(OUT)
.END
)";

struct DeviceRowCase {
  const char* name;
  const char* netlist;     // "@" marks where the part's own value goes
  const char* analysis;
  const char* stepped;     // the .STEP statement
  const char* values[2];   // the stepped values, in order
  const char* given[2];    // the same values as the part gives them
  // How near the case's rows come to the part's own: a new case starts its DC sweep's
  // prediction from the last case's points, which moves a BSIM4 stage's currents within
  // RELTOL.
  double relative = 1e-9;
};

// A stepped device value gives what the part's own VALUE gives: the binding reaches the
// field the device's set-up reads, and marks it given where the set-up would otherwise
// take the model's or the options' value (the EKV part here gives no W or TEMP).
TEST(SteppedDeviceRows, SteppedValueEqualsThePartGivingIt) {
  const DeviceRowCase cases[] = {
      {"ekv width", kEkvStage, "/D", ".STEP M1 LIST 20U 40U ;$QVE value.w", {"20U", "40U"}, {" W=20U", " W=40U"}},
      {"ekv temperature", kEkvStage, "/D", ".STEP M1 LIST 50 100 ;$QVE VALUE.TEMP", {"50", "100"},
       {" TEMP=50", " TEMP=100"}},
      {"ekv parallel count", kEkvStage, "/D", ".STEP M1 LIST 2 3 ;$QVE value.np", {"2", "3"}, {" NP=2", " NP=3"}},
      {"bsim4 width", kBsim4Stage, "/D", ".STEP M1 LIST 2U 4U ;$QVE value.w", {"2U", "4U"}, {" W=2U", " W=4U"}, 1e-6},
      {"bsim4 length", kBsim4Stage, "/D", ".STEP M1 LIST 0.2U 0.5U ;$QVE VALUE.L", {"0.2U", "0.5U"},
       {" L=0.2U", " L=0.5U"}, 1e-6},
      {"bsim4 fingers", kBsim4Stage, "/D", ".STEP M1 LIST 2 4 ;$QVE value.nf", {"2", "4"}, {" NF=2", " NF=4"}, 1e-6},
      {"bsim4 source area", kBsim4Stage, "/D", ".STEP M1 LIST 1P 3P ;$QVE value.as", {"1P", "3P"},
       {" AS=1P", " AS=3P"}, 1e-6},
      {"bsim4 source perimeter", kBsim4Stage, "/D", ".STEP M1 LIST 4U 9U ;$QVE value.ps", {"4U", "9U"},
       {" PS=4U", " PS=9U"}, 1e-6},
      {"bsim4 drain squares", kBsim4Stage, "/D", ".STEP M1 LIST 2 30 ;$QVE value.nrd", {"2", "30"},
       {" NRD=2", " NRD=30"}, 1e-6},
      {"bsim4 body resistance", kBsim4Stage, "/D", ".STEP M1 LIST 10 1MEG ;$QVE value.rbsb", {"10", "1MEG"},
       {" RBSB=10", " RBSB=1MEG"}, 1e-6},
      {"lossy line length", kLossyDivider, "/D", ".STEP T1 LIST 2 5 ;$QVE value.len", {"2", "5"},
       {" LEN=2", " LEN=5"}},
      {"igbt area", nullptr, "/D", ".STEP Z1 LIST 2E-5 4E-5 ;$QVE value.area", {"2E-5", "4E-5"},
       {" AREA=2E-5", " AREA=4E-5"}},
      {"igbt tau", nullptr, "/D", ".STEP Z1 LIST 1E-6 2E-5 ;$QVE value.tau", {"1E-6", "2E-5"},
       {" TAU=1E-6", " TAU=2E-5"}},
  };
  for (const DeviceRowCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempHome home;
    auto text = [&](const std::string& partValue, const std::string& step) {
      if (!c.netlist) return test::ReplacedOnce(IgbtStage(home, partValue), "@", step);
      std::string t = test::ReplacedOnce(c.netlist, "@", partValue);
      return test::ReplacedOnce(t, ".END", step + ".END");
    };
    const test::ProgramRun stepped = test::RunProgramOnText(home.path(), "stepped.ckt", text("", std::string(c.stepped) + "\n"), c.analysis);
    ASSERT_EQ(stepped.exitStatus, 0) << stepped.output << stepped.messages;
    const auto branches = Branches(test::ValueTableRows(stepped.output));
    ASSERT_EQ(branches.size(), 2u) << stepped.output;
    for (int i = 0; i < 2; ++i) {
      const test::ProgramRun alone = test::RunProgramOnText(home.path(), "alone.ckt", text(c.given[i], ""), c.analysis);
      ASSERT_EQ(alone.exitStatus, 0) << alone.output << alone.messages;
      const auto rows = test::ValueTableRows(alone.output);
      const auto& caseRows = branches[static_cast<std::size_t>(i)];
      ASSERT_EQ(caseRows.size(), rows.size()) << c.values[i];
      for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t k = 1; k < rows[r].size(); ++k)
          EXPECT_NEAR(caseRows[r][k], rows[r][k], c.relative * std::fabs(rows[r][k]) + 1e-15)
              << c.values[i] << " row " << r;
    }
  }
}

// The lossy line's case numbers themselves: 1k over 1k plus 100 ohm/m times the length.
TEST(SteppedDeviceRows, LossyLineLengthSetsItsResistance) {
  test::TempHome home;
  const std::string text = test::ReplacedOnce(test::ReplacedOnce(kLossyDivider, "@", ""), ".END", ".STEP T1 LIST 1 2 5 ;$QVE value.len\n.END");
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "lossy.ckt", text, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto branches = Branches(test::ValueTableRows(run.output));
  ASSERT_EQ(branches.size(), 3u);
  const double lengths[] = {1, 2, 5};
  for (std::size_t b = 0; b < 3; ++b)
    EXPECT_NEAR(branches[b].front()[1], 1000.0 / (1000.0 + 100.0 * lengths[b]), 1e-9) << lengths[b];
}

// A quarter-wave line turns a 100 ohm load into Z0^2 / 100 at its input: fed through 50
// ohm, |V(A)| = |Zin / (50 + Zin)|. Stepping Z0 (TD form), or F of the F/NL form (which
// moves the delay NL / F: a half-wave line shows the load itself, an eighth-wave one
// Zin = Z0 (ZL + j Z0) / (Z0 + j ZL) = 40 - 30j), changes the line.
TEST(SteppedDeviceRows, LosslessLineFollowsTheQuarterWaveTransform) {
  struct Case {
    const char* line;
    const char* step;
    double expected[3];
  };
  const Case cases[] = {
      {"T1 A 0 B 0 Z0=50 TD=250N", ".STEP T1 LIST 50 100 200 ;$QVE value.z0", {1.0 / 3, 2.0 / 3, 8.0 / 9}},
      {"T1 A 0 B 0 Z0=50 F=1MEG NL=0.25", ".STEP T1 LIST 1MEG 0.5MEG 2MEG ;$QVE value.f", {1.0 / 3, 2.0 / 3, 50.0 / std::sqrt(90.0 * 90.0 + 30.0 * 30.0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    test::TempHome home;
    const std::string text = std::string("Quarter wave\nV1 IN 0 AC 1\nR1 IN A 50\n") + c.line +
                             "\nRL B 0 100\n.OPTIONS NUMDGT=10\n.AC LIN 3 0.5MEG 1.5MEG\n.PRINT AC VM(A)\n" + c.step +
                             "\n.END\n";
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "line.ckt", text, "/A");
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
    std::vector<double> atOneMegahertz;
    for (const auto& row : test::ValueTableRows(run.output))
      if (row.size() == 2 && row[0] == 1e6) atOneMegahertz.push_back(row[1]);
    ASSERT_EQ(atOneMegahertz.size(), 3u) << run.output;
    for (std::size_t b = 0; b < 3; ++b) EXPECT_NEAR(atOneMegahertz[b], c.expected[b], 1e-9) << b;
  }
}

// Names a family does not have are refused with the parameter named; read-only rows
// (the EKV's effective sizes) are not offered.
TEST(SteppedDeviceRows, UnknownAndReadOnlyRowsAreRefused) {
  for (const char* parameter : {"value.l(eff)", "value.bogus"}) {
    SCOPED_TRACE(parameter);
    test::TempHome home;
    const std::string text =
        test::ReplacedOnce(test::ReplacedOnce(kEkvStage, "@", ""), ".END", std::string(".STEP M1 LIST 1U 2U ;$QVE ") + parameter + "\n.END");
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "bad.ckt", text, "/D");
    std::string upper = parameter;  // the statement reader upper-cases its words
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_NE(run.messages.find("Can't find a model parameter named '" + upper + "'"), std::string::npos)
        << run.messages;
    EXPECT_TRUE(test::ValueTableRows(run.output).empty()) << run.output;
  }
}

// A line delay the builder refuses is refused when it is stepped to as well: the run ends
// with the builder's message instead of running a line without delay.
TEST(SteppedDeviceRows, ALineDelayOfZeroIsRefused) {
  test::TempHome home;
  const char* text = "Line delay stepped to zero\nV1 IN 0 PULSE(0 1 0 1N 1N 10N 100N)\nR1 IN A 50\n"
                     "T1 A 0 B 0 Z0=50 TD=5N\nRL B 0 50\n.TRAN 1N 20N\n.PRINT TRAN V(B)\n"
                     ".STEP T1 LIST 5N 0 ;$QVE value.td\n.END\n";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "td.ckt", text, "/T");
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.messages.find("TD must be greater than 1e-16."), std::string::npos) << run.messages;
  EXPECT_NE(run.output.find("T1.VALUE.TD=5n"), std::string::npos) << run.output;  // the 5 ns case ran
  EXPECT_EQ(run.output.find("T1.VALUE.TD=0"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace qv
