// The checks over a whole component file: waveform end points and Vmeas drive against
// the I-V tables (numbers worked out by hand below), clamp currents, open drain and open
// source tables, C_comp, ramp times, missing tables, package and pin parasitics, the
// first unreferenced model.
#include <gtest/gtest.h>

#include "tests/translate/ibis_message_cases.h"

namespace qv::test {
namespace {

// A 10-ohm pulldown and a 10-ohm pullup to 3.3 V, no clamps. With a 50-ohm load to 1 V
// the pulldown holds the pin at 1/6 V (V/10 = (1 - V)/50) and the pullup at 35/12 V
// ((V - 3.3)/10 = (1 - V)/50).
const std::string kDriver =
    "[Model] m\nModel_type Output\nC_comp 1p 1p 1p\n[Voltage Range] 3.3 3.3 3.3\n"
    "[Pulldown]\n-1 -0.1 -0.1 -0.1\n5 0.5 0.5 0.5\n[Pullup]\n-2 0.2 0.2 0.2\n4 -0.4 -0.4 -0.4\n"
    "[Ramp]\ndV/dt_r 1/1n 1/1n 1/1n\ndV/dt_f 1/1n 1/1n 1/1n\n";
// Pin 1 names model m, so a [Model] m put after this text counts as referenced. The clean logs
// below depend on that, as an unreferenced model brings a warning of its own.
const std::string kPins = kComponent + "[Pin] signal_name model_name\n1 S m\n";

// Builds a waveform table to append to a model. The fixture is the same 50 ohms to 1 V for which
// the crossings of kDriver were worked out, so changing it here means working them out again.
// Minimum and maximum are NA, which leaves only the TYP column to compare.
std::string Rising(const std::string& low, const std::string& high) {
  return "[Rising Waveform]\nR_fixture = 50\nV_fixture = 1\n0 " + low + " NA NA\n1n " + high + " NA NA\n";
}

// Takes each number as the text the log prints, padded to five characters (" 0.20", "13.14"), so a
// change in width or rounding fails the test as well as a wrong value. The line breaks, the
// indents and the lower-case v after the second voltage are part of the expected message.
std::string WaveformText(const char* low, const char* high, const char* pd, const char* pu, const char* pl,
                         const char* ph) {
  return std::string("Model m: The [Rising Waveform] \n      with [R_fixture]=50 Ohms and [V_fixture]=1V\n      has TYP "
                     "column DC endpoints of ") +
         low + "V and " + high + "v, but\n      an equivalent load applied to the model's I-V tables yields\n      "
                                 "different voltages (" +
         pd + "V and " + pu + "V),\n      a difference of " + pl + "% and " + ph + "%, respectively.";
}

TEST(IbisAfterParse, WaveformEndPoints) {
  // Ends at the crossings: nothing. 0.2 to 3.0 V: the high end is 1/12 V off, more than
  // 2 % of the 2.8 V swing and less than 10 %: a warning (20 % and 1/35). 0.2 to 3.3 V:
  // 0.383 V off, more than 10 % of 3.1 V: an error.
  const std::string exact = IbisCheckLogOfText(Ibs(kPins + kDriver + Rising("0.16666667", "2.9166667")));
  // Comparing the whole log proves that no other check objects to kPins and kDriver, so the
  // findings in the cases below come from the changed end points.
  EXPECT_EQ(exact, "QVIBIS V1.0\nErrors  : 0\n\nFile Passed\n");
  RunMessageCases({
      {"2 to 10 per cent", Ibs(kPins + kDriver + Rising("0.2", "3.0")),
       {W(0, WaveformText(" 0.20", " 3.00", " 0.17", " 2.92", "20.00", " 2.86"))}},
      {"over 10 per cent", Ibs(kPins + kDriver + Rising("0.2", "3.3")),
       {E(0, WaveformText(" 0.20", " 3.30", " 0.17", " 2.92", "20.00", "13.14"))}},
  });
}

// With 50 ohms to 1 V the driver moves the pin between 0.167 V and 2.917 V, and Vmeas has to lie
// inside that span. 1.65 V does; 3.0 V is above what the pullup reaches.
TEST(IbisAfterParse, VmeasDrive) {
  auto withVmeas = [&](const std::string& vmeas) {
    std::string driver = kDriver;
    // The new lines go in straight after Model_type, among the model's own parameters and ahead of
    // its first table keyword. If kDriver lost its C_comp line, find would return npos and insert
    // would throw std::out_of_range.
    driver.insert(driver.find("C_comp"), "Vmeas = " + vmeas + "\nRref = 50\nVref = 1\n");
    return Ibs(kPins + driver);
  };
  EXPECT_EQ(IbisCheckLogOfText(withVmeas("1.65")), "QVIBIS V1.0\nErrors  : 0\n\nFile Passed\n");
  // The three columns of kDriver hold the same currents, so the failure shows up once each for
  // TYP, MIN and MAX.
  RunMessageCases({
      {"pullup cannot reach Vmeas", withVmeas("3.0"),
       {W(0, "Model 'm': TYP VI curves cannot drive through Vmeas=3V\n          given load Rref=50 Ohms to Vref=1V"),
        W(0, "Model 'm': MIN VI curves cannot drive through Vmeas=3V\n          given load Rref=50 Ohms to Vref=1V"),
        W(0, "Model 'm': MAX VI curves cannot drive through Vmeas=3V\n          given load Rref=50 Ohms to Vref=1V")}},
  });
}

TEST(IbisAfterParse, ModelAndPackageChecks) {
  // The [Model] line is left out so that a case can choose the name and repeat the body for
  // several models. The pullup and pulldown are left out too, for the cases about missing tables.
  const std::string out = "Model_type Output\nC_comp 1p 1p 1p\n[Voltage Range] 3.3 3.3 3.3\n"
                          "[Ramp]\ndV/dt_r 1/1n 1/1n 1/1n\ndV/dt_f 1/1n 1/1n 1/1n\n";
  // Most values sit just past a limit. The MAX clamp column runs from -16 A at -2 V to 0 at 0 V,
  // which gives -12 A at -1.5 V. A ramp of 1/2m lasts 2 ms, or 2.000e+06 ns, and C_comp 2n is 2000
  // pF. Pin 2 has exactly 50 ohms, 1000 nH and 1000 pF and no expected line, because the limits
  // themselves are allowed. The advice on a missing table depends on Model_type: an Output is told
  // of open drain or open source, the open types to change the type.
  RunMessageCases({
      {"clamp current", Ibs(kPins + "[Model] m\n" + out + "[GND Clamp]\n-2 -1 -1 -16\n0 0 0 0\n"),
       {W(0, "Model 'm': Extreme currents present in MAX GND_Clamp VI Curve (-12A @ -1.5V)")}},
      {"open drain pullup", Ibs(kPins + "[Model] m\nModel_type Open_drain\nC_comp 1p 1p 1p\n[Voltage Range] 3 3 3\n"
                                        "[Ramp]\ndV/dt_r 1/1n 1/1n 1/1n\ndV/dt_f 1/1n 1/1n 1/1n\n[Pulldown]\n0 0 0 0\n1 1 1 1\n"
                                        "[Pullup]\n0 0 0 0\n1 1n 0 0\n"),
       {W(0, "Model 'm': Currents <> 0.0mA in 'Pullup' for Open_drain/Open_sink device")}},
      {"open source pulldown and no pullup",
       Ibs(kPins + "[Model] m\nModel_type Open_source\nC_comp 1p 1p 1p\n[Voltage Range] 3 3 3\n"
                   "[Ramp]\ndV/dt_r 1/1n 1/1n 1/1n\ndV/dt_f 1/1n 1/1n 1/1n\n[Pulldown]\n0 0 0 0\n1 1m 1m 1m\n"),
       {W(0, "Model 'm': Currents <> 0.0mA in 'Pulldown' for Open_source device"),
        W(0, "[Model] m has no description of the buffer's high state\n         DC drive characteristics (no [Pullup] "
             "table).  This warning\n         can be silenced by changing the Model_type or by adding a\n         "
             "[Pullup] table.")}},
      {"output without tables", Ibs(kPins + "[Model] m\n" + out),
       {W(0, "[Model] m has no description of the buffer's high state\n         DC drive characteristics (no [Pullup] "
             "table).  This warning\n         can be silenced by using an open drain Model_type or by\n         adding a "
             "[Pullup] table."),
        W(0, "[Model] m has no description of the buffer's low state DC\n         drive characteristics (no [Pulldown] "
             "table).  This warning\n         can be silenced by using an open source Model_type or by\n         adding "
             "a [Pulldown] table.")}},
      {"open drain without pulldown", Ibs(kPins + "[Model] m\nModel_type Open_drain\nC_comp 1p 1p 1p\n[Voltage Range] 3 3 3\n"
                                                  "[Ramp]\ndV/dt_r 1/1n 1/1n 1/1n\ndV/dt_f 1/1n 1/1n 1/1n\n"),
       {W(0, "[Model] m has no description of the buffer's low state DC\n         drive characteristics (no [Pulldown] "
             "table).  This warning\n         can be silenced by changing the Model_type or by adding a\n         "
             "[Pulldown] table.")}},
      {"C_comp and ramp time", Ibs(kPins + "[Model] m\nModel_type Output\nC_comp 2n 1p 1p\n[Voltage Range] 3 3 3\n"
                                           "[Ramp]\ndV/dt_r 1/2m 1/1n 1/1n\ndV/dt_f 1/1n 1/1n 1/1n\n"),
       {W(0, "Model 'm': C_comp TYP value 2000pF out of expected range (0pF, 1000pF)  "),
        W(0, "Model 'm': TYP Rising Ramptime 2.000e+06nsec unusually large ( > 1.000e+06nsec )")}},
      {"submodel ramp time", Ibs(kPins + "[Model] m\n" + out + "[Add Submodel]\ns All\n[Submodel] s\nSubmodel_type Bus_hold\n"
                                                                "[Ramp]\ndV/dt_r 1/1n 1/1n 1/1n\ndV/dt_f 1/1n 1/1n 1/3m\n"),
       {W(0, "Sub Model 's': MAX Falling Ramptime 3.000e+06nsec unusually large ( > 1.000e+06nsec )")}},
      {"package and pins",
       Ibs("[Component] C\n[Manufacturer] M\n[Package]\nR_pkg 60m 50m 51\nL_pkg 2nH 3nH 1nH\nC_pkg 1p 1p 1p\n"
           "[Pin] signal_name model_name R_pin L_pin C_pin\n1 S POWER 51 2uH 2nF\n2 T GND 50 1uH 1nF\n"),
       {W(0, "CMPT 'C': Rpkg MAX value 51 Ohms not within expected range (0 Ohms, 50 Ohms)"),
        W(0, "CMPT 'C': Lpkg Max value < Min value"),
        W(0, "CMPT 'C', Pin '1': Pin Resistance 51 Ohms greater than 50 Ohms"),
        W(0, "CMPT 'C', Pin '1': Pin Inductance 2000nH greater than 1000nH"),
        W(0, "CMPT 'C', Pin '1': Pin Capacitance 2000pF greater than 1000pF")}},
      {"unreferenced models", Ibs(kPins + "[Model] m\n" + out + "[Model] a\n" + out + "[Model] b\n" + out),
       {W(0, "Model b not referenced in any [Pin], [Model Selector], [Driver Schedule] or [Series Pin Mapping] sections.\n"
             " No more warnings will be generated for un-referenced models")}},
      {"no component", Ibs("[Model] m\nModel_type Output\nC_comp 2n 1p 1p\n[Voltage Range] 3 3 3\n"),
       {E(0, "Required keyword 'Component' not found."),
        W(0, "Model 'm': C_comp TYP value 2000pF out of expected range (0pF, 1000pF)  ")}},
  });
  // The case above asks only for the line about b, the later of the two unused models. That a gets
  // no line of its own has to be checked on the log itself.
  const std::string unreferenced = IbisCheckLogOfText(Ibs(kPins + "[Model] m\n" + out + "[Model] a\n" + out + "[Model] b\n" + out));
  EXPECT_EQ(unreferenced.find("Model a not referenced"), std::string::npos) << unreferenced;
  // Counterpart of the open drain pullup case, where 1 nA in a single column is enough for the
  // warning: a [Pullup] table that is present but zero throughout must be accepted.
  const std::string zero = IbisCheckLogOfText(
      Ibs(kPins + "[Model] m\nModel_type Open_drain\nC_comp 1p 1p 1p\n[Voltage Range] 3 3 3\n[Ramp]\ndV/dt_r 1/1n 1/1n 1/1n\n"
                  "dV/dt_f 1/1n 1/1n 1/1n\n[Pulldown]\n0 0 0 0\n1 1 1 1\n[Pullup]\n0 0 0 0\n1 0 0 0\n"));
  EXPECT_EQ(zero, "QVIBIS V1.0\nErrors  : 0\n\nFile Passed\n");
}

}  // namespace
}  // namespace qv::test
