// The [Model] group: name, sub-parameters, range keywords and the checks of a model; its
// I-V tables, [Ramp] and waveforms.
#include <gtest/gtest.h>

#include "tests/translate/ibis_message_cases.h"
#include "translate/ibis/ibis_root.h"

namespace qv::test {
namespace {

using namespace qv::ibis;

// An Output model m (lines 4 to 9) that passes its checks; what follows starts on line 10.
const std::string kOutput =
    "[Model] m\nModel_type Output\nC_comp 1p 1p 1p\n[Voltage Range] 3 3 3\n[Ramp]\ndV/dt_r 1/1n 1/1n 1/1n\n";

TEST(IbisModel, NameAndSubParameters) {
  // One character more than the 20 that a name may have.
  const std::string longName(21, 'q');
  // The item counts in the messages do not share one basis. "Vmeas = 1 2" counts as 4 because the
  // name and the equals sign are included, while "[Pulldown Reference] 1 2 3 4" counts as 4 from
  // its values alone. Columns are typical, minimum, maximum: "C_comp 5p 6p 4p" warns twice, as 6p
  // is not the smallest and 4p not the largest, and "[GND Clamp Reference] 5 1 2" warns because 5
  // lies outside 1 to 2.
  RunMessageCases({
      {"no name", Ibs("[Model]\n"), {E(4, "'Model' Keyword Missing name")}},
      {"two names", Ibs("[Model] a b\n"), {E(4, "Incorrect Number of Line Items (2) For Keyword Model: Expecting 1")}},
      {"reserved name", Ibs("[Model] NC\n"), {E(4, "Invalid Model Name (\"NC\"); Reserved Word.")}},
      {"name used twice", Ibs("[Model] m\n[Model] m\n"), {E(5, "Model Name Previously Defined (\"m\")")}},
      {"long name", Ibs("[Model] " + longName + "\n[Model] " + longName + "\n"),
       {E(4, "Model Name Over 20 Characters Long"), E(5, "Model Name Over 20 Characters Long")}},
      {"type in lower case", Ibs("[Model] m\nModel_type input\nVinl = 1\n"),
       {E(5, "Invalid Model_type (\"input\") (try \"Input\")"),
        W(6, "Vinl should not be specified for model type No Type")}},
      {"type lines", Ibs("[Model] m\nModel_type = Input\n[Model] n\nModel_type\n[Model] o\nModel_type Input Output\n"),
       {E(5, "Invalid Model_type Line"), E(7, "'Model_type' Subparameter Missing Setting"),
        E(9, "Incorrect Number of Line Items (3) For Model_type: Expecting 2")}},
      {"Series in a 2.x file", Ibs2("[Model] m\nModel_type Series\n"), {E(5, "Invalid Model_type (\"Series\")")}},
      {"polarity and enable", Ibs("[Model] m\nPolarity Inverting\nPolarity Inverting\nEnable high\n"),
       {E(6, "Polarity Already Defined For Model 'm'"), E(7, "Invalid Enable (\"high\")")}},
      {"measurement load of an input", Ibs("[Model] m\nVmeas = 1\nModel_type Input\nCref = 1p\n"),
       {W(7, "Cref should not be specified for model type Input")}},
      {"single value lines",
       Ibs("[Model] m\nModel_type I/O\nVinl 0.8\nVinh = x\nVmeas = 1 2\nCref x 1\nRref = 50\nRref = 60\n"),
       {E(6, "Invalid Vinl Line"), E(7, "Invalid Vinh Value (\"x\")"),
        E(8, "Incorrect Number of Line Items (4) For Vmeas: Expecting 3"), E(9, "Invalid Cref Line"),
        E(11, "Rref Already Defined For Model 'm'")}},
      {"C_comp", Ibs("[Model] m\nC_comp NA 1p 2p\n[Model] n\nC_comp 5p 6p 4p\nC_comp 1p 1p 1p\n"),
       {E(5, "'NA' Not Allowed For Typical Value"), W(7, "Model n: C_comp min value is not the smallest value listed"),
        W(7, "Model n: C_comp max value is not the largest value listed"), E(8, "C_comp Already Defined For Model 'n'")}},
      {"unknown sub-parameter", Ibs("[Model] m\nFoo 1\n"), {E(5, "Unknown Line Among Model Data")}},
      {"required sub-parameters", Ibs("[Model] m\n[Model] n\nModel_type Input\nC_comp 1p 1p 1p\n"),
       {E(0, "Model 'm': Model_type Not Defined"), E(0, "Model 'm': C_comp Not Defined"),
        E(0, "Model 'n': Model_type 'Input' must have Vinl set"), E(0, "Model 'n': Model_type 'Input' must have Vinh set")}},
      {"range keywords",
       Ibs(kOutput + "[Voltage Range] 3 3 3\n[Temperature Range] NA 1 1\n[Pullup Reference] 1\n[Pulldown Reference] 1 2 3 4\n"
                     "[GND Clamp Reference] 5 1 2\n[TTgnd] -1n -1n -1n\n"),
       {E(10, "Voltage_Range Already Defined For Model 'm'"), E(11, "'NA' Not Allowed For Typical Value"),
        E(12, "No minimum Value Was Provided for Pullup_Reference"),
        E(12, "No maximum Value Was Provided for Pullup_Reference"),
        E(13, "Incorrect Number of Line Items (4) For Pulldown_Reference: Expecting 3"),
        W(14, "Typ value is not in between Min and Max "), E(15, "TTgnd Typical value should be > 0"),
        E(15, "TTgnd Min value should be > 0"), E(15, "TTgnd Max value should be > 0")}},
      {"Series_switch reference after [On]",
       Ibs("[Model] m\nModel_type Series_switch\nC_comp 1p 1p 1p\n[On]\n[R Series] 1 1 1\n[Voltage Range] 1 1 1\n"),
       {E(9, "Model 'm' is of type Series_switch. Voltage_Range should be defined before the [On] and [Off] sections")}},
      {"[Model Spec] late", Ibs(kOutput + "[Model Spec]\nVmeas 1 1 1\n"),
       {E(10, "[Model Spec] should be specified immediately after all the subparameters of a model and before the other keywords of a model")}},
      {"data after a keyword without data", Ibs(kOutput + "[Rgnd] 1 1 1\n1 2 3\n"), {E(11, "Expecting Keyword.  Invalid Line")}},
      {"model keyword without a model", Ibs("[Component] C\n[Ramp]\ndV/dt_r 1/1n 1/1n 1/1n\n"),
       {E(5, "Orphan Model keyword."), E(6, "Orphan data line keyword.")}},
  });
}

TEST(IbisModel, EndOfModelChecks) {
  // The body of a Series model without its [Model] line. The [R Series] line gives it series data,
  // so the case that uses it is about the parts added behind it.
  const std::string series = "Model_type Series\nC_comp 1p 1p 1p\n[Voltage Range] 1 1 1\n[R Series] 1 1 1\n";
  // In a Series model, [Ramp], [Pullup] and [TTgnd] are errors but [Model Spec] is only a warning.
  // The spec case writes its model out in full, since the spec has to stand before [Voltage Range]
  // and cannot be appended to the shared body. A Series_switch without sets gets one entry for
  // [On] and one for [Off].
  RunMessageCases({
      {"terminator keywords", Ibs(kOutput + "[Rgnd] 1 1 1\n[Rac] 1 1 1\n"),
       {E(0, "Model 'm': Rgnd is set when Model_type is not Terminator"),
        E(0, "Model 'm': Rac is set when Model_type is not Terminator"), E(0, "Model 'm': Cac must be defined when Rac is")}},
      {"Cac without Rac", Ibs("[Model] m\nModel_type Terminator\nC_comp 1p 1p 1p\n[Voltage Range] 1 1 1\n[Cac] 1p 1p 1p\n"),
       {E(0, "Model 'm': Rac must be defined when Cac is")}},
      {"no voltage range", Ibs("[Model] m\nModel_type Output\nC_comp 1p 1p 1p\n[POWER Clamp Reference] 3 3 3\n"),
       {E(0, "Model 'm': Pullup Reference Required when No Voltage Range is Specified"),
        E(0, "Model 'm': Pulldown Reference Required when No Voltage Range is Specified"),
        E(0, "Model 'm': GND Clamp Reference Required when No Voltage Range is Specified"),
        E(0, "Model 'm': Ramp Not Defined")}},
      {"series model parts", Ibs("[Model] m\n" + series + "[Ramp]\ndV/dt_r 1/1n 1/1n 1/1n\ndV/dt_f 1/1n 1/1n 1/1n\n"
                                                          "[Pullup]\n0 0 0 0\n1 1 1 1\n[TTgnd] 1n 1n 1n\n"),
       {E(0, "Model 'm': Ramp Not Allowed for Series and Series_switch"),
        E(0, "Model 'm': Pullup is not allowed when Model_type is Series"),
        E(0, "Model 'm': TTgnd is not allowed when Model_type is Series")}},
      {"series model spec", Ibs("[Model] m\nModel_type Series\nC_comp 1p 1p 1p\n[Model Spec]\nVinh 1 1 1\n"
                                "[Voltage Range] 1 1 1\n[R Series] 1 1 1\n"),
       {W(0, "Model 'm': Model Spec is not allowed when Model_type is Series")}},
      {"switch without its sets", Ibs("[Model] m\nModel_type Series_switch\nC_comp 1p 1p 1p\n[Voltage Range] 1 1 1\n"),
       {E(0, "Model m is of type Series_switch. [On] keyword is required"),
        E(0, "Model m is of type Series_switch. [Off] keyword is required")}},
  });
}

TEST(IbisModel, CurveTables) {
  // Receives 102 rows, for i from 0 to 101, with both voltage and current rising. That is two rows
  // above the limit of 100, which lets the test see that passing the limit is reported once only.
  std::string rows101;
  for (int i = 0; i < 102; ++i) rows101 += std::to_string(i) + " " + std::to_string(i) + "m " + std::to_string(i) + "m " +
                                           std::to_string(i) + "m\n";
  RunMessageCases({
      {"keyword line", Ibs(kOutput + "[Pulldown] x\n0 0 0 0\n1 1 1 1\n[Pulldown]\n0 0 0 0\n1 1 1 1\n"),
       {E(10, "Incorrect Number of Line Items (2) For Pulldown: Expecting 1"), E(13, "Pulldown Already Defined")}},
      {"rows", Ibs(kOutput + "[Pullup]\n0 1 1 1\n1 0.5 0.5 0.5\n0.5 0.2 0.2 0.2\nNA 0 0 0\n1 0\n"),
       {W(13, "Pullup Voltage data is non-monotonic"), E(14, "Voltage Value Cannot Be 'NA'"),
        E(15, "No minimum Value Was Provided for Pullup"), E(15, "No maximum Value Was Provided for Pullup"),
        W(15, "Value 1.000000e+00 repeated in the First Column")}},
      {"101 rows", Ibs(kOutput + "[Pulldown]\n" + rows101), {E(111, "More Than 100 Voltage Points Provided For Pulldown")}},
      {"one row", Ibs(kOutput + "[Pulldown]\n0 0 0 0\n"),
       {E(0, "Require at least 2 Voltage Points for Pulldown Beginning at Line 10")}},
      {"NA at the ends", Ibs(kOutput + "[Pulldown]\n0 NA 0 0\n1 1 NA 1\n"),
       {E(0, "First Typical Value Cannot Be 'NA' for Pulldown Beginning at Line 10"),
        E(0, "Last Minimum Value Cannot Be 'NA' for Pulldown Beginning at Line 10")}},
      {"direction of the current", Ibs(kOutput + "[Pulldown]\n0 1 1 1\n1 0 0 0\n"),
       {W(0, "Model m: Pulldown has Decreasing Current")}},
      {"clamp never crosses zero", Ibs(kOutput + "[GND Clamp]\n-1 -1 -1 -1\n0 -0.5 -0.5 -0.5\n1 -0.1 -0.1 -0.1\n"),
       {W(0, "Model m: GND Clamp : Typical value never becomes zero"),
        W(0, "Model m: GND Clamp : Minimum value never becomes zero"),
        W(0, "Model m: GND Clamp : Maximum value never becomes zero")}},
  });
  // A table with a single row, too short for the checks that compare rows.
  const std::string log = IbisCheckLogOfText(Ibs(kOutput + "[Pullup]\n0 1 1 1\n"));
  // The searched text spans two log entries: the end of the one about too few points and the start
  // of a "First" value error right after it.
  EXPECT_EQ(log.find("Beginning at Line 10\nERROR - First"), std::string::npos) << log;
  // The direction of the current must not be judged either, as one row has none.
  EXPECT_EQ(log.find("Current"), std::string::npos) << log;
  // Checked again for its tree, since the table above looks only at the log.
  IbisCheckLogOfText(Ibs(kOutput + "[Pulldown]\n" + rows101));
  const IBIS* root = IBIS_GetCurrent();
  ASSERT_TRUE(root && root->models && root->models->pulldown);
  // The count includes the rows past the limit, so the error does not end the counting at 100.
  EXPECT_EQ(root->models->pulldown->count, 102);
}

// Each slope is a ratio dV/dT with typical, minimum and maximum columns. In "dV/dt_f 1/1n 2 NA"
// the 2 has no dT part, so it is invalid as a value and also fails the tests that dV and dT are
// greater than 0. A slope that is never given is reported with the line of its [Ramp], 25 for
// model o.
TEST(IbisModel, Ramp) {
  const std::string model = "[Model] m\nModel_type Output\nC_comp 1p 1p 1p\n[Voltage Range] 3 3 3\n";  // lines 4-7
  RunMessageCases({
      {"keyword line", Ibs(model + "[Ramp] x\ndV/dt_r 1/1n 1/1n 1/1n\ndV/dt_f 1/1n 1/1n 1/1n\n[Ramp]\n"),
       {E(8, "Incorrect Number of Line Items (2) For Ramp: Expecting 1"), E(11, "Ramp Already Defined")}},
      {"slopes", Ibs(model + "[Ramp]\ndV/dt_r NA 1/1n 1/1n\ndV/dt_f 1/1n 2 NA\ndV/dt_f 1/1n 1/1n 1/1n\nFoo\n"),
       {E(9, "'NA' not allowed for dV/dt_r Typical value"), E(10, "Invalid dV/dt_f Minimum Value (\"2\")"),
        E(10, "dV must be greater than 0 in a Ramp specification"),
        E(10, "dT must be greater than 0 in a Ramp specification"), E(11, "dV/dt_f Already Defined For Model 'm'"),
        E(12, "Unknown Line Among Ramp Data")}},
      {"missing columns", Ibs(model + "[Ramp]\ndV/dt_r 1/1n\ndV/dt_f -1/1n 1/0 NA 1\n"),
       {E(9, "No minimum Value Was Provided for dV/dt_r"), E(9, "No maximum Value Was Provided for dV/dt_r"),
        E(10, "Incorrect Number of Line Items (4) For dV/dt_f: Expecting 3")}},
      {"load", Ibs(model + "[Ramp]\ndV/dt_r 1/1n 1/1n 1/1n\ndV/dt_f 1/1n 1/1n 1/1n\nR_load 50\n[Model] n\n" +
                   "Model_type Output\nC_comp 1p 1p 1p\n[Voltage Range] 3 3 3\n[Ramp]\ndV/dt_r 1/1n 1/1n 1/1n\n"
                   "dV/dt_f 1/1n 1/1n 1/1n\nR_load = 5k0\nR_load = 1\n[Model] o\nModel_type Output\nC_comp 1p 1p 1p\n"
                   "[Voltage Range] 3 3 3\n[Ramp]\ndV/dt_r 1/1n 1/1n 1/1n\nR_load = x\n"),
       {E(11, "Invalid Ramp R_load Line"), W(19, "Suspicious Ramp R_load Value (\"5k0\"); Numeric in Scale"),
        E(20, "R_load Already Defined For Model 'n'"), E(27, "Invalid R_load Value (\"x\")"),
        E(0, "dV/dt_f Not Defined For Ramp Beginning on Line 25")}},
  });
  // The slopes case has its bad column in dV/dt_f; this does the same for dV/dt_r.
  const std::string log = IbisCheckLogOfText(Ibs(model + "[Ramp]\ndV/dt_r 1/1n 2 NA\ndV/dt_f 1/1n 1/1n 1/1n\n"));
  // The invalid minimum and the NA maximum together must give one entry for the line, not one for
  // each column.
  EXPECT_EQ(CountLines(log, E(9, "dV must be greater than 0 in a Ramp specification")), 1) << log;
}

// Unlike the other tables, a model may have many waveforms of one kind, so both the rows in a
// table and the number of tables have a limit of 100.
TEST(IbisModel, Waveforms) {
  std::string rows101;
  // 101 rows, one above the limit, with times from 0n to 100n so that each is later than the one
  // before.
  for (int i = 0; i < 101; ++i) rows101 += std::to_string(i) + "n 0 0 0\n";
  std::string waveforms101;
  for (int i = 0; i < 101; ++i) waveforms101 += "[Rising Waveform]\nR_fixture = 50\nV_fixture = 0\n0 0 0 0\n1n 1 1 1\n";
  RunMessageCases({
      {"fixtures", Ibs(kOutput + "[Rising Waveform] x\nC_fixture = 1p\n0 0 0 0\nR_fixture = 50\nR_fixture = 60\nL_fixture 1n\n"
                                 "R_dut = x\nFoo\n1n 1 1 1\n"),
       {E(10, "Incorrect Number of Line Items (2) For Rising Waveform: Expecting 1"),
        E(13, "R_fixture specified after beginning of timing data"),
        E(14, "R_fixture specified after beginning of timing data"),
        E(14, "Duplicate definition for Rising Waveform R_fixture"), E(15, "Invalid Rising Waveform line"),
        E(16, "Invalid Rising Waveform Value (\"x\")"), E(17, "Unknown Line Among Rising Waveform Data"),
        E(0, "V_fixture Not Defined For Rising Waveform Beginning on Line 10")}},
      {"rows", Ibs(kOutput + "[Falling Waveform]\nR_fixture = 50\nV_fixture = 0\n0 NA 1 1\n0 1 1 1\nNA 0 0 0\n"),
       {E(14, "Time value did not increase"), E(15, "'NA' not allowed for Time value"),
        E(0, "First Typical Value Cannot Be 'NA' for Falling Waveform Beginning at Line 10")}},
      {"one row", Ibs(kOutput + "[Falling Waveform]\nR_fixture = 50\nV_fixture = 0\n0 1 1 1\n"),
       {E(0, "Require at least 2 Data Points for Falling Waveform Beginning at Line 10")}},
      {"101 rows", Ibs(kOutput + "[Rising Waveform]\nR_fixture = 50\nV_fixture = 0\n" + rows101),
       {E(113, "More than 100 data points provided for Rising Waveform table")}},
      {"101 waveforms", Ibs(kOutput + waveforms101), {E(510, "More than 100 Rising Waveforms are defined")}},
  });
}

}  // namespace
}  // namespace qv::test
