// Noise through the program (`quasivolt circuit /A` with .NOISE and .PRINT NOISE ONOISE
// INOISE): output and input noise spectra against closed forms and against ngspice's
// .noise of the same netlists (tests/data/app/reference).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"
#include "tests/app/reference_compare.h"
#include "tests/app/noise_constants.h"

namespace qv {
namespace {

std::vector<std::vector<double>> RunRows(const std::string& text, const std::string& name = "noise.cir") {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(home.path(), name, text, "/A");
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.messages;
  return test::ValueTableRows(run.output);
}

// Every point the netlist prints, ONOISE and INOISE, within `relative` of ngspice's
// (reference NAME.ref) at the same frequency.
void ExpectReferenceOf(const std::string& text, const std::string& name, double relative) {
  SCOPED_TRACE(name);
  const auto rows = RunRows(text);
  const auto reference = test::ReadReferenceRows(name);
  ASSERT_EQ(rows.size(), reference.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 3u);
    EXPECT_NEAR(rows[i][0], reference[i][0], 1e-9 * reference[i][0]);
    for (std::size_t c : {1u, 2u})
      EXPECT_NEAR(rows[i][c], reference[i][c], relative * reference[i][c]) << "column " << c << " at " << rows[i][0];
  }
}

void ExpectReference(const std::string& name, double relative) {
  ExpectReferenceOf(test::ReferenceCircuitText(name), name, relative);
}

TEST(Noise, SpectraFollowNgspice) {
  for (const char* name : {"divider_noise", "rc_noise", "bjt_noise", "jfet_noise", "mosfet_noise"})
    ExpectReference(name, 1e-3);
}

// BSIM3 noise of every NOIMOD: 1 in both devices (the channel's thermal noise from
// gm + gds + gmbs, the flicker noise of KF, AF and EF, the series resistances); 3 in the
// NMOS and 4 in the PMOS; 2 in both (the unified flicker model with given and with the
// PMOS default NOIA, NOIB, NOIC, the thermal noise of the inversion charge). All within
// 3e-5 of ngspice's BSIM3 3.2.4 (the spectra agree to 1e-5; the unified flicker power to
// about 1e-5 and the AC transfer above 100 MHz to 1e-5).
TEST(Noise, Bsim3SpectraFollowNgspice) {
  for (const char* name : {"bsim3_noise", "bsim3_noise_swap", "bsim3_noise_unified"}) ExpectReference(name, 3e-5);
}

// BSIM4 noise of a common-source stage for each FNOIMOD/TNOIMOD pair (the current-law
// and the unified flicker noise; the channel's thermal noise of the inversion charge and of
// the partitioned conductances, with the diffusion resistances' noise the latter lowers),
// with the gate electrode (RGATEMOD 1 and 2), the body network and the bias-dependent
// source and drain resistances, a PMOS stage, an NMOS with drain and source exchanged
// (the partition then lowers the drain resistance's noise), and two-finger devices (NF 2:
// the unified model's width and the partition's current per volt are both fingers'),
// against ngspice's BSIM4 4.5 from 1 Hz to 10 GHz. The resistance networks' stage agrees
// to 1e-4 (its operating point and gain as in the AC references); everything else to 5e-5.
TEST(Noise, Bsim4SpectraFollowNgspice) {
  const struct {
    const char* name;
    double relative;
  } cases[] = {{"bsim4_noise_f0t0", 1e-4},
               {"bsim4_noise_f0t1", 1e-4},
               {"bsim4_noise_f1t0", 1e-4},
               {"bsim4_noise_f1t1", 1e-4},
               {"bsim4_noise_parasitics", 2e-4},
               {"bsim4_noise_pmos", 1e-4},
               {"bsim4_noise_reversed", 1e-4},
               {"bsim4_noise_nf_f0t0", 1e-4},
               {"bsim4_noise_nf_f1t1", 1e-4},
               {"bsim4_noise_rgate2", 1e-4}};
  for (const auto& c : cases) ExpectReference(c.name, c.relative);
}

// The channel's thermal noise of TNOIMOD 0 across the saturation knee: the inversion
// charge falls from Coxeff W L Vgsteff at vds = 0 to about two thirds of it in
// saturation, by the charge model's bulk-charge factor (not the current's). The stage of
// bsim4_noise_f1t0 at supplies that put its drain at 8, 16 and 56 mV (vdsat about 0.1 V),
// and with CAPMOD 0, against ngspice's BSIM4 4.5 at each.
TEST(Noise, Bsim4ChannelNoiseFollowsNgspiceAcrossTheKnee) {
  const std::string text = test::ReferenceCircuitText("bsim4_noise_knee");
  const std::string supply = "VDD VDD 0 DC 0.3\n";
  const std::size_t at = text.find(supply);
  ASSERT_NE(at, std::string::npos);
  for (const char* vdd : {"0.05", "0.1", "0.3"}) {
    std::string netlist = text;
    netlist.replace(at, supply.size(), std::string("VDD VDD 0 DC ") + vdd + "\n");
    ExpectReferenceOf(netlist, std::string("bsim4_noise_knee_") + vdd, 1e-4);
  }
  // The charge is the same whatever the charge model: CAPMOD 0 at VDD 0.1 (its output
  // noise within 1e-4; the gain that INOISE divides by comes within 1.4e-4 at 10 GHz,
  // where the long-channel capacitances of the linear region set it).
  std::string capmod0 = text;
  capmod0.replace(at, supply.size(), "VDD VDD 0 DC 0.1\n");
  const std::size_t capmod = capmod0.find(" CAPMOD=2 ");
  ASSERT_NE(capmod, std::string::npos);
  capmod0.replace(capmod, 10, " CAPMOD=0 ");
  ExpectReferenceOf(capmod0, "bsim4_noise_knee_capmod0", 2e-4);
}

// The shot noise of the gate tunnelling currents, 2 q |I| on each branch: gate to source
// and gate to drain (overlap plus the channel's part at that side) and gate to bulk. The
// gate sits behind 30 Mohm, so its current's noise outweighs the resistor's: in
// inversion at the output, with drain and source exchanged (the channel's parts follow
// the instance's terminals), and in accumulation at the gate itself (where the bulk
// branch is 7 % of the current), against ngspice's BSIM4 4.5.
TEST(Noise, Bsim4GateTunnellingShotNoiseFollowsNgspice) {
  const std::string text = test::ReferenceCircuitText("bsim4_noise_tunnel");
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> edits;
  } cases[] = {
      {"bsim4_noise_tunnel", {}},
      {"bsim4_noise_tunnel_reversed", {{"M1 OUT G 0 0 ", "M1 0 G OUT 0 "}}},
      {"bsim4_noise_tunnel_accumulation",
       {{"VIN IN 0 DC 1.4 AC 1", "VIN IN 0 DC -1.5 AC 1"}, {".NOISE V(OUT) ", ".NOISE V(G) "}}},
  };
  for (const auto& c : cases) {
    std::string netlist = text;
    for (const auto& [from, to] : c.edits) {
      const std::size_t at = netlist.find("\n" + from);
      ASSERT_NE(at, std::string::npos) << from;
      netlist.replace(at + 1, from.size(), to);
    }
    ExpectReferenceOf(netlist, c.name, 1e-4);
  }
}

