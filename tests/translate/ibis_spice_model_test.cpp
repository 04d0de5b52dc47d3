// The SPICE model file of an IBIS component: the header and summary, one sub-circuit per
// pin row and corner with its package or fixture, the table sub-circuits, the test circuit,
// and the small value routines; all without a simulator (no coefficient curves).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/paths.h"
#include "tests/support/recording_ui.h"
#include "tests/support/temp_home.h"
#include "translate/ibis/ibis_check_log.h"
#include "translate/ibis/ibis_root.h"
#include "translate/ibis/ibis_table_math.h"
#include "translate/ibis_simulation_hook.h"
#include "translate/ibis_spice_model.h"
#include "translate/ibis_spice_prepare.h"
#include "translate/ibis_spice_translation.h"
#include "tests/support/file_bytes.h"

namespace qv::test {
namespace {

using namespace qv::ibis;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The coefficient solver's simulation file, as the run would read it: the hook takes its
// text and runs nothing (so no coefficient curves are written).
std::string g_simulationText;
MessageId CaptureSimulation(const std::string& path, std::vector<IbisRunCurve>&, double&) {
  g_simulationText = test::ReadBytes(path);
  return kMsgAlreadyReported;
}

class IbisSpiceModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data folder of this test's home receives the check log and the simulation file.
    FreeProgramDirectories();
    InitDefaultPaths(true);
    g_simulationText.clear();
    IbisSimulation().runTransient = CaptureSimulation;
    std::filesystem::copy_file(TestDataDir() / "translate" / "ibis_spice" / "buffer.ibs", home.path() / "buffer.ibs");
  }
  void TearDown() override {
    IBIS_FreeAll();
  }
  std::string Translate(int golden) {
    std::string output = (home.path() / (golden ? "golden.lib" : "standard.lib")).string();
    EXPECT_EQ(TranslateIbisFile((home.path() / "buffer.ibs").string(), output, golden, false), kMsgOk);
    return test::ReadBytes(output);
  }
  TempHome home;
  RecordingUi ui;
};

TEST_F(IbisSpiceModelTest, StandardFileHoldsEveryPinModelTableAndBench) {
  const std::string lib = Translate(0);
  // Header with the multi-line notes lined up under their value.
  EXPECT_TRUE(Contains(lib, "* Ver:          3.2\n* Name:         buffer.ibs\n")) << lib;
  EXPECT_TRUE(Contains(lib, "* Notes:        The pull-up is 25 ohm to VCC, the pull-down 20 ohm to GND;\n"
                       "*               into 50 ohm to GND the output rises to 2.2 V.\n"))
      << lib;
  EXPECT_TRUE(Contains(lib, "* Component:    Buf\n* Manufacturer: Quasivolt tests\n"));
  // The summary: a driver and an input pin, three corners each.
  EXPECT_TRUE(Contains(lib, "* Output Buffer Models:\n*    BUF_1_TYPVCC\n*    BUF_1_MINVCC\n*    BUF_1_MAXVCC\n"
                       "* Input Buffer Models:\n*    RCV_3_TYPVCC\n*    RCV_3_MINVCC\n*    RCV_3_MAXVCC\n"
                       "* Total: 6 Pin Models Created\n"))
      << lib;
  EXPECT_EQ(CountOf(lib, "*** Did not find a Model for=GND\n"), 1);
  // The driver's pin model.
  EXPECT_TRUE(Contains(lib, ".SUBCKT BUF_1_TYPVCC IN EN OUT VCC VEE\n"));
  EXPECT_TRUE(Contains(lib, "G1 DIE VEE VALUE = {(V(IPD)*V(XVKDR.VKDR)*(V(IN)>=2.02)+V(IPD)*V(XVKDF.VKDF)*(V(IN)<2.02))*(V(EN)>=2.02)}\n"));
  EXPECT_TRUE(Contains(lib, "L_PIN DIE 12 1e-12\nR_PIN OUT 12 0.01\nC_PIN 0 OUT 1e-15\n"));
  EXPECT_TRUE(Contains(lib, "XE4 IPU 0 VCC DIE BUF_TYPVCC_PULLUP\nXE5 IPD VEE DIE VEE BUF_TYPVCC_PULLDOWN\n"));
  EXPECT_TRUE(Contains(lib, "XVKUR 10 IN EN BUF_TYPVCC_VKUR\n"));
  // The input's pin model: no drivers, its own corner's C_comp.
  EXPECT_TRUE(Contains(lib, ".SUBCKT RCV_3_MINVCC IN VCC VEE\n"));
  EXPECT_TRUE(Contains(lib, "C_COMP DIE VEE 1.5e-12\nR_COMP DIE VEE 1e+12\n"));
  EXPECT_TRUE(Contains(lib, "R_PIN IN 12 0.01\nC_PIN 0 IN 1e-15\n"));
  // Table sub-circuits: voltage-source tables for the pin models, clamps extended to twice
  // the supply when their table stops below it.
  EXPECT_TRUE(Contains(lib, ".SUBCKT BUF_TYPVCC_PULLUP 1 2 3 4\nE1 1 2 TABLE {V(3,4)} = \n+-3.3,0.132\n")) << lib;
  EXPECT_TRUE(Contains(lib, ".SUBCKT RCV_MAXVCC_GND_CLAMP 1 2 3 4\nG1 1 2 TABLE {V(3,4)} = \n+-3.3,-0.5\n+-1,-0.1\n+-0.6,1e-15\n"
                       "+0,1e-15\n+3.3,1e-15\n+7.2,1p ;added\n"))
      << lib;
  // One bench per driver corner; the input has none.
  EXPECT_TRUE(Contains(lib, "*** TEST CIRCUIT FOR DRIVING THE BUFFER.\nV0 IN0 0 PULSE (0 2.2 8e-11 2e-10 2e-10 4e-09 8e-09)\n")) << lib;
  EXPECT_TRUE(Contains(lib, "X0 IN0 EN0 BUF_1_TYPVCC VCC0 VEE0 BUF_1_TYPVCC\nVC0 VCC0 0 3.3\nVE0 VEE0 0 0\n"));
  EXPECT_EQ(CountOf(lib, " PULSE ("), 3);
  EXPECT_TRUE(Contains(lib, ".PLOT TRAN V([IN0]) V([BUF_1_TYPVCC])\n.PLOT TRAN V([IN1]) V([BUF_1_MINVCC])\n"
                       ".PRINT TRAN V([IN2]) V([BUF_1_MAXVCC])\n.END\n"));
}

