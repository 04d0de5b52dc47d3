// Stepped runs through the program: a user's netlist with .STEP (a part's value, a model
// parameter through AKO models, a define, nested entries), .TEMP lists and the case limit,
// checked against closed forms and ngspice's numbers for the same circuits.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/program_run.h"
#include "tests/app/stepped_tables.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

using test::Branches;

std::string ReferenceNetlist(const std::string& name) {
  std::ifstream in(test::TestDataDir() / "app" / "reference" / (name + ".cir"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Column c of reference rows at x, linear between the two rows around it.
double Interpolated(const std::vector<std::vector<double>>& rows, std::size_t c, double x) {
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (x <= rows[i][0])
      return rows[i - 1][c] + (x - rows[i - 1][0]) * (rows[i][c] - rows[i - 1][c]) / (rows[i][0] - rows[i - 1][0]);
  return rows.back()[c];
}

// The time at which a rising curve (column 1 over column 0) crosses the level.
double CrossingTime(const std::vector<std::vector<double>>& rows, double level) {
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (rows[i - 1][1] < level && rows[i][1] >= level)
      return rows[i - 1][0] + (level - rows[i - 1][1]) * (rows[i][0] - rows[i - 1][0]) / (rows[i][1] - rows[i - 1][1]);
  return -1.0;
}

// R1 = 1k, 2k, 3k with C = 1u: each branch reaches 1 - 1/e at RC after the step (the pulse
// starts at 100u and rises in 1u), and follows ngspice's run of the same value.
TEST(SteppedRuns, RcFilterSteppedOverRFollowsRcAndNgspice) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "rc.ckt", ReferenceNetlist("rc_stepped"), "/T");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto branches = Branches(test::ValueTableRows(run.output));
  ASSERT_EQ(branches.size(), 3u);
  const auto reference = Branches(test::ReadReferenceRows("rc_stepped"));
  ASSERT_EQ(reference.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const auto& rows = branches[static_cast<std::size_t>(i)];
    const double rc = (i + 1) * 1e3 * 1e-6;
    EXPECT_NEAR(CrossingTime(rows, 1.0 - std::exp(-1.0)) - 100.5e-6, rc, 1e-3 * rc);
    ASSERT_EQ(rows.size(), reference[static_cast<std::size_t>(i)].size());
    for (std::size_t r = 0; r < rows.size(); ++r)
      EXPECT_NEAR(rows[r][1], reference[static_cast<std::size_t>(i)][r][1], 1e-6) << rows[r][0];
  }
  for (const char* label : {"R1=1K", "R1=2K", "R1=3K"}) EXPECT_NE(run.output.find(label), std::string::npos) << label;
}

// C1 = 100n, 200n, 400n in AC: each branch is 1 / (1 + j w R C) and follows ngspice's
// alter loop of the same values.
TEST(SteppedRuns, AcSweepSteppedOverCFollowsTheTransferFunctionAndNgspice) {
  test::TempHome home;
  const test::ProgramRun run =
      test::RunProgramOnText(home.path(), "rc_ac.ckt", ReferenceNetlist("rc_stepped_ac"), "/A");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto branches = Branches(test::ValueTableRows(run.output));
  const auto reference = Branches(test::ReadReferenceRows("rc_stepped_ac"));
  ASSERT_EQ(branches.size(), 3u);
  ASSERT_EQ(reference.size(), 3u);
  for (std::size_t b = 0; b < 3; ++b) {
    const double rc = 1e3 * 100e-9 * static_cast<double>(1 << b);
    ASSERT_EQ(branches[b].size(), reference[b].size()) << b;
    for (std::size_t r = 0; r < reference[b].size(); ++r) {
      const auto& row = branches[b][r];
      const double wrc = 2 * 3.14159265358979323846 * row[0] * rc;
      EXPECT_NEAR(row[1], 1 / (1 + wrc * wrc), 1e-9) << row[0];
      EXPECT_NEAR(row[2], -wrc / (1 + wrc * wrc), 1e-9) << row[0];
      EXPECT_NEAR(row[1], reference[b][r][1], 1e-9) << row[0];
      EXPECT_NEAR(row[2], reference[b][r][2], 1e-9) << row[0];
    }
  }
}

constexpr const char* kDivider = R"(Divider stepped two ways
V1 IN 0 DC 1
R1 IN OUT 1k
R2 OUT 0 1k
.OPTIONS NUMDGT=10
.DC V1 1 2 1
.STEP R1 LIST 1k 3k
.STEP R2 LIST 1k 2k 3k
.PRINT DC V(OUT)
.END
)";

