// The pin-current functions of transistors (IG, ID, IS, IB of MOSFETs and JFETs; IB, IC,
// IE, IS of BJTs; IC, IG, IE of IGBTs) and of lines (IA, IB) read each pin's own current in
// AC, DC sweep and transient runs of the program. Every pin of the stages below meets one resistor and nothing else, so the
// pin's current is that resistor's current (I of a resistor is computed from its node
// voltages, independently of the device); and the pins of each device sum to zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

struct Pin {
  const char* function;   // "IG"
  const char* reference;  // the resistor meeting the pin
  double sign;            // the pin's current is sign x I(reference)
};

struct PinStage {
  const char* name;
  const char* circuit;  // title, elements and models
  const char* dcSweep;
  const char* device;
  std::vector<Pin> pins;
  bool closes = true;  // the pins are all the device's: they sum to zero (a line's ports do not)
  bool acPins = true;  // the model keeps AC pin currents (EKV keeps none: refused below)
  // How close DC and transient pins come to their resistors' currents (see Analysis), and
  // how close their sum comes to zero (the device's currents of one iterate close exactly).
  double iterateTolerance = 1e-6;
  double iterateSumTolerance = 1e-9;
};

struct Analysis {
  const char* analysisSwitch;
  const char* statement;
  const char* printKind;
  bool complex;
  // How close a pin comes to its resistor's current, relative to the largest pin current:
  // AC solves a linear system exactly; DC and transient currents are the device's at the
  // last Newton iterate (RELTOL 1e-7 below), within the stage's own tolerance.
  double tolerance;
};

const char* const kMosfetPins =
    "RG IN G 1K\nRD 10 D 5K\nRS S 0 100\nRBK BK 0 10\n"
    "VDD 10 0 DC 5\nVIN IN 0 DC 1.5 AC 1 SIN(1.5 0.1 1MEG)\n"
    "M1 D G S BK NM L=1U W=10U AD=10P AS=10P\n";

const std::vector<Pin> kMosfetPinList = {
    {"IG", "RG", 1.0}, {"ID", "RD", 1.0}, {"IS", "RS", -1.0}, {"IB", "RBK", -1.0}};

#define BSIM4_PIN_STAGE_PARAMETERS                                                                  \
  "TOXE=1.75N TOXP=1.1N TOXM=1.75N TOXREF=1.75N IGCMOD=1 IGBMOD=1 AGIDL=2E-4 BGIDL=1E9 CGIDL=2E-4 " \
  "EGIDL=0.2 ALPHA0=1E-6 BETA0=3 RSH=5 NRD=1 NRS=1 U0=0.004"