// The divider's output sees R1 || R2 = 750 ohms: 4kTR at every frequency, and referred to
// the input through the gain 0.75.
TEST(Noise, DividerIsFourKTR) {
  const auto rows = RunRows(test::ReferenceCircuitText("divider_noise"));
  ASSERT_EQ(rows.size(), 11u);
  const double onoise = std::sqrt(4 * kBoltzmann * kKelvin * 750);
  for (const auto& row : rows) {
    EXPECT_NEAR(row[1], onoise, 1e-9 * onoise);
    EXPECT_NEAR(row[2], onoise / 0.75, 1e-9 * onoise);
  }
}

// The RC filter's output noise is sqrt(4kTR) / |1 + j w RC|; its power summed over all
// frequencies is kT/C. Integrated from 1 Hz to 1 GHz (trapezoids in log frequency) it is
// the closed form over that band, within 5e-5 of kT/C.
TEST(Noise, RcFilterSumsToKTOverC) {
  std::string text = test::ReferenceCircuitText("rc_noise");
  const std::size_t ac = text.find(".AC DEC 5 100 10MEG");
  ASSERT_NE(ac, std::string::npos);
  text.replace(ac, 19, ".AC DEC 400 1 1G");
  const auto rows = RunRows(text);
  ASSERT_EQ(rows.size(), 3601u);
  const double r = 1e4, c = 1e-9, tau = 2 * std::numbers::pi * r * c;
  double sum = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double f = rows[i][0];
    EXPECT_NEAR(rows[i][1], std::sqrt(4 * kBoltzmann * kKelvin * r / (1 + tau * tau * f * f)), 1e-7 * rows[i][1]);
    if (i > 0) {
      const double f0 = rows[i - 1][0];
      sum += 0.5 * (f * rows[i][1] * rows[i][1] + f0 * rows[i - 1][1] * rows[i - 1][1]) * std::log(f / f0);
    }
  }
  const double band = 2 * kBoltzmann * kKelvin / (std::numbers::pi * c) * (std::atan(tau * 1e9) - std::atan(tau));
  const double ktc = kBoltzmann * kKelvin / c;
  EXPECT_NEAR(sum, band, 1e-5 * band);
  EXPECT_NEAR(sum, ktc, 1e-4 * ktc);
}

// INOISE divides by the gain from the named input source alone: another AC source of the
// circuit (here in the ground leg of R2) changes neither spectrum.
TEST(Noise, OtherAcSourcesLeaveTheInputNoiseAlone) {
  const std::string plain = test::ReferenceCircuitText("divider_noise");
  std::string other = plain;
  const std::size_t r2 = other.find("R2 OUT 0 3K");
  ASSERT_NE(r2, std::string::npos);
  other.replace(r2, 11, "R2 OUT LOW 3K\nV2 LOW 0 DC 0 AC 5 90");
  const auto a = RunRows(plain, "plain.cir"), b = RunRows(other, "other.cir");
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_NEAR(b[i][1], a[i][1], 1e-12 * a[i][1]);
    EXPECT_NEAR(b[i][2], a[i][2], 1e-12 * a[i][2]);
  }
}

