// The transfer function through the program (`quasivolt circuit /TF` on the text's .TF
// statement): against closed forms, ngspice's .tf of the same netlists
// (tests/data/app/reference) and the program's own AC small-signal answer.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"
#include "tests/app/reference_compare.h"

namespace qv {
namespace {

struct TransferResults {
  std::string transfer, input, output;  // the texts after "=", empty when a line is missing
};

// The value of "Name =value" lines of the printed result text.
std::string ResultLine(const std::string& output, const std::string& name) {
  const std::string key = name + " =";
  const std::size_t at = output.find(key);
  if (at == std::string::npos) return {};
  const std::size_t start = at + key.size();
  return output.substr(start, output.find('\n', start) - start);
}

TransferResults Parse(const test::ProgramRun& run) {
  return {ResultLine(run.output, "Transfer Function"), ResultLine(run.output, "Input Impedance"),
          ResultLine(run.output, "Output Impedance")};
}

// The printed gain, input and output impedance against ngspice's, within `relative`.
void ExpectTransferReference(const TransferResults& r, const std::string& name, double relative) {
  const auto reference = test::ReadReferenceRows(name);
  ASSERT_EQ(reference.size(), 1u);
  const double expected[3] = {reference[0][1], reference[0][2], reference[0][3]};
  const std::string* texts[3] = {&r.transfer, &r.input, &r.output};
  for (int i = 0; i < 3; ++i) {
    ASSERT_FALSE(texts[i]->empty()) << name << " result " << i;
    EXPECT_NEAR(std::stod(*texts[i]), expected[i], relative * std::fabs(expected[i])) << name << " result " << i;
  }
}

TEST(TransferFunction, DividerMatchesItsClosedFormAndNgspice) {
  test::TempHome home;
  const test::ProgramRun run =
      test::RunProgram(test::TestDataDir() / "app" / "reference" / "divider_tf.cir", "/TF");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  EXPECT_NE(run.output.find("Output Expression =V(OUT)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Input Source Name =V1"), std::string::npos) << run.output;
  const TransferResults r = Parse(run);
  EXPECT_EQ(r.transfer, "0.25");
  EXPECT_EQ(r.input, "4000");
  EXPECT_EQ(r.output, "750");
  ExpectTransferReference(r, "divider_tf", 1e-6);
}

TEST(TransferFunction, BjtAmplifierMatchesNgspice) {
  test::TempHome home;
  const test::ProgramRun run =
      test::RunProgram(test::TestDataDir() / "app" / "reference" / "bjt_amplifier_tf.cir", "/TF");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  ExpectTransferReference(Parse(run), "bjt_amplifier_tf", 1e-4);
}

// The perturbed solutions are linear responses of one refined operating point: a Newton
// tolerance fifty times the default moves none of the three results.
TEST(TransferFunction, ALooseNewtonToleranceDoesNotSwampTheQuotients) {
  test::TempHome home;
  std::string text = test::ReferenceCircuitText("bjt_amplifier_tf");
  text.insert(text.find(".TF"), ".OPTIONS RELTOL=0.05 VNTOL=1e-3 ABSTOL=1e-9\n");
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "loose.cir", text, "/TF");
  ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
  ExpectTransferReference(Parse(run), "bjt_amplifier_tf", 1e-4);
}

// The quotient is the small-signal gain: the program's own AC run at 1 Hz (the circuit
// has no capacitance) gives the same number.
TEST(TransferFunction, GainIsTheSmallSignalAnswer) {
  test::TempHome home;
  std::string text = test::ReferenceCircuitText("bjt_amplifier_tf");
  const test::ProgramRun tf = test::RunProgramOnText(home.path(), "tf.cir", text, "/TF");
  ASSERT_EQ(tf.exitStatus, 0) << tf.output << tf.messages;
  const std::size_t source = text.find("VIN IN 0 DC 1.5");
  ASSERT_NE(source, std::string::npos);
  text.replace(source, 15, "VIN IN 0 DC 1.5 AC 1");
  text.insert(text.find(".TF"), ".OPTIONS NUMDGT=10\n.AC LIN 2 1 2\n.PRINT AC VR(C) VI(C)\n");
  const test::ProgramRun ac = test::RunProgramOnText(home.path(), "ac.cir", text, "/A");
  ASSERT_EQ(ac.exitStatus, 0) << ac.output << ac.messages;
  const auto rows = test::ValueTableRows(ac.output);
  ASSERT_FALSE(rows.empty()) << ac.output;
  const double gain = std::stod(Parse(tf).transfer);
  EXPECT_NEAR(rows[0][1], gain, 1e-5 * std::fabs(gain));
  EXPECT_NEAR(rows[0][2], 0.0, 1e-9);
}

struct Case {
  const char* name;
  const char* circuit;  // without the title line
  const char* transfer;
  const char* input;
  const char* output;   // nullptr: no output impedance line
};

// Sources of every kind the calculation qualifies, outputs of each form.
TEST(TransferFunction, SourceKindsAndOutputForms) {
  const Case cases[] = {
      // A current source into R: its voltage measures the input impedance, R itself.
      {"current source input", "I1 0 A DC 1M\nR1 A 0 2K\n.TF V(A) I1\n", "2000", "2000", "2000"},
      // The current of a voltage source as output: that source is stepped for the output
      // impedance (the load it drives, in series with the divider's output).
      {"current output", "V1 IN 0 DC 1\nR1 IN OUT 1K\nR2 OUT 0 1K\nV2 OUT2 0 DC 0\nR3 OUT OUT2 500\n.TF I(V2) V1\n",
       "0.0005", "1333.33", "1000"},
      // The current of a current source has no output impedance.
      {"current source output", "V1 IN 0 DC 1\nR1 IN 0 1K\nI2 0 IN DC 1M\n.TF I(I2) V1\n", "0", "1000", nullptr},
      // A node a source holds has no output impedance left.
      {"held output", "V1 IN 0 DC 1\nR1 IN 0 1K\n.TF V(IN) V1\n", "1", "1000", "0"},
      // A voltage between two nodes; the source is a sine source (its DC offset is stepped).
      {"node pair", "V1 IN 0 SIN(2 1 1K)\nR1 IN A 1K\nR2 A B 1K\nR3 B 0 2K\n.TF V(A,B) V1\n", "0.25", "4000",
       "750"},
      // Two sources whose names share their first 60 characters: the second is meant (a
      // name cut at 50 characters found the first, 0.545455).
      {"long source names",
       "VSOURCE_OF_A_DEEP_HIERARCHY_WITH_A_NAME_LONGER_THAN_FIFTY_CHARS_A IN1 0 DC 1\n"
       "VSOURCE_OF_A_DEEP_HIERARCHY_WITH_A_NAME_LONGER_THAN_FIFTY_CHARS_B IN2 0 DC 1\n"
       "R1 IN1 OUT 1K\nR2 IN2 OUT 2K\nR3 OUT 0 3K\n"
       ".TF V(OUT) VSOURCE_OF_A_DEEP_HIERARCHY_WITH_A_NAME_LONGER_THAN_FIFTY_CHARS_B\n",
       "0.272727", "2750", "545.455"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempHome home;
    const test::ProgramRun run =
        test::RunProgramOnText(home.path(), "case.cir", std::string("case\n") + c.circuit + ".END\n", "/TF");
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
    const TransferResults r = Parse(run);
    EXPECT_EQ(r.transfer, c.transfer);
    EXPECT_EQ(r.input, c.input);
    if (c.output) EXPECT_EQ(r.output, c.output);
    else EXPECT_EQ(run.output.find("Output Impedance"), std::string::npos) << run.output;
  }
}

// A SPICE text's .STEP and .MC statements are installed anew by every compile: the
// calculation runs the circuit at its nominal values all the same, whether the stepped
// parameter is used (R2 = {RX}, nominal 1k) or not (the 2k/1k divider: 1/3, 3000, 666.667).
TEST(TransferFunction, SteppingAndMonteCarloStatementsLeaveTheNominalCircuit) {
  const char* const kCircuits[] = {
      "V1 IN 0 DC 1\nR1 IN OUT 2K\nR2 OUT 0 1K\n.PARAM RX=1\n.STEP PARAM RX LIST 1\n.TF V(OUT) V1\n",
      "V1 IN 0 DC 1\nR1 IN OUT 2K\nR2 OUT 0 {RX}\n.PARAM RX=1K\n.STEP PARAM RX LIST 5K 7K\n.TF V(OUT) V1\n",
      "V1 IN 0 DC 1\nR1 IN OUT 2K\nR2 OUT 0 1K\n.STEP R1 LIST 1K 5K\n.TF V(OUT) V1\n",
      "V1 IN 0 DC 1\nR1 IN OUT RTOL 2K\nR2 OUT 0 1K\n.MODEL RTOL RES (R=1 LOT=20%)\n.MC 5 GAUSS SEED=1\n"
      ".TF V(OUT) V1\n",
  };
  for (const char* circuit : kCircuits) {
    SCOPED_TRACE(circuit);
    test::TempHome home;
    const test::ProgramRun run =
        test::RunProgramOnText(home.path(), "stepped.cir", std::string("stepped divider\n") + circuit + ".END\n", "/TF");
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.messages;
    const TransferResults r = Parse(run);
    EXPECT_EQ(r.transfer, "0.333333");
    EXPECT_EQ(r.input, "3000");
    EXPECT_EQ(r.output, "666.667");
  }
}

TEST(TransferFunction, AMissingSourceOrStatementIsSaid) {
  test::TempHome home;
  const test::ProgramRun bad = test::RunProgramOnText(
      home.path(), "bad.cir", "bad source\nV1 IN 0 DC 1\nR1 IN 0 1K\n.TF V(IN) R1\n.END\n", "/TF");
  EXPECT_EQ(bad.exitStatus, 1);
  EXPECT_EQ(Parse(bad).transfer, "Bad source.");
  EXPECT_EQ(bad.output.find("Input Impedance"), std::string::npos) << bad.output;
  EXPECT_NE(bad.messages.find("'R1' is not an independent source"), std::string::npos) << bad.messages;
  const test::ProgramRun none =
      test::RunProgramOnText(home.path(), "none.cir", "no statement\nV1 IN 0 DC 1\nR1 IN 0 1K\n.END\n", "/TF");
  EXPECT_EQ(none.exitStatus, 1);
  EXPECT_NE(none.messages.find("no .TF statement"), std::string::npos) << none.messages;
}

}  // namespace
}  // namespace qv