const std::vector<PinStage> kStages = {
    {"NMOS level 1",
     "mosfet level 1 stage\n"
     ".MODEL NM NMOS (LEVEL=1 VTO=0.7 KP=100U LAMBDA=0.02 CGSO=1N CGDO=1N CGBO=0.5N CJ=1E-4 IS=1E-12)\n",
     ".DC VIN 1.0 1.4 0.2", "M1", kMosfetPinList},
    {"NMOS BSIM3", "bsim3 stage\n.MODEL NM NMOS (LEVEL=8 TOX=4E-9 CGSO=1N CGDO=1N)\n", ".DC VIN 1.0 1.4 0.2", "M1",
     kMosfetPinList},
    {"NPN with substrate",
     "npn stage\nVCC 10 0 DC 10\nVIN IN 0 DC 1.2 AC 1 SIN(1.2 0.05 1MEG)\n"
     "RB IN B 1K\nRC 10 C 2K\nRE E 0 200\nRSUB SUB 0 10\nQ1 C B E [SUB] NP\n"
     ".MODEL NP NPN (BF=100 IS=1E-15 CJE=2P CJC=1P CJS=1P TF=1N RB=10 RC=5 RE=1 ISS=1E-14)\n",
     ".DC VIN 1.0 1.4 0.2", "Q1",
     {{"IB", "RB", 1.0}, {"IC", "RC", 1.0}, {"IE", "RE", -1.0}, {"IS", "RSUB", -1.0}}},
    {"PNP with substrate",
     "pnp stage\nVEE 10 0 DC -10\nVIN IN 0 DC -1.2 AC 1 SIN(-1.2 0.05 1MEG)\n"
     "RB IN B 1K\nRC 10 C 2K\nRE E 0 200\nRSUB SUB 0 10\nQ1 C B E [SUB] PP\n"
     ".MODEL PP PNP (BF=80 IS=1E-15 CJE=2P CJC=1P CJS=1P TF=1N RB=10 RC=5 RE=1 ISS=1E-14)\n",
     ".DC VIN -1.4 -1.0 0.2", "Q1",
     {{"IB", "RB", 1.0}, {"IC", "RC", 1.0}, {"IE", "RE", -1.0}, {"IS", "RSUB", -1.0}}},
    {"lateral PNP (substrate on the base)",
     "lpnp stage\nVEE 10 0 DC -10\nVIN IN 0 DC -1.2 AC 1 SIN(-1.2 0.05 1MEG)\n"
     "RB IN B 1K\nRC 10 C 2K\nRE E 0 200\nRSUB SUB 0 10\nQ1 C B E [SUB] LP\n"
     ".MODEL LP LPNP (BF=80 IS=1E-15 CJE=2P CJC=1P CJS=1P TF=1N RB=10 RC=5 RE=1 ISS=1E-14)\n",
     ".DC VIN -1.4 -1.0 0.2", "Q1",
     {{"IB", "RB", 1.0}, {"IC", "RC", 1.0}, {"IE", "RE", -1.0}, {"IS", "RSUB", -1.0}}},
    {"N-channel JFET",
     "jfet stage\nVDD 10 0 DC 10\nVIN IN 0 DC -0.5 AC 1 SIN(-0.5 0.1 1MEG)\n"
     "RG IN G 1K\nRD 10 D 2K\nRS S 0 100\nJ1 D G S NJ\n"
     ".MODEL NJ NJF (VTO=-2 BETA=1M LAMBDA=0.01 CGS=2P CGD=1P IS=1E-14)\n",
     ".DC VIN -1.0 -0.6 0.2", "J1", {{"IG", "RG", 1.0}, {"ID", "RD", 1.0}, {"IS", "RS", -1.0}}},
    {"GaAsFET with series resistances",
     "gaasfet stage\nVDD 10 0 DC 10\nVIN IN 0 DC -0.5 AC 1 SIN(-0.5 0.1 1MEG)\n"
     "RG IN G 1K\nRD 10 D 2K\nRS S 0 100\nB1 D G S GA\n"
     ".MODEL GA GASFET (LEVEL=1 VTO=-2 BETA=1M LAMBDA=0.01 CGS=2P CGD=1P IS=1E-14 RG=5 RD=3 RS=2)\n",
     ".DC VIN -1.0 -0.6 0.2", "B1", {{"IG", "RG", 1.0}, {"ID", "RD", 1.0}, {"IS", "RS", -1.0}}},
    {"NMOS BSIM1",
     "bsim1 stage\n.MODEL NM NMOS (LEVEL=4 VFB=-0.8 PHI=0.75 K1=1.1 K2=0.08 ETA=0.002 MUZ=600 U0=0.05 U1=0.02 "
     "MUS=700 X3MS=10 TOX=0.025 VDD=5 N0=200 CGSO=1N CGDO=1N CGBO=0.5N CJ=1E-4 JS=1E-3 PB=0.8)\n",
     ".DC VIN 1.0 1.4 0.2", "M1", kMosfetPinList},
    {"NMOS BSIM2",
     "bsim2 stage\n.MODEL NM NMOS (LEVEL=5 VFB=-0.9 PHI=0.75 K1=1.0 K2=0.06 ETA0=0.002 MU0=500 MUS0=600 "
     "U10=0.05 U1D=0.3 AI0=2 BI0=20 TOX=0.025 VDD=5 VGG=5 VBB=-5 CGSO=1N CGDO=1N CGBO=0.5N CJ=1E-4 JS=1E-3 "
     "PB=0.8 RSH=20)\n",
     ".DC VIN 1.0 1.4 0.2", "M1", kMosfetPinList},
    // BSIM4 at 1 to 1.4 V on a 1.75 nm oxide: the gate tunnels into the channel, source,
    // drain and bulk (about 0.1 to 0.4 uA); a low mobility leaves the drain at a few volts,
    // so it leaks to the bulk by gate-induced leakage (up to 0.3 mA) and impact ionisation
    // (microamperes): every pin carries its own current.
    {"NMOS BSIM4 (tunnelling, leakage, substrate current)",
     "bsim4 stage\n.MODEL NM NMOS (LEVEL=14 " BSIM4_PIN_STAGE_PARAMETERS ")\n", ".DC VIN 1.0 1.4 0.2", "M1",
     kMosfetPinList, true, true, 1e-7},
    // The same with the body network, the gate electrode with its mid gate and the
    // bias-dependent source and drain resistances; and with the charge node.
    {"NMOS BSIM4 (RBODYMOD 1, RGATEMOD 3, RDSMOD 1)",
     "bsim4 modes stage\n.MODEL NM NMOS (LEVEL=14 RBODYMOD=1 RGATEMOD=3 RDSMOD=1 RSHG=10 "
     BSIM4_PIN_STAGE_PARAMETERS ")\n",
     ".DC VIN 1.0 1.4 0.2", "M1", kMosfetPinList, true, true, 1e-7},
    {"NMOS BSIM4 (TRNQSMOD 1)",
     "bsim4 nqs stage\n.MODEL NM NMOS (LEVEL=14 TRNQSMOD=1 " BSIM4_PIN_STAGE_PARAMETERS ")\n",
     ".DC VIN 1.0 1.4 0.2", "M1", kMosfetPinList, true, true, 1e-7},
    {"NMOS EKV (no AC pin currents)",
     "ekv stage\n.MODEL NM NMOS (LEVEL=44 COX=3.45E-3 VTO=0.6 KP=150E-6 CJ=1E-4 RSH=20 NRD=1 NRS=1)\n",
     ".DC VIN 1.0 1.4 0.2", "M1", kMosfetPinList, true, false},
    // The transient emitter current carries the base's diffusion charge current, whose
    // conductance over a short step is large: the last Newton step leaves it a few 1e-6 of
    // the collector current from the node's balance.
    {"IGBT", "igbt stage\nVCC 10 0 DC 20\nVIN IN 0 DC 7 AC 1 SIN(7 0.5 1MEG)\nRC 10 C 10\nRG IN G 1K\nRE E 0 1\n"
     ".INCLUDE \"igbt.lib\"\n",
     ".DC VIN 7 8 0.5", "Z1", {{"IC", "RC", 1.0}, {"IG", "RG", 1.0}, {"IE", "RE", -1.0}}, true, true, 2e-5, 2e-5},
    {"lossless line, the ports' currents",
     "line\nVIN IN 0 DC 1 AC 1 PULSE(0.5 1 0 1N 1N 5N 20N)\nRS IN A 50\nT1 A 0 B 0 ZO=75 TD=2N\nRL B 0 100\n",
     ".DC VIN 1 2 1", "T1", {{"IA", "RS", 1.0}, {"IB", "RL", -1.0}}, false},
};