// Nested entries: the later entry is the inner loop; a temperature list is outside both.
TEST(SteppedRuns, NestedEntriesRunTheLaterOneFastestInsideTheTemperatures) {
  test::TempHome home;
  std::string text = kDivider;
  text.insert(text.find(".END"), ".TEMP 27 50\n");
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "divider.ckt", text, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto branches = Branches(test::ValueTableRows(run.output));
  ASSERT_EQ(branches.size(), 12u);
  const double r1[] = {1, 1, 1, 3, 3, 3}, r2[] = {1, 2, 3, 1, 2, 3};
  for (std::size_t b = 0; b < 12; ++b)
    EXPECT_NEAR(branches[b].front()[1], r2[b % 6] / (r1[b % 6] + r2[b % 6]), 1e-9) << b;
  // The banners in the same order: every case at 27 degrees before any at 50.
  const std::size_t last27 = run.output.rfind("Temperature=27");
  const std::size_t first50 = run.output.find("Temperature=50");
  ASSERT_NE(first50, std::string::npos);
  EXPECT_LT(last27, first50);
}

// .STEP D DX(IS): the model and the AKO model that takes IS from it move; the AKO model
// that gives IS itself does not. A tenfold IS lowers a diode at a fixed current by Vt ln 10.
TEST(SteppedRuns, ModelParameterReachesAkoModelsThatDoNotGiveIt) {
  test::TempHome home;
  const char* text = R"(Model parameter through AKO models
I1 0 A DC 1m
D1 A 0 DX
I2 0 B DC 1m
D2 B 0 DY
I3 0 C DC 1m
D3 C 0 DZ
V1 X 0 DC 1
R1 X 0 1k
.MODEL DX D(IS=1e-14)
.MODEL DY AKO:DX D(N=1.0)
.MODEL DZ AKO:DX D(IS=1e-14)
.OPTIONS NUMDGT=10
.DC V1 1 2 1
.STEP D DX(IS) LIST 1e-14 1e-13
.PRINT DC V(A) V(B) V(C)
.END
)";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "ako.ckt", text, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto branches = Branches(test::ValueTableRows(run.output));
  ASSERT_EQ(branches.size(), 2u);
  const double vt = 1.380649e-23 * 300.15 / 1.602176634e-19;
  const auto& first = branches[0].front();
  const auto& second = branches[1].front();
  EXPECT_NEAR(first[1], vt * std::log(1e-3 / 1e-14 + 1.0), 1e-4);
  EXPECT_NEAR(first[1] - second[1], vt * std::log(10.0), 2e-5);  // DX
  EXPECT_NEAR(first[2] - second[2], vt * std::log(10.0), 2e-5);  // DY, AKO without IS
  EXPECT_EQ(first[3], second[3]);                                // DZ gives IS itself
}

// A series resistance stepped away from zero changes the diode's structure (an internal
// node): the case is compiled with the stepped value. At 1 mA the diode's voltage grows by
// 1 mA times RS; the case at 0 is the ideal junction, Vt ln(I/IS + 1).
TEST(SteppedRuns, SeriesResistanceSteppedFromZeroIsCompiledIn) {
  test::TempHome home;
  const char* text = R"(Diode RS stepped
I1 0 A DC 1m
D1 A 0 DX
.MODEL DX D(IS=1e-14 RS=0)
.OPTIONS NUMDGT=10 RELTOL=1E-9
.DC I1 1m 2m 1m
.STEP D DX(RS) LIST 0 100 1k 0
.PRINT DC V(A)
.END
)";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "rs.ckt", text, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto branches = Branches(test::ValueTableRows(run.output));
  ASSERT_EQ(branches.size(), 4u) << run.output;
  const double vt = 1.380649e-23 * 300.15 / 1.602176634e-19;
  const double junction = vt * std::log(1e-3 / 1e-14 + 1.0);
  const double rs[] = {0, 100, 1000, 0};
  std::vector<double> v;
  for (const auto& rows : branches) v.push_back(rows.front()[1]);
  for (std::size_t b = 0; b < 4; ++b) EXPECT_NEAR(v[b], junction + 1e-3 * rs[b], 1e-4) << rs[b];
  for (std::size_t b = 1; b < 3; ++b) EXPECT_NEAR(v[b] - v[0], 1e-3 * rs[b], 1e-7) << rs[b];
  EXPECT_NEAR(v[3], v[0], 1e-9);
}

