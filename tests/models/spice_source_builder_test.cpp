// SPICE source values read by the compiler and played by the source model: every form's
// waveform against its closed form, PWL repeat blocks and scale factors.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "models/independent_sources.h"
#include "models/linear_devices.h"
#include "netlist/builders/device_expressions.h"
#include "solver/solver_state.h"
#include "tests/netlist/builder_fixture.h"

namespace qv {
namespace {

using std::numbers::pi;

class SpiceSourceBuilderTest : public test::BuilderFixture {
 protected:
  void SetUp() override {
    BuilderFixture::SetUp();
    InstallLinearDevices();
    Solver().g_solveKind = 0;
    Solver().g_stopTime = 1.0;
    SourceGlobals().g_startTime = 0.0;
  }
  // The source built from a VALUE text, ready to play (expressions compiled, samples made).
  SpiceSource* Source(const std::string& value) {
    FreeSimulationData();
    circuit_.elements.clear();
    AddPart(kSpiceVoltageSourceType, "V1", {1, 0}, value);
    EXPECT_EQ(Build(), kMsgOk) << LastText();
    EXPECT_EQ(CompileDeviceExpressions(document_), kMsgOk) << LastText();
    SpiceSource* s = First<SpiceSource>(DeviceKind::SpiceSource);
    ResetPwlSources();
    EXPECT_EQ(RegenerateRandomSources(), kMsgOk);
    return s;
  }
  double At(SpiceSource* s, double t) {
    double v = 0.0;
    EXPECT_EQ(SpiceSourceValue(s, t, &v), kMsgOk);
    return v;
  }
};

struct WaveCase {
  const char* value;
  std::function<double(double)> expected;
  double end;
};

double Pulse(double t) {
  // V1 0, V2 5, TD 1n, TR 1n, TF 2n, PW 10n, PER 20n
  const double tt = std::fmod(t - 1e-9, 20e-9);
  if (t <= 1e-9) return 0.0;
  if (tt <= 1e-9) return 5.0 * tt / 1e-9;
  if (tt <= 11e-9) return 5.0;
  if (tt <= 13e-9) return 5.0 - 5.0 * (tt - 11e-9) / 2e-9;
  return 0.0;
}

double DampedSine(double t) {
  if (t < 1e-3) return 1.0;
  const double u = t - 1e-3;
  return 1.0 + 2.0 * std::exp(-u * 100.0) * std::sin(2 * pi * 1e3 * u + pi / 2);
}

double Exponential(double t) {
  // V1 0, V2 1, TD1 2n, TAU1 30n, TD2 60n, TAU2 40n
  if (t <= 2e-9) return 0.0;
  const double rise = 1.0 - std::exp(-(t - 2e-9) / 30e-9);
  if (t <= 60e-9) return rise;
  return rise + (0.0 - 1.0) * (1.0 - std::exp(-(t - 60e-9) / 40e-9));
}

double Sffm(double t) { return 0.5 + 2.0 * std::sin(2 * pi * 10e3 * t + 5.0 * std::sin(2 * pi * 1e3 * t)); }

double Gaussian(double t) {
  // amplitude 3, centre 5u, FWHM 2u, no period, DC 1: half the amplitude at FWHM / 2
  const double sigmaScale = 2e-6 / (2.0 * std::sqrt(std::log(2.0)));
  return 1.0 + 3.0 * std::exp(-std::pow((t - 5e-6) / sigmaScale, 2));
}

TEST_F(SpiceSourceBuilderTest, WaveformsMatchTheirClosedForms) {
  const WaveCase cases[] = {
      {"PULSE(0 5 1n 1n 2n 10n 20n)", Pulse, 60e-9},
      {"SIN(1 2 1K 1m 100 90)", DampedSine, 5e-3},
      {"EXP(0 1 2n 30n 60n 40n)", Exponential, 200e-9},
      {"SFFM(0.5 2 10K 5 1K)", Sffm, 2e-3},
      {"DC 1 GAUSSIAN(3 5u 2u)", Gaussian, 10e-6},
      {"DC 2.5 AC 1", [](double) { return 2.5; }, 1.0},
  };
  for (const WaveCase& c : cases) {
    SCOPED_TRACE(c.value);
    SpiceSource* s = Source(c.value);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i <= 97; ++i) {
      const double t = c.end * i / 97.0;
      EXPECT_NEAR(At(s, t), c.expected(t), 1e-9) << "t=" << t;
    }
  }
  // Half the Gaussian's amplitude at FWHM / 2 from the centre.
  EXPECT_NEAR(At(Source("DC 1 GAUSSIAN(3 5u 2u)"), 6e-6), 1.0 + 1.5, 1e-12);
}

TEST_F(SpiceSourceBuilderTest, OutsideTheTransientTheWaveformsStartFromTheDcValue) {
  Solver().g_solveKind = 2;
  EXPECT_DOUBLE_EQ(At(Source("DC 3 PULSE(0 5 1n 1n 1n 10n 20n)"), 0.0), 3.0);
  EXPECT_DOUBLE_EQ(At(Source("DC 3 SIN(0 1 1K)"), 0.0), 3.0);
}

TEST_F(SpiceSourceBuilderTest, PwlRepeatBlocksAndScaleFactorsPlayAsWritten) {
  // Points: 0 0, 1m 1, then twice (1m 2, 2m 3) measured from the last point, then 10m 4.
  SpiceSource* s = Source("PWL (0,0) (1m,1) REPEAT FOR 2 (1m,2) (2m,3) ENDREPEAT (10m,{2*2})");
  ASSERT_EQ(s->sampleCount, 7);
  const double times[] = {0, 1e-3, 1e-3, 2e-3, 3e-3, 4e-3, 10e-3};
  const double values[] = {0, 1, 2, 3, 2, 3, 4};
  for (int i = 0; i < 7; ++i) {
    EXPECT_DOUBLE_EQ(s->sampleTimes[i], times[i]) << i;
    EXPECT_DOUBLE_EQ(s->sampleValues[i], values[i]) << i;
  }
  EXPECT_NEAR(At(s, 0.5e-3), 0.5, 1e-12);
  EXPECT_NEAR(At(s, 2.5e-3), 2.5, 1e-12);
  EXPECT_NEAR(At(s, 7e-3), 3.5, 1e-12);

  SpiceSource* scaled = Source("PWL TIME_SCALE_FACTOR=2 VALUE_SCALE_FACTOR=10 0 0 1m 1");
  EXPECT_NEAR(At(scaled, 1e-3), 5.0, 1e-12);
  EXPECT_NEAR(At(scaled, 2e-3), 10.0, 1e-12);
}

}  // namespace
}  // namespace qv