const std::vector<Analysis> kAnalyses = {
    {"/A", ".AC DEC 1 1MEG 10MEG", "AC", true, 1e-9},
    {"/D", nullptr, "DC", false, 1e-6},
    {"/T", nullptr, "TRAN", false, 1e-6},
};

// The .PRINT statement: each pin, then its resistor (real and imaginary parts in AC).
std::string PrintStatement(const PinStage& stage, const Analysis& analysis) {
  std::string text = std::string(".PRINT ") + analysis.printKind;
  for (const Pin& pin : stage.pins) {
    const std::string own = std::string(pin.function) + "(" + stage.device + ")";
    const std::string reference = std::string("I(") + pin.reference + ")";
    for (const std::string& value : {own, reference})
      text += analysis.complex ? " RE(" + value + ") IMG(" + value + ")" : " " + value;
  }
  return text + "\n";
}

using Complex = std::complex<double>;

// The value rows the program prints for a netlist; a run that fails fails the test.
std::vector<std::vector<double>> PinPrintedRows(const test::TempHome& home, const std::string& netlist,
                                             const char* analysisSwitch) {
  const test::ProgramRun run = test::RunProgramOnText(home.path(), "circuit.ckt", netlist, analysisSwitch);
  EXPECT_EQ(run.exitStatus, 0) << run.messages << run.output;
  return test::ValueTableRows(run.output);
}

// An IGBT (Hefner model) as the program reads it from a library.
void WriteIgbtLibrary(const test::TempHome& home) {
  std::ofstream(home.path() / "igbt.lib")
      << "* IGBT stage\nZ1 C G E IGB\n"
         ".MODEL IGB NIGBT(AGD=5E-6 AREA=1E-5 KP=0.38 TAU=7.1E-6 VT=4.7 WB=9E-5 NB=2E14)\n"
         ";$SpiceType=PSPICE\n";
}

