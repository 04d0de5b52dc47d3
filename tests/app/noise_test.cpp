// Noise through the program (`quasivolt circuit /A` with .NOISE and .PRINT NOISE ONOISE
// INOISE): output and input noise spectra against closed forms and against ngspice's
// .noise of the same netlists (tests/data/app/reference).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

#include "tests/app/compiled_circuit_fixture.h"
#include "tests/app/program_run.h"
#include "tests/support/temp_home.h"

namespace qv {
namespace {

constexpr double kBoltzmann = 1.3806226e-23;
constexpr double kKelvin = 300.15;

std::string ReferenceText(const std::string& name) {
  std::ifstream in(test::TestDataDir() / "app" / "reference" / (name + ".cir"));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::vector<double>> RunRows(const std::string& text, const std::string& name = "noise.cir") {
  test::TempHome home;
  const test::ProgramRun run = test::RunProgramOnText(home.path(), name, text, "/A");
  EXPECT_EQ(run.exitStatus, 0) << run.output << run.messages;
  return test::ValueTableRows(run.output);
}

// Every printed point's ONOISE and INOISE within `relative` of ngspice's at the same
// frequency.
void ExpectReference(const std::string& name, double relative) {
  SCOPED_TRACE(name);
  const auto rows = RunRows(ReferenceText(name));
  const auto reference = test::ReadReferenceRows(name);
  ASSERT_EQ(rows.size(), reference.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), 3u);
    EXPECT_NEAR(rows[i][0], reference[i][0], 1e-9 * reference[i][0]);
    for (std::size_t c : {1u, 2u})
      EXPECT_NEAR(rows[i][c], reference[i][c], relative * reference[i][c]) << "column " << c << " at " << rows[i][0];
  }
}

TEST(Noise, SpectraFollowNgspice) {
  for (const char* name : {"divider_noise", "rc_noise", "bjt_noise", "jfet_noise", "mosfet_noise"})
    ExpectReference(name, 1e-3);
}

// The divider's output sees R1 || R2 = 750 ohms: 4kTR at every frequency, and referred to
// the input through the gain 0.75.
TEST(Noise, DividerIsFourKTR) {
  const auto rows = RunRows(ReferenceText("divider_noise"));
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
  std::string text = ReferenceText("rc_noise");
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
  const std::string plain = ReferenceText("divider_noise");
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
    std::string text = ReferenceText("divider_noise");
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
