// The SPICE controlled sources E, F, G and H, with plain gains and POLY, compiled from
// netlists and run through the operating point, DC sweep and AC drivers; checked against
// closed forms and against ngspice's numbers for the same netlists.
#include <cmath>
#include <complex>
#include <functional>

#include "tests/app/compiled_circuit_fixture.h"

namespace qv::test {
namespace {

using ControlledSourceTest = CompiledCircuitTest;

TEST_F(ControlledSourceTest, LinearGainsAtTheOperatingPoint) {
  CompileFile("controlled_linear_op");
  ASSERT_EQ(OperatingPoint(), kMsgOk) << Messages();
  ASSERT_FALSE(sink.points.empty());
  const std::vector<double>& v = sink.points[0].solution;
  // The inverting amplifier with an open-loop gain A: -A R2 / (R1 + R2 + A R1).
  const double a = 1e5, r1 = 1e3, r2 = 1e4;
  const double sensed = 1.0 / 2e3;  // the current of VS through R3
  struct Case {
    const char* node;
    double exact;
    int column;  // in the reference row
  } cases[] = {
      {"OUT", -a * r2 / (r1 + r2 + a * r1), 3},
      {"INV", a * r2 / (r1 + r2 + a * r1) / a, 2},
      {"MIR", 3.0 * sensed * 1e3, 5},   // F: 3 I(VS) into 1k
      {"GOUT", 2e-3 * 1.0 * 500.0, 6},  // G: 2 mA/V times V(IN) into 500
      {"HOUT", 500.0 * sensed, 7},      // H: 500 ohm times I(VS)
  };
  const auto reference = ReadReferenceRows("controlled_linear_op");
  ASSERT_EQ(reference.size(), 1u);
  for (const Case& c : cases) {
    const double ours = v[Node(c.node)];
    EXPECT_NEAR(ours, c.exact, 1e-9 * std::abs(c.exact)) << c.node;
    EXPECT_NEAR(ours, reference[0][c.column], 1e-9 * std::abs(c.exact)) << c.node;
  }
}

TEST_F(ControlledSourceTest, PolynomialsOfSeveralControlsInADcSweep) {
  CompileFile("poly_sources_dc");
  ASSERT_EQ(DcSweep("V1", "2,-2,0.25"), kMsgOk) << Messages();
  const auto reference = ReadReferenceRows("poly_sources_dc");
  ASSERT_EQ(sink.points.size(), reference.size());
  const double b = 0.5, c = -0.75, ib = b / 1e3;
  // The polynomials written out term by term, in the SPICE POLY order (x = V(A) swept).
  struct Case {
    const char* node;
    int column;
    std::function<double(double)> exact;
  } cases[] = {
      {"E", 1, [&](double x) { return 0.1 + x + 2 * b + 0.5 * x * x - 0.3 * x * b + 0.25 * b * b; }},
      {"N3", 2,
       [&](double x) {
         return 0.5 + x - b + 2 * c + 0.1 * x * x + 0.2 * x * b + 0.3 * x * c + 0.4 * b * b + 0.5 * b * c +
                0.6 * c * c;
       }},
      // G and F drive their current into 1k from ground.
      {"G", 3, [&](double x) { return 1e3 * (1e-3 * x + 2e-3 * x * b); }},
      {"F", 4, [&](double x) { return 1e3 * (2 * (x / 2e3) + 3 * ib + 100 * (x / 2e3) * (x / 2e3)); }},
      {"H", 5, [&](double x) { return 1 + 1e3 * (x / 2e3) + 1e6 * ib * ib; }},
      {"N4", 6, [](double x) { return -2.5 * x; }},
  };
  for (std::size_t i = 0; i < reference.size(); ++i) {
    const RecordedPoint& p = sink.points[i];
    ASSERT_NEAR(p.point.sweep1, reference[i][0], 1e-12);
    for (const Case& k : cases) {
      const double ours = p.solution[Node(k.node)];
      const double exact = k.exact(p.point.sweep1);
      EXPECT_NEAR(ours, exact, 1e-9 * (1.0 + std::abs(exact))) << k.node << " at " << p.point.sweep1;
      EXPECT_NEAR(ours, reference[i][k.column], 1e-9 * (1.0 + std::abs(exact))) << k.node << " at " << p.point.sweep1;
    }
  }
}

TEST_F(ControlledSourceTest, AcOfLinearAndPolynomialSources) {
  CompileFile("controlled_ac");
  ASSERT_EQ(AcDecades("1MEG,10", "51"), kMsgOk) << Messages();
  const auto reference = ReadReferenceRows("controlled_ac");
  ASSERT_EQ(sink.points.size(), reference.size());
  const char* nodes[] = {"OUT", "F", "G", "H", "X", "Q", "GP"};
  for (std::size_t i = 0; i < reference.size(); ++i) {
    const RecordedPoint& p = sink.points[i];
    EXPECT_NEAR(p.point.frequency, reference[i][0], 1e-9 * reference[i][0]);
    for (std::size_t k = 0; k < std::size(nodes); ++k) {
      const int n = Node(nodes[k]);
      const std::complex<double> ours(p.solution[2 * n], p.solution[2 * n + 1]);
      const std::complex<double> theirs(reference[i][1 + 2 * k], reference[i][2 + 2 * k]);
      EXPECT_NEAR(std::abs(ours - theirs), 0.0, 1e-6 * std::abs(theirs) + 1e-12)
          << nodes[k] << " at " << reference[i][0];
    }
  }
  // The square law at 1.5 V turns 0.1 V into 2 * 1.5 * 0.1 at every frequency.
  const int q = Node("Q");
  for (const RecordedPoint& p : sink.points) {
    EXPECT_NEAR(p.solution[2 * q], 0.3, 1e-12);
    EXPECT_NEAR(p.solution[2 * q + 1], 0.0, 1e-12);
  }
}

TEST_F(ControlledSourceTest, PolynomialsFollowTheirControlsInATransient) {
  // Every accepted point solves the polynomials of the sine at that time; H senses the
  // current of 1k, so its output is 0.5 + 1e6 I^2 = 0.5 + V(IN)^2. A point is accepted
  // once its outputs move by less than the tolerances, which are tight here.
  ASSERT_EQ(CompileText("Square laws of a sine\r\n"
                        "V1 IN 0 SIN(0 2 1K)\r\n"
                        "E1 OUT 0 POLY(1) IN 0 0.5 0 1\r\n"
                        "R1 OUT 0 1K\r\n"
                        "VS IN S DC 0\r\n"
                        "RS S 0 1K\r\n"
                        "H1 HOUT 0 POLY(1) VS 0.5 0 1E6\r\n"
                        "R2 HOUT 0 1K\r\n"
                        ".OPTIONS RELTOL=1E-8 VNTOL=1E-11\r\n"
                        ".END\r\n"),
            kMsgOk)
      << Messages();
  ASSERT_EQ(Transient(2e-3, 20e-6), kMsgOk) << Messages();
  ASSERT_GT(sink.points.size(), 100u);
  const int in = Node("IN"), out = Node("OUT"), hout = Node("HOUT");
  for (const RecordedPoint& p : sink.points) {
    const double x = p.solution[in];
    EXPECT_NEAR(x, 2 * std::sin(2 * M_PI * 1e3 * p.point.time), 1e-9) << p.point.time;
    EXPECT_NEAR(p.solution[out], 0.5 + x * x, 1e-7) << p.point.time;
    EXPECT_NEAR(p.solution[hout], 0.5 + x * x, 1e-7) << p.point.time;
  }
}

}  // namespace
}  // namespace qv::test