TEST_F(IbisSpiceModelTest, GoldenFileWritesDriversUnderTheirFixture) {
  const std::string lib = Translate(1);
  EXPECT_TRUE(Contains(lib, "* Output Buffer Models:\n*    BUF_TYPVCC_LOWVFIX\n*    BUF_MINVCC_LOWVFIX\n")) << lib;
  EXPECT_FALSE(Contains(lib, "RCV_"));
  EXPECT_FALSE(Contains(lib, "_HIGHVFIX\n"));  // one rising waveform: no second variant
  // The fixture sits at the pin inside the model: 50 ohm to ground.
  EXPECT_TRUE(Contains(lib, ".SUBCKT BUF_TYPVCC_LOWVFIX IN EN OUT VCC VEE\n"));
  EXPECT_TRUE(Contains(lib, "C_COMP OUT VEE 1e-15\nR_COMP OUT VEE 1e+12\n"));
  EXPECT_TRUE(Contains(lib, "R_FIXTURE OUT 0 50\n"));
  EXPECT_TRUE(Contains(lib, "*\n.SUBCKT PWL_BUF_TYPVCC_LOWVFIX IN OUT;for debug\n"
                       "V1 RISE 0 DC  0 AC 1 0 PWL NOBRKPNTS TRIGGER={V(IN)>=2.02} \n+0,0\n+2e-10,0.2\n"))
      << lib;
  EXPECT_TRUE(Contains(lib, "XP0 IN0 BUF_TYPVCC_LOWVFIXS PWL_BUF_TYPVCC_LOWVFIX\n"));
  EXPECT_TRUE(Contains(lib, ".PLOT TRAN V([IN0]) V([BUF_TYPVCC_LOWVFIX]) V([BUF_TYPVCC_LOWVFIXS])\n"));
  // The solver's simulation file: the rising and falling benches with their fixtures. It
  // had a name of this process's own and is gone once its run is done.
  const std::string sim = g_simulationText;
  for (const auto& entry : std::filesystem::directory_iterator(home.path() / "data"))
    EXPECT_EQ(entry.path().filename().string().find("$IBIS2$"), std::string::npos) << entry.path();
  EXPECT_TRUE(Contains(sim, "****** RISING CURVE 1 0\nXGPUR1 0 10 VCC 1 Pullup\n")) << sim;
  EXPECT_TRUE(Contains(sim, "C_COMP1 0 OUTA2 1e-15\nR_COMP1 0 OUTA2 1e+12\nR_FIXTURE1 OUTA2 0 50\nXVR1 1 0 PWLR1\nVIOR1 1 OUTA2 0\n"));
  EXPECT_TRUE(Contains(sim, "V47 VCC 0 3.3\nV46 VEE 0 0\nV48 PCC 0 3.3\nV49 GCC 0 0\n"));
  EXPECT_TRUE(Contains(sim, ".SUBCKT PULLUP 1 2 3 4\nR1 1 2 1\nG1 1 2 TABLE {V(3,4)} = "));
  // Waveforms end at 2 ns: stop 1e-8 (5 x 2 ns), step 5e-11; one pair of waveforms.
  EXPECT_TRUE(Contains(sim, ".TRAN 5e-11 1e-08 0 5e-11\n"));
  EXPECT_EQ(CountOf(sim, ".PLOT TRAN\n"), 4);
  EXPECT_TRUE(Contains(sim, "+ (1-(I(VIOF1)+I(XGPCF1.G1)+I(XGCF1.G1)+I(XGPDF1.G1))/(I(XGPDF1.G1)-I(XGPUF1.G1)))\n"));
}