TEST(PinCurrentsProgram, EachPinReadsItsOwnCurrentInEveryAnalysis) {
  test::TempHome home;
  WriteIgbtLibrary(home);
  for (const PinStage& stage : kStages) {
    for (const Analysis& analysis : kAnalyses) {
      if (analysis.complex && !stage.acPins) continue;
      SCOPED_TRACE(std::string(stage.name) + " " + analysis.printKind);
      const std::string netlist = std::string(stage.circuit) +
                                  (stage.device[0] == 'M' ? kMosfetPins : "") +
                                  ".OPTIONS NUMDGT=10 RELTOL=1E-7\n" +
                                  (analysis.statement ? analysis.statement
                                   : analysis.analysisSwitch[1] == 'D' ? stage.dcSweep
                                   : stage.device[0] == 'T' ? ".TRAN 0.5N 10N" : ".TRAN 0.1U 2U") + "\n" +
                                  PrintStatement(stage, analysis) + ".END\n";
      const std::size_t perValue = analysis.complex ? 2 : 1;
      const std::size_t columns = 1 + 2 * perValue * stage.pins.size();
      std::vector<std::vector<double>> rows = PinPrintedRows(home, netlist, analysis.analysisSwitch);
      std::erase_if(rows, [columns](const std::vector<double>& row) { return row.size() != columns; });
      ASSERT_GE(rows.size(), 2u) << netlist;
      const double tolerance = analysis.complex ? analysis.tolerance : stage.iterateTolerance;
      const double sumTolerance = analysis.complex ? 1e-9 : stage.iterateSumTolerance;
      for (const std::vector<double>& row : rows) {
        const auto value = [&](std::size_t pin, std::size_t which) {
          const std::size_t at = 1 + (2 * pin + which) * perValue;
          return Complex(row[at], analysis.complex ? row[at + 1] : 0.0);
        };
        double scale = 0.0;
        Complex total;
        for (std::size_t p = 0; p < stage.pins.size(); ++p) {
          scale = std::max(scale, std::abs(value(p, 0)));
          total += value(p, 0);
        }
        ASSERT_GT(scale, 1e-6) << "x=" << row[0];
        if (stage.closes) {
          EXPECT_LE(std::abs(total), sumTolerance * scale) << "the pins do not sum to zero at x=" << row[0];
        }
        for (std::size_t p = 0; p < stage.pins.size(); ++p)
          EXPECT_LE(std::abs(value(p, 0) - stage.pins[p].sign * value(p, 1)), tolerance * scale)
              << stage.pins[p].function << " at x=" << row[0] << ": " << value(p, 0) << " against "
              << stage.pins[p].sign * value(p, 1);
      }
    }
  }
}

// PD, PS and PG of an AC run read the AC power pass: the resistor's power is g v^2 of its
// complex voltage, and the source's generated power is what the resistor dissipates and
// the capacitor stores.
TEST(PinCurrentsProgram, PowersOfAnAcRunComeFromTheAcPowerPass) {
  test::TempHome home;
  const auto rows = PinPrintedRows(
      home,
      "power\nV1 IN 0 DC 2 AC 1\nR1 IN OUT 1K\nC1 OUT 0 1N\n.OPTIONS NUMDGT=10\n.AC DEC 2 10K 10MEG\n"
      ".PRINT AC RE(PD(R1)) IMG(PD(R1)) RE(PS(C1)) IMG(PS(C1)) RE(PG(V1)) IMG(PG(V1)) VR(OUT) VI(OUT)\n.END\n",
      "/A");
  ASSERT_EQ(rows.size(), 7u);
  for (const auto& row : rows) {
    const Complex pd(row[1], row[2]), ps(row[3], row[4]), pg(row[5], row[6]), across = 1.0 - Complex(row[7], row[8]);
    EXPECT_GT(std::abs(pd), 1e-6);
    EXPECT_LE(std::abs(pd - across * across / 1e3), 1e-9 * std::abs(pd)) << "f=" << row[0];
    EXPECT_LE(std::abs(pg - pd - ps), 1e-9 * std::abs(pg)) << "f=" << row[0];
  }
}

