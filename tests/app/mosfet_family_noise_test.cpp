// Noise of BSIM1, BSIM2 and EKV MOSFETs through the program, against the closed form of a
// common-source stage: the output noise density is sqrt(4kT/RD + S) Rout with the channel
// power S of the model's noise law, where gm and Rout come from the same program's AC
// gain (gm Rout) and output impedance (Rout) at the operating point. Flicker noise adds
// K gm^2 / (f^AF Cox W L) (NLEV 2) at low frequencies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"
#include "tests/app/noise_constants.h"

namespace qv {
namespace {

constexpr double kRd = 10e3;

struct NoiseStage {
  double gm, gmbs, rout;
  double noiseLow, noiseHigh;  // output noise density at 1 Hz and 1 MHz, V/sqrt(Hz)
};

// The stage's first printed value of an analysis (the numeric output's second column).
double FirstValue(const test::TempHome& home, const std::string& circuit, const std::string& analysis) {
  const test::ProgramRun run =
      test::RunProgramOnText(home.path(), "stage.ckt", circuit + analysis + ".END\n", "/A");
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.messages;
  const auto rows = test::ValueTableRows(run.output);
  return rows.empty() ? NAN : rows.front()[1];
}

NoiseStage RunStage(const test::TempHome& home, const std::string& device, const std::string& model) {
  // The device's bulk is node B, held at 0 V by VB.
  auto circuit = [&](const char* gateAc, const char* bulkAc, const char* outputAc) {
    return std::string("common-source stage\nVDD VDD 0 DC 5\nVIN G 0 DC 1.8 AC ") + gateAc + "\nVB B 0 DC 0 AC " +
           bulkAc + "\nIOUT 0 OUT DC 0 AC " + outputAc + "\nRD VDD OUT 10K\n" + device + "\n" + model +
           "\n.OPTIONS NUMDGT=10 RELTOL=1E-9\n";
  };
  const std::string ac = ".AC LIN 2 1 2\n.PRINT AC VR(OUT)\n";
  NoiseStage s{};
  s.rout = FirstValue(home, circuit("0", "0", "1"), ac);  // 1 A into OUT
  s.gm = -FirstValue(home, circuit("1", "0", "0"), ac) / s.rout;
  s.gmbs = -FirstValue(home, circuit("0", "1", "0"), ac) / s.rout;
  const std::string quiet = circuit("1", "0", "0");
  s.noiseLow = FirstValue(home, quiet, ".AC LIN 2 1 2\n.NOISE V(OUT) VIN\n.PRINT NOISE ONOISE\n");
  s.noiseHigh = FirstValue(home, quiet, ".AC LIN 2 1MEG 2MEG\n.NOISE V(OUT) VIN\n.PRINT NOISE ONOISE\n");
  return s;
}

double Expected(const NoiseStage& s, double channelPower) {
  return std::sqrt(4.0 * kBoltzmann * kKelvin / kRd + channelPower) * s.rout;
}

// NLEV 2: the channel's (8/3) kT gm and the flicker noise KF gm^2 / (f Cox W L) (AF 1) at
// 1 Hz and 1 MHz.
void ExpectNlev2Noise(const NoiseStage& s, double kf, double cox, double w, double l) {
  ASSERT_GT(s.gm, 1e-5);
  const double thermal = 8.0 / 3.0 * kBoltzmann * kKelvin * s.gm;
  EXPECT_NEAR(s.noiseHigh, Expected(s, thermal + kf * s.gm * s.gm / (1e6 * cox * w * l)), 1e-4 * s.noiseHigh);
  EXPECT_NEAR(s.noiseLow, Expected(s, thermal + kf * s.gm * s.gm / (1.0 * cox * w * l)), 1e-4 * s.noiseLow);
}

TEST(MosfetFamilyNoise, Bsim1ChannelAndFlickerNoiseFollowTheClosedForm) {
  test::TempHome home;
  const double kf = 1e-26, cox = 3.453e-13 / (0.025 * 1e-4) * 1e4, w = 20e-6, l = 2e-6;
  const NoiseStage s = RunStage(home, "M1 OUT G 0 B NB L=2U W=20U",
                           ".MODEL NB NMOS(LEVEL=4 VFB=-0.8 PHI=0.75 K1=1.1 K2=0.08 ETA=0.002 MUZ=600 U0=0.05 "
                           "U1=0.02 MUS=700 X3MS=10 TOX=0.025 VDD=5 N0=200 KF=1E-26 AF=1 NLEV=2)");
  ASSERT_GT(s.rout, 1e3);
  ExpectNlev2Noise(s, kf, cox, w, l);
}

// BSIM2 takes the same NLEV laws with its own NLEV, KF, AF and oxide capacitance.
TEST(MosfetFamilyNoise, Bsim2ChannelAndFlickerNoiseFollowTheClosedForm) {
  test::TempHome home;
  const double kf = 1e-26, cox = 3.453e-13 / (0.025 * 1e-4) * 1e4, w = 20e-6, l = 2e-6;
  const NoiseStage s = RunStage(home, "M1 OUT G 0 B NB L=2U W=20U",
                           ".MODEL NB NMOS(LEVEL=5 VFB=-0.9 PHI=0.75 K1=1.0 K2=0.06 ETA0=0.002 MU0=500 MUS0=600 "
                           "U10=0.05 U1D=0.3 TOX=0.025 VDD=5 VGG=5 VBB=-5 KF=1E-26 AF=1 NLEV=2)");
  ASSERT_GT(s.rout, 1e3);
  ExpectNlev2Noise(s, kf, cox, w, l);
}

// Without NLEVEL (NLEV 0 by default) an EKV instance has the NLEV noise (8/3) kT gm; a
// model that gives NLEVEL uses its own channel noise, close to 2/3 of 4kT gms in strong
// inversion with the drain saturated (the reverse current small beside the forward one).
TEST(MosfetFamilyNoise, EkvChannelNoiseOfBothLaws) {
  test::TempHome home;
  const std::string base =
      ".MODEL NE NMOS(LEVEL=44 COX=3.45E-3 VTO=0.6 GAMMA=0.71 PHI=0.97 KP=150E-6 E0=88E6 UCRIT=4.5E6 LAMBDA=0.23";
  const NoiseStage plain = RunStage(home, "M1 OUT G 0 B NE L=2U W=4U", base + ")");
  ASSERT_GT(plain.gm, 1e-5);
  EXPECT_NEAR(plain.noiseHigh, Expected(plain, 8.0 / 3.0 * kBoltzmann * kKelvin * plain.gm), 1e-4 * plain.noiseHigh);
  const NoiseStage own = RunStage(home, "M1 OUT G 0 B NE L=2U W=4U", base + " NLEVEL=2)");
  // The source transconductance gms = gm + gds + gmbs; gds is what the output conductance
  // holds besides RD. The law is 4kT gms ((2/3) if + 1/2) / (1 + if) in saturation.
  const double gms = own.gm + own.gmbs + (1.0 / own.rout - 1.0 / kRd);
  ASSERT_GT(own.gmbs, 0.1 * own.gm);
  const double upper = Expected(own, 8.0 / 3.0 * kBoltzmann * kKelvin * gms);
  EXPECT_LT(own.noiseHigh, 1.01 * upper);
  EXPECT_GT(own.noiseHigh, 0.97 * upper);
}

// A BSIM4 model that gives NLEV leaves its own noise for the NLEV laws: NLEV 2 is the
// channel's (8/3) kT gm and the flicker noise KF gm^2 / (f^AF Cox Weff Leff) with
// Cox = eps_ox / TOXE; the effective sizes are L - 2 LINT and W - 2 WINT. Its own TNOIMOD
// and FNOIMOD (given too) are not used.
TEST(MosfetFamilyNoise, Bsim4WithNlevTakesTheNlevLaws) {
  test::TempHome home;
  const double kf = 1e-25, toxe = 1.75e-9, cox = 3.453133e-11 / toxe, weff = 1e-6 - 10e-9, leff = 45e-9 - 7.5e-9;
  const NoiseStage s = RunStage(home, "M1 OUT G 0 B NCH L=45N W=1U",
                           ".MODEL NCH NMOS(LEVEL=14 VERSION=4.5 TOXE=1.75N TOXP=1.1N TOXM=1.75N DTOX=0.65N "
                           "EPSROX=3.9 WINT=5N LINT=3.75N VTH0=0.47 U0=0.049 VSAT=170000 RDSW=155 NLEV=2 "
                           "TNOIMOD=1 FNOIMOD=1 KF=1E-25 AF=1)");
  ASSERT_GT(s.rout, 100.0);
  ExpectNlev2Noise(s, kf, cox, weff, leff);
}

}  // namespace
}  // namespace qv