// A schematic's define (a grid text) stepped from the circuit file's [Stepping] section:
// every case is compiled with the value, V(OUT) = 1 - exp(-t / (RV 100n)) at 100 us.
TEST(SteppedRuns, SchematicDefineSteppedFromItsFile) {
  test::TempHome home;
  std::string text = test::ReadFileText(test::TestDataDir().parent_path().parent_path() / "examples" / "rc_schematic.cir");
  ASSERT_FALSE(text.empty());
  auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  replace("ONV=8,12,VALUE,1K", "ONV=8,12,VALUE,{RV}");
  replace("[Limits]", "[Grid Text]\nText=\".define RV 1K\"\nGrid=30,30\n\n[Stepping]\nAnalysis=Transient\nIndex=1\n"
                      "Status=On\nMethod=List\nParameter Type=Symbolic\nName=RV\nFrom=1K,2K\n\n[Limits]");
  const std::filesystem::path circuit = home.path() / "define.cir";
  std::ofstream(circuit, std::ios::binary) << text;
  const test::ProgramRun run = test::RunProgramWith("\"" + circuit.string() + "\" /T", home.path());
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  std::vector<double> at100;
  for (const auto& row : test::ValueTableRows(run.output))
    if (row.size() == 2 && std::fabs(row[0] - 100.0) < 1e-9) at100.push_back(row[1]);  // microseconds
  ASSERT_EQ(at100.size(), 2u) << run.output;
  EXPECT_NEAR(at100[0], 1.0 - std::exp(-1.0), 1e-3);  // three digits printed
  EXPECT_NEAR(at100[1], 1.0 - std::exp(-0.5), 1e-3);
}

// A MOSFET's width (value.w, named after ";$QVE") scales its saturation current:
// KP/2 W/L (VGS - VTO)^2 with LAMBDA 0.
TEST(SteppedRuns, MosfetWidthStepsItsSaturationCurrent) {
  test::TempHome home;
  const char* text = R"(MOSFET width stepped
VD D 0 DC 5
VG G 0 DC 2
M1 D G 0 0 NM W=10u L=1u
.MODEL NM NMOS(LEVEL=1 KP=100u VTO=1 LAMBDA=0)
.OPTIONS NUMDGT=10
.DC VG 2 3 1
.STEP M1 LIST 10u 20u 40u ;$QVE value.w
.PRINT DC I(VD)
.END
)";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "mos.ckt", text, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto branches = Branches(test::ValueTableRows(run.output));
  ASSERT_EQ(branches.size(), 3u);
  for (std::size_t b = 0; b < 3; ++b) {
    const double w = 10e-6 * (1 << b);
    EXPECT_NEAR(-branches[b].front()[1], 100e-6 / 2 * w / 1e-6 * 1.0, 1e-9) << w;  // VGS 2: 1 V over VTO
    EXPECT_NEAR(-branches[b].back()[1], 100e-6 / 2 * w / 1e-6 * 4.0, 1e-8) << w;   // VGS 3
  }
}

// .STEP PARAM: the circuit is compiled again with each value; device currents in the
// plotted expressions follow the new devices.
TEST(SteppedRuns, SteppedDefineCompilesTheCircuitWithEachValue) {
  test::TempHome home;
  const char* text = R"(Define stepping
V1 IN 0 DC 1
R1 IN OUT {RV}
R2 OUT 0 1k
.PARAM RV=1k
.OPTIONS NUMDGT=10
.DC V1 1 2 1
.STEP PARAM RV LIST 1k 3k
.PRINT DC V(OUT) I(R1)
.END
)";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "define.ckt", text, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto branches = Branches(test::ValueTableRows(run.output));
  ASSERT_EQ(branches.size(), 2u);
  EXPECT_NEAR(branches[0].front()[1], 0.5, 1e-9);
  EXPECT_NEAR(branches[0].front()[2], 0.5e-3, 1e-12);
  EXPECT_NEAR(branches[1].front()[1], 0.25, 1e-9);
  EXPECT_NEAR(branches[1].front()[2], 0.25e-3, 1e-12);
}