TEST_F(IbisSpiceModelTest, OutputThatCannotBeCreatedIsReported) {
  std::string output = (home.path() / "no such folder" / "x.lib").string();
  EXPECT_EQ(TranslateIbisFile((home.path() / "buffer.ibs").string(), output, 0, false), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 1u);
  // The message names the output (not a temporary of the writer) and why it failed.
  EXPECT_TRUE(Contains(ui.messages[0].text, "The file " + output + " could not be written: No such file"))
      << ui.messages[0].text;
  EXPECT_FALSE(std::filesystem::exists(home.path() / "no such folder"));
}

// buffer.ibs edited: the waveforms taken out, and the input model's type changed.
std::string EditedBuffer(const std::string& inputType) {
  std::string text = test::ReadBytes(TestDataDir() / "translate" / "ibis_spice" / "buffer.ibs");
  const std::size_t from = text.find("[Rising Waveform]"), to = text.find("|\n[Model]          rcv");
  text.erase(from, to - from);
  const std::size_t type = text.find("Model_type       Input");
  text.replace(type, std::string("Model_type       Input").size(), "Model_type       " + inputType);
  return text;
}

TEST_F(IbisSpiceModelTest, RampAloneGivesHundredPointWaveformsAndUnsupportedTypesAreNamed) {
  std::ofstream(home.path() / "buffer.ibs", std::ios::binary | std::ios::trunc) << EditedBuffer("Open_sink");
  const std::string lib = Translate(0);
  // The ramp's 20-80 % edge (1.32 V in 0.6 ns) stretched to the whole swing: 2.2 V in 1 ns.
  const std::string sim = g_simulationText;
  EXPECT_TRUE(Contains(sim, "R_FIXTURE1 OUTA2 0 50\n")) << sim;
  const std::size_t pwl = sim.find(".SUBCKT PWLR1 1 2\n");
  ASSERT_NE(pwl, std::string::npos) << sim;
  const std::string rising = sim.substr(pwl, sim.find(".ENDS PWLR1", pwl) - pwl);
  EXPECT_EQ(CountOf(rising, "\n+"), 100);
  EXPECT_TRUE(Contains(rising, "\n+0,0\n+1e-11,0.022\n")) << rising;
  EXPECT_TRUE(Contains(rising, "\n+9.9e-10,2.178\n")) << rising;
  const std::size_t fall = sim.find(".SUBCKT PWLF1 1 2\n");
  ASSERT_NE(fall, std::string::npos);
  EXPECT_TRUE(Contains(sim.substr(fall), "PWL \n+0,2.178\n")) << sim.substr(fall, 200);
  // Open_sink is not written: one line in the summary pass, one in the models.
  EXPECT_EQ(CountOf(lib, "*** Incomplete Model=rcv type=Open_sink pin=3\n"), 2) << lib;
  EXPECT_FALSE(Contains(lib, ".SUBCKT RCV_"));
}

