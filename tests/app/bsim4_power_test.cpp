// The BSIM4 AC power pass through the program: every pin of the stage below meets one
// resistor and nothing else, so IG, ID, IS and IB of an AC run are that resistor's current
// (computed from its own node voltages); the four sum to zero; and the device's PD + PS is
// the sum of each terminal's voltage times its current (PD holds the transconductances
// too, so an amplifying stage's is negative). For each gate-resistance, body
// network, source/drain resistance and NQS mode and for a PMOS, from 1 MHz to 10 GHz.
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

using Complex = std::complex<double>;

// The 45 nm-style NMOS of the BSIM4 references (tests/data/app/reference/
// bsim4_inverter_dc.cir); MODES is replaced by each case's modes.
const char* const kModel =
    ".MODEL NCH NMOS(LEVEL=14 VERSION=4.5 BINUNIT=1 PARAMCHK=1 MOBMOD=0 CAPMOD=2 DIOMOD=1 MODES PERMOD=1 GEOMOD=0\n"
    "+ VTH0=0.47 K1=0.4 NDEP=3.4e18 U0=0.049 UA=6e-10 UB=1.2e-18 EU=1.67 VSAT=170000\n"
    "+ TNOM=27 TOXE=1.75n TOXP=1.1n TOXM=1.75n DTOX=0.65n EPSROX=3.9 WINT=5n LINT=3.75n XJ=1.4e-8 NGATE=5e20 NSD=2e20\n"
    "+ K2=0 K3=0 K3B=0 W0=2.5e-6 DVT0=1 DVT1=2 DVT2=0 DVT0W=0 DVT1W=0 DVT2W=0 DSUB=0.1 MINV=0.05 VOFFL=0\n"
    "+ DVTP0=1e-10 DVTP1=0.1 LPE0=0 LPEB=0 PHIN=0 CDSC=0 CDSCB=0 CDSCD=0 CIT=0 VOFF=-0.13 NFACTOR=1.6 ETA0=0.0125 ETAB=0\n"
    "+ UC=0 ACDE=2 A0=1 AGS=0 B0=0 B1=0 KETA=0.04 A1=0 A2=1 WR=1 DWG=0 DWB=0\n"
    "+ RDSW=155 RDSWMIN=100 PRWG=0 PRWB=0 PCLM=0.02 PDIBLC1=0.001 PDIBLC2=0.001 PDIBLCB=-0.005 DROUT=0.5 PVAG=1e-20\n"
    "+ DELTA=0.01 PSCBE1=8.14e8 PSCBE2=1e-7 FPROUT=0.2 PDITS=0.08 PDITSD=0.23 PDITSL=2.3e6\n"
    "+ ALPHA0=0 ALPHA1=0 BETA0=30 AGIDL=0 BGIDL=2.1e9 CGIDL=0.0002 EGIDL=0.8\n"
    "+ JSS=1e-4 JSWS=1e-11 JSWGS=1e-10 NJS=1 CJS=5e-4 CJSWS=5e-10 CJSWGS=3e-10 PBS=1 PBSWS=1 PBSWGS=1 MJS=0.5 MJSWS=0.33 MJSWGS=0.33)\n";

// Their PMOS (named NCH too): the same set with its own threshold, body factor, doping,
// mobility and saturation velocity.
std::string PmosModel() {
  std::string model = kModel;
  model.replace(model.find("NMOS("), 5, "PMOS(");
  const std::size_t row = model.find("+ VTH0=0.47");
  model.replace(row, model.find('\n', row) - row,
                "+ VTH0=-0.43 K1=0.39 NDEP=2.4e18 U0=0.021 UA=2e-9 UB=5e-19 EU=1.0 VSAT=150000");
  return model;
}

std::string Netlist(const std::string& base, const std::string& modes, const std::string& extra, const char* bias) {
  std::string model = base;
  model.replace(model.find("MODES"), 5, modes);
  if (!extra.empty()) model.insert(model.rfind(')'), " " + extra);
  return std::string("bsim4 power pass\n") + bias + "RG IN G 1K\nRD 10 D 5K\nRS S 0 100\n"
         "RBK BK 0 10\nM1 D G S BK NCH L=45N W=1U AD=0.1P AS=0.1P PD=1.2U PS=1.2U NRD=1 NRS=1\n" +
         model +
         "\n.OPTIONS NUMDGT=10\n.AC DEC 1 1MEG 10G\n.PRINT AC"
         " RE(IG(M1)) IMG(IG(M1)) RE(I(RG)) IMG(I(RG)) RE(ID(M1)) IMG(ID(M1)) RE(I(RD)) IMG(I(RD))"
         " RE(IS(M1)) IMG(IS(M1)) RE(I(RS)) IMG(I(RS)) RE(IB(M1)) IMG(IB(M1)) RE(I(RBK)) IMG(I(RBK))"
         " VR(G) VI(G) VR(D) VI(D) VR(S) VI(S) VR(BK) VI(BK) RE(PD(M1)) IMG(PD(M1)) RE(PS(M1)) IMG(PS(M1))\n.END\n";
}