// A list of three temperatures gives exactly the numbers of three runs at one each; the
// two-temperature reference circuit follows ngspice at both.
TEST(SteppedRuns, TemperatureListMatchesSeparateRunsAndNgspice) {
  test::TempHome home;
  const std::string netlist = ReferenceNetlist("semiconductor_temperature_dc");
  const std::size_t at = netlist.find(".TEMP 27 100");
  ASSERT_NE(at, std::string::npos);
  auto withTemperatures = [&](const std::string& list) {
    std::string text = netlist;
    text.replace(at, 12, ".TEMP " + list);
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "temperatures.ckt", text, "/D");
    EXPECT_EQ(run.exitStatus, 0) << run.messages;
    return Branches(test::ValueTableRows(run.output));
  };
  const auto listed = withTemperatures("0 27 100");
  ASSERT_EQ(listed.size(), 3u);
  const char* single[] = {"0", "27", "100"};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto alone = withTemperatures(single[i]);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(listed[i], alone[0]) << single[i];
  }
  const auto pair = withTemperatures("27 100");
  ASSERT_EQ(pair.size(), 2u);
  const char* names[] = {"semiconductor_temperature_dc_27", "semiconductor_temperature_dc_100"};
  for (std::size_t i = 0; i < 2; ++i) {
    const auto reference = test::ReadReferenceRows(names[i]);
    ASSERT_GT(pair[i].size(), 100u);
    for (const auto& row : pair[i])
      for (std::size_t c = 1; c < row.size(); ++c)
        EXPECT_NEAR(row[c], Interpolated(reference, c, row[0]), 1e-3 * 5.0) << names[i] << " at " << row[0];
  }
}

// A DC sweep with a second variable: each of its curves carries the case it belongs to.
TEST(SteppedRuns, SecondSweepCurvesKeepTheirCase) {
  test::TempHome home;
  const char* text = "Two sweeps stepped\nV1 IN 0 DC 1\nV2 B 0 DC 1\nR1 IN OUT 1k\nR2 OUT B 1k\n.OPTIONS NUMDGT=6\n"
                     ".DC V1 0 1 1 V2 0 1 1\n.STEP R1 LIST 1k 3k\n.PRINT DC V(OUT)\n.END\n";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "sweeps.ckt", text, "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.messages;
  std::size_t at = 0;
  for (const char* label : {"V2 = 0 R1=1K", "V2 = 1 R1=1K", "V2 = 0 R1=3K", "V2 = 1 R1=3K"}) {
    at = run.output.find(label, at);
    ASSERT_NE(at, std::string::npos) << label << "\n" << run.output;
  }
  const auto branches = Branches(test::ValueTableRows(run.output));
  ASSERT_EQ(branches.size(), 4u);
  EXPECT_NEAR(branches[3].front()[1], 0.75, 1e-6);  // V1 0, V2 1 over 3k and 1k
}

// A stepped define the model does not accept: the compile of that case reports the value,
// the run ends there and keeps the cases before it.
TEST(SteppedRuns, ACaseThatDoesNotCompileEndsTheRun) {
  test::TempHome home;
  const char* text = "Bad case\nV1 IN 0 DC 1\nR1 IN A 1k\nD1 A 0 DX\n.PARAM NV=1\n.MODEL DX D(IS=1e-14 N={NV})\n"
                     ".OPTIONS NUMDGT=6\n.DC V1 1 2 1\n.STEP PARAM NV LIST 1 -1 2\n.PRINT DC V(A)\n.END\n";
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "bad.ckt", text, "/D");
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.messages.find("N=-1"), std::string::npos) << run.messages;
  EXPECT_EQ(Branches(test::ValueTableRows(run.output)).size(), 1u);
}

// More than 1000 cases are refused with the message, before anything runs; 1000 run.
TEST(SteppedRuns, MoreThanAThousandCasesAreRefused) {
  test::TempHome home;
  std::string text = kDivider;
  text.replace(text.find(".STEP R2 LIST 1k 2k 3k"), 22, "");
  text.replace(text.find(".STEP R1 LIST 1k 3k"), 19, ".STEP R1 1 1001 1");
  test::ProgramRun run = test::RunProgramOnText(home.path(), "many.ckt", text, "/D");
  EXPECT_NE(run.exitStatus, 0);
  EXPECT_NE(run.messages.find("More than 1000 cases in stepping settings."), std::string::npos) << run.messages;
  EXPECT_TRUE(test::ValueTableRows(run.output).empty());
  text.replace(text.find("1 1001 1"), 8, "1 1000 1");
  run = test::RunProgramOnText(home.path(), "many.ckt", text, "/D");
  EXPECT_EQ(run.exitStatus, 0) << run.messages;
  EXPECT_EQ(Branches(test::ValueTableRows(run.output)).size(), 1000u);
}

}  // namespace
}  // namespace qv
