// The generic semiconductor models the program ships in NOM.LIB, read from there by the
// program itself: the diodes, bipolars, JFETs and MOSFETs against ngspice on the same
// models (tests/data/app/reference/generic_models_dc, make_reference.sh there); the GaAs
// FET against its own drain-current law; the IGBT, which no reference simulator has,
// against what the model's figures make of it (off below its threshold, amperes above).
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "tests/app/program_run.h"
#include "tests/app/reference_compare.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

TEST(GenericModels, DiodesBipolarsAndFetsFollowTheReference) {
  test::CompareProgramRun("generic_models_dc", "/D", 1e-3);
}

// The GaAs FET at VGS = 0 and 5 V on the drain. Curtice's law with the model's source and
// drain resistances: Id = BETA (Vgs' - VTO)^2 (1 + LAMBDA Vds') tanh(ALPHA Vds'), where
// Vgs' = -Id RS and Vds' = 5 - Id (RS + RD); solved here by repetition.
TEST(GenericModels, TheGaasFetFollowsItsDrainCurrentLaw) {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(
      home.path(), "gasfet.ckt",
      "GaAs FET at zero gate voltage\n.LIB\nVD D 0 DC 5\nB1 D 0 0 GENERIC_GASFET\n.OPTIONS NUMDGT=10\n"
      ".DC VD 4 5 1\n.PRINT DC I(VD)\n.END\n",
      "/D");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  ASSERT_FALSE(rows.empty()) << run.output;
  ASSERT_EQ(rows.back()[0], 5.0);
  const double beta = 20e-3, vto = -1.5, alpha = 2, lambda = 0.05, rs = 1, rd = 1;
  double id = 0;
  for (int i = 0; i < 200; ++i) {
    const double vgs = -id * rs, vds = 5 - id * (rs + rd);
    id = beta * (vgs - vto) * (vgs - vto) * (1 + lambda * vds) * std::tanh(alpha * vds);
  }
  EXPECT_NEAR(-rows.back()[1], id, 1e-4 * id);
}

// The IGBT with its collector at 2 V: below the threshold
// of 4.7 V it blocks, with 15 V on the gate it carries amperes (the model's 0.1 cm^2 of
// area and KP of 0.38 A/V^2 for the MOS channel).
TEST(GenericModels, TheIgbtBlocksBelowItsThresholdAndConductsAbove) {
  test::TempHome home;
  struct Case {
    const char* gate;
    double lowest, highest;
  };
  for (const Case& c : {Case{"3", 0.0, 1e-3}, Case{"15", 1.0, 30.0}}) {
    SCOPED_TRACE(c.gate);
    // A Z line is an IGBT in the PSpice dialect (a GaAs FET in the others): the trailer says so.
    const std::string text = std::string("IGBT at 2 V\n.LIB\nVCE C 0 DC 2\nVGE G 0 DC ") + c.gate +
                             "\nZ1 C G 0 GENERIC_IGBT\n.OPTIONS NUMDGT=10\n.DC VCE 1 2 1\n.PRINT DC I(VCE)\n.END\n"
                             ";$SpiceType=PSPICE\n";
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "igbt.ckt", text, "/D");
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
    const auto rows = test::ValueTableRows(run.output);
    ASSERT_FALSE(rows.empty()) << run.output;
    ASSERT_EQ(rows.back()[0], 2.0);
    EXPECT_GE(-rows.back()[1], c.lowest);
    EXPECT_LE(-rows.back()[1], c.highest);
  }
}

}  // namespace
}  // namespace qv