// A device's powers account for the power its pins bring in: the sum over the pins of
// V(pin) I(pin) (complex products in AC, nothing conjugated) is PD + PS - PG, since every
// branch inside dissipates, stores or generates what flows through it.
TEST(PinCurrentsProgram, PowersOfADeviceAreThePowerItsPinsBringIn) {
  test::TempHome home;
  WriteIgbtLibrary(home);
  struct Pin {
    const char* function;
    const char* node;
  };
  struct Case {
    const char* name;
    std::string circuit;  // title, elements and models
    const char* analysis;
    const char* analysisSwitch;
    const char* device;
    std::vector<Pin> pins;
    double tolerance;  // relative to the largest power
  };
  const std::vector<Pin> mosfet = {{"IG", "G"}, {"ID", "D"}, {"IS", "S"}, {"IB", "BK"}};
  const std::vector<Pin> igbt = {{"IC", "C"}, {"IG", "G"}, {"IE", "E"}};
  const std::string bsim1 = std::string(
      "bsim1\n.MODEL NM NMOS (LEVEL=4 VFB=-0.8 PHI=0.75 K1=1.1 K2=0.08 ETA=0.002 MUZ=600 U0=0.05 U1=0.02 MUS=700 "
      "X3MS=10 TOX=0.025 VDD=5 N0=200 CGSO=1N CGDO=1N CGBO=0.5N CJ=1E-4 JS=1E-3 PB=0.8 RSH=20)\n") + kMosfetPins;
  const std::string bsim2 = std::string(
      "bsim2\n.MODEL NM NMOS (LEVEL=5 VFB=-0.9 PHI=0.75 K1=1.0 K2=0.06 MU0=500 MUS0=600 U10=0.05 TOX=0.025 "
      "VDD=5 VGG=5 VBB=-5 CGSO=1N CGDO=1N CGBO=0.5N CJ=1E-4 JS=1E-3 PB=0.8 RSH=20)\n") + kMosfetPins;
  const std::string reversed = std::string(  // drain below source: the channel runs backwards
      "bsim1 reversed\n.MODEL NM NMOS (LEVEL=4 VFB=-0.8 PHI=0.75 K1=1.1 K2=0.08 MUZ=600 TOX=0.025 VDD=5 "
      "CGSO=1N CGDO=2N CGBO=0.5N CJ=1E-4 JS=1E-3 PB=0.8)\n"
      "RG IN G 1K\nRD D 0 100\nRS 10 S 5K\nRBK BK 0 10\nVDD 10 0 DC 5\nVIN IN 0 DC 4 AC 1\n"
      "M1 D G S BK NM L=1U W=10U AD=10P AS=10P\n");
  const std::string igbtStage =
      "igbt\nVCC 10 0 DC 20\nVIN IN 0 DC 7 AC 1\nRC 10 C 10\nRG IN G 1K\nRE E 0 1\n.INCLUDE \"igbt.lib\"\n";
  const Case cases[] = {
      {"BSIM1 in AC", bsim1, ".AC DEC 2 1MEG 100MEG", "/A", "M1", mosfet, 1e-9},
      {"BSIM1 reversed in AC", reversed, ".AC DEC 2 1MEG 100MEG", "/A", "M1", mosfet, 1e-9},
      {"BSIM2 in AC", bsim2, ".AC DEC 2 1MEG 100MEG", "/A", "M1", mosfet, 1e-9},
      {"IGBT in AC", igbtStage, ".AC DEC 2 1MEG 100MEG", "/A", "Z1", igbt, 1e-9},
      {"IGBT in DC", igbtStage, ".DC VIN 6 8 0.5", "/D", "Z1", igbt, 1e-6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool ac = c.analysisSwitch[1] == 'A';
    std::string print = std::string(".PRINT ") + (ac ? "AC" : "DC");
    const auto add = [&](const std::string& value) { print += ac ? " RE(" + value + ") IMG(" + value + ")" : " " + value; };
    for (const Pin& pin : c.pins) {
      add(std::string(pin.function) + "(" + c.device + ")");
      print += ac ? std::string(" VR(") + pin.node + ") VI(" + pin.node + ")" : std::string(" V(") + pin.node + ")";
    }
    for (const char* power : {"PD", "PS", "PG"}) add(std::string(power) + "(" + c.device + ")");
    const auto rows = PinPrintedRows(home, c.circuit + ".OPTIONS NUMDGT=10 RELTOL=1E-7\n" + c.analysis + "\n" + print + "\n.END\n",
                                  c.analysisSwitch);
    ASSERT_GE(rows.size(), 3u);
    const std::size_t per = ac ? 2 : 1;
    for (const auto& row : rows) {
      ASSERT_EQ(row.size(), 1 + per * (2 * c.pins.size() + 3));
      const auto at = [&](std::size_t k) { return Complex(row[1 + per * k], ac ? row[2 + per * k] : 0.0); };
      Complex brought;
      double scale = 0.0;
      for (std::size_t p = 0; p < c.pins.size(); ++p) {
        brought += at(2 * p) * at(2 * p + 1);
        scale = std::max(scale, std::abs(at(2 * p) * at(2 * p + 1)));
      }
      const std::size_t powers = 2 * c.pins.size();
      const Complex pd = at(powers), ps = at(powers + 1), pg = at(powers + 2);
      scale = std::max({scale, std::abs(pd), std::abs(ps), std::abs(pg)});
      ASSERT_GT(scale, 1e-9) << "x=" << row[0];
      EXPECT_LE(std::abs(brought - (pd + ps - pg)), c.tolerance * scale)
          << "x=" << row[0] << ": pins " << brought << ", PD " << pd << " PS " << ps << " PG " << pg;
    }
  }
}

// The IGBT model keeps its collector current only: IC reads it, and IG is refused with
// its message instead of giving the collector's current.
TEST(PinCurrentsProgram, AnIgbtGivesItsCollectorCurrent) {
  test::TempHome home;
  const std::string library = (home.path() / "igbt.lib").string();
  std::ofstream(library) << "* IGBT stage\nZ1 C G E IGB\n"
                            ".MODEL IGB NIGBT(AGD=5E-6 AREA=1E-5 KP=0.38 TAU=7.1E-6 VT=4.7 WB=9E-5 NB=2E14)\n"
                            ";$SpiceType=PSPICE\n";
  const auto rows = PinPrintedRows(home,
                                "igbt stage\nVCC VCC 0 DC 20\nRL VCC C 10\nVG G 0 DC 15\nVE E 0 DC 0\n.INCLUDE \"" +
                                    library + "\"\n.OPTIONS NUMDGT=10 RELTOL=1E-7\n.DC VG 14 15 1\n.PRINT DC IC(Z1) I(RL)\n.END\n",
                                "/D");
  ASSERT_GE(rows.size(), 2u);
  for (const auto& row : rows) {
    EXPECT_GT(row[2], 0.1);  // the stage conducts
    EXPECT_NEAR(row[1], row[2], 1e-6 * row[2]);
  }
}

// A pin current the device's model does not keep for the run is refused with its message
// rather than read from another pin or as a zero never written: the EKV model computes no
// AC currents or powers.
TEST(PinCurrentsProgram, PinsWhoseCurrentTheModelDoesNotKeepAreRefused) {
  test::TempHome home;
  const char* const kEkv = "M1 C G 0 0 NE L=1U W=1U\n.MODEL NE NMOS(LEVEL=44 COX=3.45E-3 VTO=0.6 KP=150E-6)\nRL VCC C 1K\n";
  struct Case {
    const char* name;
    const char* device;  // elements and models
    const char* analysis;
    const char* analysisSwitch;
    const char* refused;
  };
  const Case cases[] = {
      {"EKV gate in AC", kEkv, ".AC DEC 1 1K 10K\n.PRINT AC RE(IG(M1))", "/A", "IG(M1)"},
      {"EKV drain in AC", kEkv, ".AC DEC 1 1K 10K\n.PRINT AC IMG(ID(M1))", "/A", "ID(M1)"},
      {"EKV bulk in AC", kEkv, ".AC DEC 1 1K 10K\n.PRINT AC RE(IB(M1))", "/A", "IB(M1)"},
  };
  for (const Case& c : cases) {
    const test::ProgramRun run = test::RunProgramOnText(
        home.path(), "refused.ckt",
        std::string("refused\nVCC VCC 0 DC 5\nVG G 0 DC 15 AC 1\nVE E 0 DC 0\n") + c.device + c.analysis + "\n.END\n",
        c.analysisSwitch);
    EXPECT_NE(run.messages.find(std::string("Illegal expression using ") + c.refused), std::string::npos)
        << c.name << "\n" << run.messages << run.output;
  }
}

}  // namespace
}  // namespace qv
