// Whole-waveform functions on sampled sums of known sines, and the transform against a
// naive discrete Fourier transform.
#include <gtest/gtest.h>
#include <numbers>

#include <cmath>
#include <complex>
#include <vector>

#include "core/number_eval.h"
#include "expr/waveform_functions.h"
#include "expr_test_support.h"
#include "tests/support/recording_ui.h"

namespace qv {
namespace {


// Columns hands out raw pointers into re and im, so the Signal must outlive the column set and
// must not be resized while it is in use. The functions write their results over these same
// vectors, which is why the tests below copy a Signal first and take a separate column set from
// each copy.
struct Signal {
  std::vector<double> re, im;
  WaveformColumnSet Columns(double dt, double df) {
    WaveformColumnSet c;
    c.n = static_cast<int>(re.size());
    c.re = re.data();
    c.im = im.data();
    c.dt = dt;
    c.df = df;
    return c;
  }
};

// N samples over one period T of a0 + sum of amplitude * sin(2 pi k t / T + phase).
struct Harmonic { int k; double amplitude; double phase; };
// The samples cover exactly one period without repeating the end point, so harmonic k falls wholly
// on transform entry k and the tests can expect exact amplitudes.
Signal Sampled(int n, double offset, std::initializer_list<Harmonic> harmonics) {
  Signal s;
  s.re.resize(n);
  s.im.assign(n, 0);
  for (int m = 0; m < n; ++m) {
    double v = offset;
    // The product starts with a double, so the division by n is not an integer division.
    for (const Harmonic& h : harmonics) v += h.amplitude * std::sin(2 * std::numbers::pi * h.k * m / n + h.phase);
    s.re[m] = v;
  }
  return s;
}

TEST(ComputeFft, MatchesANaiveDft) {
  for (int n : {8, 64, 256}) {
    std::vector<double> re(n), im(n);
    for (int m = 0; m < n; ++m) {
      // Neither column is periodic in n, so the comparison is not limited to a few nonzero
      // entries.
      re[m] = std::sin(0.37 * m) + 0.1 * m;
      im[m] = std::cos(1.3 * m * m);
    }
    std::vector<std::complex<double>> expected(n);
    for (int k = 0; k < n; ++k) {
      for (int m = 0; m < n; ++m)
        expected[k] += std::complex<double>(re[m], im[m]) * std::polar(1.0, -2 * std::numbers::pi * k * m / n);
    }
    // The transform works in place; re and im stay untouched for the round trip check.
    std::vector<double> r = re, i = im;
    ASSERT_EQ(ComputeFft(n, r.data(), i.data(), 48), 0);
    for (int k = 0; k < n; ++k) {
      // The forward transform is a plain sum without a 1/n factor, so rounding errors grow with n
      // and the tolerance grows with it.
      EXPECT_NEAR(r[k], expected[k].real(), 1e-9 * n) << n << " " << k;
      EXPECT_NEAR(i[k], expected[k].imag(), 1e-9 * n) << n << " " << k;
    }
    // The inverse returns the samples.
    ASSERT_EQ(ComputeFft(n, r.data(), i.data(), 51), 0);
    for (int m = 0; m < n; ++m) {
      EXPECT_NEAR(r[m], re[m], 1e-9);
      EXPECT_NEAR(i[m], im[m], 1e-9);
    }
  }
}

TEST(WaveformFunctions, HarmGivesTheAmplitudes) {
  const int n = 128;
  Signal s = Sampled(n, 0.5, {{1, 2, 0.3}, {3, 0.25, -1}, {7, 0.1, 2}});
  WaveformColumnSet c = s.Columns(1.0 / n, 1.0);
  ASSERT_EQ(EvaluateWaveformFunction(47, c), 0);
  for (int k = 0; k < n / 2; ++k) {
    // Entry 0 is the offset itself and the phases drop out: only magnitudes remain.
    double expected = k == 0 ? 0.5 : k == 1 ? 2 : k == 3 ? 0.25 : k == 7 ? 0.1 : 0;
    EXPECT_NEAR(s.re[k], expected, 1e-12) << k;
    EXPECT_EQ(s.im[k], 0);
  }
}

TEST(WaveformFunctions, FftsThenIftsReturnsTheColumn) {
  const int n = 64;
  Signal s = Sampled(n, 1, {{2, 1, 0.4}, {5, 0.3, 0}});
  std::vector<double> original = s.re;
  WaveformColumnSet c = s.Columns(1.0 / n, 1.0);
  ASSERT_EQ(EvaluateWaveformFunction(49, c), 0);
  // FFTS gives amplitudes: a sine of amplitude 1 and phase 0.4 at k=2 is cos/sin parts.
  EXPECT_NEAR(std::hypot(s.re[2], s.im[2]), 1, 1e-12);
  // The constant entry is the mean, 1, on the same scale as the amplitudes.
  EXPECT_NEAR(s.re[0], 1, 1e-12);
  ASSERT_EQ(EvaluateWaveformFunction(52, c), 0);
  for (int m = 0; m < n; ++m) EXPECT_NEAR(s.re[m], original[m], 1e-12);
}

TEST(WaveformFunctions, FourierSeriesAndResidue) {
  const int n = 64;
  Signal s = Sampled(n, 0.2, {{1, 1, 0.5}, {4, 0.5, 0}});
  std::vector<double> original = s.re;
  // The range of harmonics is passed as whole columns, the lowest in arg1 and the highest in arg2.
  std::vector<double> h1(n, 0), h2(n, 1);  // harmonics 0..1
  WaveformColumnSet c = s.Columns(1.0 / n, 1.0);
  c.arg1 = h1.data();
  c.arg2 = h2.data();
  // Copied before the first call, which overwrites s with the series.
  Signal r = s;
  WaveformColumnSet rc = r.Columns(1.0 / n, 1.0);
  rc.arg1 = h1.data();
  rc.arg2 = h2.data();
  ASSERT_EQ(EvaluateWaveformFunction(50, c), 0);
  ASSERT_EQ(EvaluateWaveformFunction(54, rc), 0);
  for (int m = 0; m < n; ++m) {
    // Harmonics 0 and 1 are the offset and the first sine; the sine at k=4 is left to the residue.
    double low = 0.2 + std::sin(2 * std::numbers::pi * m / n + 0.5);
    EXPECT_NEAR(s.re[m], low, 1e-12) << m;
    EXPECT_NEAR(r.re[m], original[m] - low, 1e-12) << m;
  }
}

TEST(WaveformFunctions, ThdOfKnownHarmonics) {
  const int n = 256;
  Signal s = Sampled(n, 0, {{1, 1, 0}, {2, 0.03, 0}, {3, 0.04, 0}});
  WaveformColumnSet c = s.Columns(1.0 / n, 1.0);
  ASSERT_EQ(EvaluateWaveformFunction(47, c), 0);  // HARM first
  // Both copies are taken after HARM, because opcodes 69 and 70 expect amplitudes and not time
  // samples.
  Signal thd = s, ihd = s;
  WaveformColumnSet tc = thd.Columns(1.0 / n, 1.0), ic = ihd.Columns(1.0 / n, 1.0);
  // With F at -1 the reference is harmonic 1, of amplitude 1, so 0.03 reads as 3 percent.
  std::vector<double> f(n, -1);
  tc.arg1 = f.data();
  ic.arg1 = f.data();
  ASSERT_EQ(EvaluateWaveformFunction(69, tc), 0);
  ASSERT_EQ(EvaluateWaveformFunction(70, ic), 0);
  EXPECT_EQ(thd.re[0], 0);
  EXPECT_EQ(thd.re[1], 0);  // entries up to the reference are 0
  EXPECT_NEAR(thd.re[2], 3, 1e-9);
  EXPECT_NEAR(thd.re[3], 5, 1e-9);  // sqrt(3^2 + 4^2) percent
  // The distortion accumulates over the harmonics, so it stays at 5 once the last one is passed.
  EXPECT_NEAR(thd.re[n / 2], 5, 1e-9);
  // Opcode 70 rates each harmonic alone: 0.04 against 1 is 4 percent, without the 3 percent of
  // harmonic 2.
  EXPECT_NEAR(ihd.re[3], 4, 1e-9);
  // With F given as twice the frequency step, the reference is harmonic 2.
  Signal thd2 = s;
  WaveformColumnSet t2 = thd2.Columns(1.0 / n, 1.0);
  std::vector<double> f2(n, 2.0);
  t2.arg1 = f2.data();
  ASSERT_EQ(EvaluateWaveformFunction(69, t2), 0);
  // 0.04 against the 0.03 of harmonic 2 is about 133.3 percent.
  EXPECT_NEAR(thd2.re[3], 0.04 / (0.03 * 0.01), 1e-6);
}

TEST(WaveformFunctions, HarmonicSums) {
  const int n = 64;
  Signal base = Sampled(n, 0, {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}, {5, 5, 0}, {6, 6, 0}});
  struct Case { int opcode; double n1, n2, expected; };
  // Each harmonic's amplitude equals its number, so a sum shows which were taken: 74 adds all in
  // the range, 75 the even and 76 the odd ones. An upper limit of 1e9 simply takes in everything
  // present, 1 + ... + 6 = 21.
  const Case cases[] = {{74, 1, 1e9, 21}, {75, 1, 6, 2 + 4 + 6}, {76, 2, 6, 3 + 5}, {74, 2, 3, 5}};
  for (const Case& cs : cases) {
    Signal s = base;
    WaveformColumnSet c = s.Columns(1.0 / n, 1.0);
    std::vector<double> a1(n, cs.n1), a2(n, cs.n2);
    c.arg1 = a1.data();
    c.arg2 = a2.data();
    // Unlike the distortion functions, these take the time samples directly, with no HARM call
    // before.
    ASSERT_EQ(EvaluateWaveformFunction(cs.opcode, c), 0);
    EXPECT_NEAR(s.re[0], cs.expected, 1e-9) << cs.opcode;
    // The single result fills the whole column, so the last entry equals the first.
    EXPECT_NEAR(s.re[n - 1], cs.expected, 1e-9) << cs.opcode;
  }
}

TEST(WaveformFunctions, CorrelationsAgainstDirectSums) {
  const int n = 32;
  const double dt = 0.5;
  Signal u = Sampled(n, 0.3, {{1, 1, 0}, {3, 0.5, 1}});
  Signal v = Sampled(n, -0.1, {{1, 0.7, 0.2}, {2, 0.4, 0}});
  // Circular cross correlation: sum over m of u[m + k] * v[m], times dt.
  std::vector<double> expected(n);
  for (int k = 0; k < n; ++k) {
    // The index wraps at n, as a correlation computed through the transform is circular.
    for (int m = 0; m < n; ++m) expected[k] += u.re[(m + k) % n] * v.re[m];
    expected[k] *= dt;
  }
  Signal cc = u;
  WaveformColumnSet c = cc.Columns(dt, 1.0 / (n * dt));
  c.re2 = v.re.data();
  c.im2 = v.im.data();
  ASSERT_EQ(EvaluateWaveformFunction(57, c), 0);
  for (int k = 0; k < n; ++k) EXPECT_NEAR(cc.re[k], expected[k], 1e-9) << k;

  // Coherence of a signal with itself is 1 at lag 0.
  Signal coh = u, same = u;
  WaveformColumnSet h = coh.Columns(dt, 1.0 / (n * dt));
  h.re2 = same.re.data();
  h.im2 = same.im.data();
  ASSERT_EQ(EvaluateWaveformFunction(60, h), 0);
  EXPECT_NEAR(coh.re[0], 1, 1e-12);

  // Auto spectral density is |FFT(u)|^2 dt^2.
  Signal as = u, fu = u;
  WaveformColumnSet a = as.Columns(dt, 1.0);
  ASSERT_EQ(EvaluateWaveformFunction(58, a), 0);
  // Opcode 48 is unscaled, so the dt squared has to be applied in the comparison.
  ComputeFft(n, fu.re.data(), fu.im.data(), 48);
  for (int k = 0; k < n; ++k)
    EXPECT_NEAR(as.re[k], (fu.re[k] * fu.re[k] + fu.im[k] * fu.im[k]) * dt * dt, 1e-9) << k;
}

TEST(FftParameters, PointCountsAndRanges) {
  ResetAllState();
  test::RecordingUi ui;
  FftParameters p;
  p.points = 1000;
  // 1000 is not a power of two. The next count, 2097152, is one but is refused as well; each
  // refusal shows its own message.
  EXPECT_EQ(CheckFftPointCount(p), kMsgAlreadyReported);
  p.points = 1 << 21;
  EXPECT_EQ(CheckFftPointCount(p), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ui.messages[0].messageId, 10155);
  p.points = 1024;
  EXPECT_EQ(CheckFftPointCount(p), 0);
  p.points = 3;
  ClampFftPointCount(p);
  // 3 is raised to 8, not to the nearer power 4.
  EXPECT_EQ(p.points, 8);

  // The texts are evaluated through the circuit's number evaluation.
  SetCircuitTextExpander([](const char* text, std::string* expanded, MessageId* error) {
    *expanded = text;
    *error = 0;
    return true;
  });
  FftParameters q;
  SetDefaultFftRange(q, 0);
  EXPECT_EQ(q.rangeEnd, "TMAX");
  q.rangeStart = "1m";
  q.rangeEnd = "2m";
  ASSERT_EQ(EvaluateFftParameters(q, 0, false), 0);
  // The span is end minus start, 2m - 1m; the point count keeps its default.
  EXPECT_DOUBLE_EQ(q.span, 1e-3);
  EXPECT_EQ(q.points, 1024);
  double s1, s2;
  FftStepSizes(q, 0, &s1, &s2);
  // The first step is the span over the points, the second the reciprocal of the span: 1 / 1e-3 =
  // 1000.
  EXPECT_DOUBLE_EQ(s1, 1e-3 / 1024);
  EXPECT_DOUBLE_EQ(s2, 1000);
  q.rangeEnd = "1m";
  // An empty range is an error. With false the message number is only returned; with true it is
  // shown and the caller gets kMsgAlreadyReported, so just one message joins the earlier two.
  EXPECT_EQ(EvaluateFftParameters(q, 0, false), 10156);
  EXPECT_EQ(EvaluateFftParameters(q, 0, true), kMsgAlreadyReported);
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages[2].messageId, 10156);
  // Removes the pass-through expander so that it does not stay set for later tests.
  SetCircuitTextExpander(nullptr);
}

}  // namespace
}  // namespace qv