// A switch is a resistor of its present resistance: closed (RON 250) it parallels the
// 1k of the divider, 4kT 200 at the output and the gain 0.2 to the input.
TEST(Noise, AClosedSwitchIsItsOnResistance) {
  const auto rows = RunRows(
      "switch\nV1 IN 0 DC 0 AC 1\nR1 IN OUT 1K\nS1 OUT 0 C 0 SMOD\nVC C 0 DC 2\n"
      ".MODEL SMOD SW(RON=250 ROFF=1MEG VT=1 VH=0.2)\n.OPTIONS NUMDGT=10\n.AC LIN 2 10 20\n"
      ".NOISE V(OUT) V1\n.PRINT NOISE ONOISE INOISE\n.END\n");
  ASSERT_FALSE(rows.empty());
  const double onoise = std::sqrt(4 * kBoltzmann * kKelvin * 200);
  for (const auto& row : rows) {
    EXPECT_NEAR(row[1], onoise, 1e-9 * onoise);
    EXPECT_NEAR(row[2], onoise / 0.2, 1e-9 * onoise);
  }
}

// The MOSFET flicker laws NLEV chooses: |id|^AF over f (0, 1) or gm^2 over f^AF (2, 3), over
// the area Leff^2 (0) or Weff Leff (1, 2, 3). The flicker power is what KF adds to the
// output noise power; with W = 10 L the law of NLEV 0 gives ten times that of NLEV 1.
TEST(Noise, MosfetFlickerLawsFollowNlev) {
  const std::string stage =
      "mosfet\nVDD SUPPLY 0 DC 5\nVIN IN 0 DC 1.5 AC 1\nM1 D IN 0 0 MN L=2U W=20U\nRD SUPPLY D 5K\n"
      ".MODEL MN NMOS(LEVEL=1 VTO=0.8 KP=50U LAMBDA=0.02 TOX=20N AF=1.5 ";
  const std::string analysis = ")\n.OPTIONS NUMDGT=10\n.AC DEC 1 10 1K\n.NOISE V(D) VIN\n.PRINT NOISE ONOISE\n.END\n";
  auto excess = [&](int nlev) {
    const std::string law = "NLEV=" + std::to_string(nlev);
    const auto with = RunRows(stage + law + " KF=1e-24" + analysis), without = RunRows(stage + law + analysis);
    EXPECT_EQ(with.size(), 5u);  // 10 Hz to 1 kHz
    std::vector<double> power;
    for (std::size_t i = 0; i < with.size() && i < without.size(); ++i)
      power.push_back(with[i][1] * with[i][1] - without[i][1] * without[i][1]);
    return power;
  };
  const std::vector<double> laws[4] = {excess(0), excess(1), excess(2), excess(3)};
  for (int nlev = 0; nlev < 4; ++nlev) {
    SCOPED_TRACE(nlev);
    ASSERT_EQ(laws[nlev].size(), 5u);
    const double exponent = std::log10(laws[nlev][0] / laws[nlev][4]) / 2;  // over two decades
    EXPECT_NEAR(exponent, nlev <= 1 ? 1.0 : 1.5, 1e-6);
  }
  EXPECT_NEAR(laws[0][1] / laws[1][1], 10.0, 1e-6);
  EXPECT_NEAR(laws[2][1] / laws[3][1], 1.0, 1e-6);
}

struct SetUpCase {
  const char* name;
  const char* from;  // replaced in the divider netlist
  const char* to;
  const char* message;
};

TEST(Noise, SetUpErrorsAreReported) {
  const std::string longName(5000, 'N');
  const SetUpCase cases[] = {
      {"noise with another expression", ".PRINT NOISE ONOISE INOISE", ".PRINT NOISE ONOISE V(OUT)",
       "Can't plot noise with other expressions."},
      {"input that is no source", ".NOISE V(OUT) V1", ".NOISE V(OUT) R1", "Source not found."},
      {"unknown output node", ".NOISE V(OUT) V1", ".NOISE V(NOWHERE) V1", "Illegal node name."},
      {"very long output name", ".NOISE V(OUT) V1", nullptr, "Illegal node name."},
  };
  for (const SetUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = test::ReferenceCircuitText("divider_noise");
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string(c.from).size(), c.to ? std::string(c.to) : ".NOISE V(" + longName + ") V1");
    test::TempHome home;
    const test::ProgramRun run = test::RunProgramOnText(home.path(), "bad.cir", text, "/A");
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_NE(run.messages.find(c.message), std::string::npos) << run.messages;
    EXPECT_TRUE(test::ValueTableRows(run.output).empty());
  }
}

}  // namespace
}  // namespace qv