TEST(Bsim4PowerPass, PinCurrentsCloseTheNodesAndPowersBalance) {
  const char* const nmos = "VDD 10 0 DC 1.0\nVIN IN 0 DC 0.6 AC 1\n";
  const char* const pmos = "VDD 10 0 DC -1.0\nVIN IN 0 DC -0.6 AC 1\n";
  const struct {
    const char* name;
    std::string model;
    const char* bias;
    const char* modes;
    const char* extra;  // model parameters of the mode
  } cases[] = {
      {"plain", kModel, nmos, "RDSMOD=0 RBODYMOD=0 RGATEMOD=0", "RSH=5"},
      {"RDSMOD 1", kModel, nmos, "RDSMOD=1 RBODYMOD=0 RGATEMOD=0", "RSH=5"},
      {"RGATEMOD 1", kModel, nmos, "RDSMOD=0 RBODYMOD=0 RGATEMOD=1", "RSHG=1000"},
      {"RGATEMOD 2", kModel, nmos, "RDSMOD=0 RBODYMOD=0 RGATEMOD=2", "RSHG=1000"},
      {"RBODYMOD 1", kModel, nmos, "RDSMOD=0 RBODYMOD=1 RGATEMOD=0", "RBDB=500 RBSB=300 RBPB=200 RBPS=100 RBPD=150"},
      {"PMOS, RDSMOD 1 and RBODYMOD 1", PmosModel(), pmos, "RDSMOD=1 RBODYMOD=1 RGATEMOD=0", "RSH=5"},
      {"ACNQSMOD 1", kModel, nmos, "RDSMOD=0 RBODYMOD=0 RGATEMOD=0 ACNQSMOD=1", "RSH=5"},
      {"PMOS, TRNQSMOD 1 and RBODYMOD 1", PmosModel(), pmos, "RDSMOD=0 RBODYMOD=1 RGATEMOD=0 TRNQSMOD=1", "RSH=5"},
  };
  // Each pin's current is sign x its resistor's: RG and RD carry current into the
  // device, RS and RBK out of it.
  const double signs[4] = {1.0, 1.0, -1.0, -1.0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempHome home;
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "power.ckt", Netlist(c.model, c.modes, c.extra, c.bias), "/A");
    ASSERT_EQ(run.exitStatus, 0) << run.messages << run.output;
    const auto rows = test::ValueTableRows(run.output);
    ASSERT_EQ(rows.size(), 5u) << run.output;
    for (const auto& row : rows) {
      ASSERT_EQ(row.size(), 29u);
      const auto at = [&](int k) { return Complex(row[1 + 2 * k], row[2 + 2 * k]); };
      Complex pins[4], voltages[4], total, terminalPower;
      double scale = 0.0, powerScale = 0.0;
      for (int p = 0; p < 4; ++p) {
        pins[p] = at(2 * p);
        voltages[p] = at(8 + p);
        scale = std::max(scale, std::abs(pins[p]));
        total += pins[p];
        terminalPower += voltages[p] * pins[p];
        powerScale = std::max(powerScale, std::abs(voltages[p] * pins[p]));
      }
      ASSERT_GT(scale, 1e-5) << "f=" << row[0];
      EXPECT_LE(std::abs(total), 1e-9 * scale) << "the pins do not sum to zero at f=" << row[0];
      for (int p = 0; p < 4; ++p)
        EXPECT_LE(std::abs(pins[p] - signs[p] * at(2 * p + 1)), 1e-9 * scale)
            << "pin " << p << " at f=" << row[0] << ": " << pins[p] << " against " << signs[p] * at(2 * p + 1);
      const Complex pd = at(12), ps = at(13);
      EXPECT_LE(std::abs(pd + ps - terminalPower), 1e-9 * powerScale) << "f=" << row[0];
    }
  }
}

}  // namespace
}  // namespace qv