TEST_F(IbisSpiceModelTest, BenchesDriveOnlyDrivers) {
  // The input model given pull-up and pull-down tables as well.
  std::string text = test::ReadBytes(TestDataDir() / "translate" / "ibis_spice" / "buffer.ibs");
  const std::size_t at = text.find("[GND Clamp]", text.find("Model_type       Input"));
  text.insert(at, "[Pulldown]\n0 0 0 0\n1 0.01 0.01 0.01\n[Pullup]\n0 0 0 0\n1 -0.01 -0.01 -0.01\n");
  std::ofstream(home.path() / "buffer.ibs", std::ios::binary | std::ios::trunc) << text;
  const std::string golden = Translate(1);
  EXPECT_EQ(CountOf(golden, " PULSE ("), 3) << golden;  // the driver's three corners
  EXPECT_FALSE(Contains(golden, "RCV_"));
  const std::string standard = Translate(0);
  EXPECT_EQ(CountOf(standard, " PULSE ("), 3) << standard;
  EXPECT_TRUE(Contains(standard, ".SUBCKT RCV_3_TYPVCC IN VCC VEE\n"));
}

TEST(IbisSpiceValues, RoundToOneDigit) {
  const double cases[][2] = {{2e-8, 2e-8}, {1.5e-9, 2e-9}, {-2.5, -3}, {0.0, 0.0}, {94, 90}, {96, 100}, {4e-9 * 5, 2e-8}};
  for (const auto& c : cases) EXPECT_NEAR(RoundToOneDigit(c[0]), c[1], std::fabs(c[1]) * 1e-12) << c[0];
}

TEST(IbisSpiceValues, MultiLineCommentsLineUpUnderTheirValue) {
  std::string out;
  WriteMultiLineComment(out, "* Notes:        %s\n", "");
  EXPECT_EQ(out, "");
  WriteMultiLineComment(out, "* Notes:        %s\n", "one\ntwo");
  EXPECT_EQ(out, "* Notes:        one\n*               two\n");
}

// Builds a table from (x, y) rows with all corners equal.
std::unique_ptr<IbisTable> TableOfRows(const std::vector<std::pair<double, double>>& rows) {
  auto t = std::make_unique<IbisTable>();
  for (auto [x, y] : rows) {
    RNGP* p = new RNGP;
    p->x = x;
    p->xState = kValueGiven;
    p->typ = p->min = p->max = y;
    p->typState = p->minState = p->maxState = kValueGiven;
    p->prev = t->last;
    (t->last ? t->last->next : t->first) = p;
    t->last = p;
  }
  NormalizeIbisTable(t->first);
  return t;
}

TEST(IbisSpiceValues, TableTextExtendsClampsAndDropsAllZeroTables) {
  const double vcc = 5.0;
  auto rising = TableOfRows({{-5, -1}, {0, 0}, {2, 0}});
  EXPECT_EQ(FormatIbisTableText(rising->first, kCornerTyp, &vcc, true), "\n+-5,-1\n+0,1e-15\n+2,1e-15\n+10,1p ;added");
  auto falling = TableOfRows({{2, 0}, {0, 0}, {-5, -1}});
  EXPECT_EQ(FormatIbisTableText(falling->first, kCornerTyp, &vcc, false), "\n+10,1p ;added\n+2,0\n+0,0\n+-5,-1");
  auto zero = TableOfRows({{0, 0}, {1, 0}});
  EXPECT_EQ(FormatIbisTableText(zero->first, kCornerTyp, &vcc, true), "");
  auto wide = TableOfRows({{-5, -1}, {6, 1}});
  EXPECT_EQ(FormatIbisTableText(wide->first, kCornerTyp, &vcc, true), "\n+-5,-1\n+6,1");
}

TEST(IbisSpiceValues, NaBetweenValuesIsInterpolatedButNotInTheFirstRow) {
  auto t = TableOfRows({{0, 1}, {1, 0}, {3, 4}});
  t->first->next->typState = kValueNA;  // row at 1 V: NA
  t->first->minState = kValueNA;        // first row's min: NA
  NormalizeIbisTable(t->first);
  EXPECT_EQ(t->first->next->typState, kValueGiven);
  EXPECT_DOUBLE_EQ(t->first->next->typ, 1 + (4 - 1) * (1.0 / 3.0));
  EXPECT_EQ(t->first->minState, kValueNA);
  EXPECT_DOUBLE_EQ(t->first->next->xMaxCorner, 1.0);
}

}  // namespace
}  // namespace qv::test
