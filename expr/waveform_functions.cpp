/*
 * Computes the discrete Fourier transform and the waveform functions built on it, and prepares
 * their range, point count and step sizes. EvaluateWaveformFunction selects by opcode and
 * overwrites the first column (re, im) of the set in place; a second column (re2, im2) and the
 * argument columns serve as input. Spectra, correlations and harmonic sums all go through
 * ComputeFft, which needs a power of two as the point count, so parameters are to be evaluated and
 * then checked with CheckFftPointCount before a transform. Errors come back as message ids, with
 * kMsgOk for success.
 */
#include "expr/waveform_functions.h"

#include <cmath>
#include <new>

#include "core/guarded_math.h"
#include "core/number_eval.h"
#include "core/report_message.h"
#include "core/number_text.h"

namespace qv {

namespace {

constexpr double kPi = 3.141592653589793;

// Keeps a harmonic number within 0 to n/2, the part of the spectrum that is not a mirror image for
// real input. The default 1e9 for a missing upper limit thus becomes 512 when n is 1024.
int ClampHarmonic(double h, int n) {
  int k = ClampToInt(h);
  if (k < 0) k = 0;
  if (k > n / 2) k = n / 2;
  return k;
}

// FFTS scaling: entry 0 / N, others / (N/2), imaginary parts negated (undo: inverse).
void ScaleToAmplitudes(int n, double* re, double* im, bool undo) {
  for (int k = 0; k < n; ++k) {
    // A cosine of amplitude 1 over 8 points gives 4 in entries 1 and 7; dividing by 8/2 restores
    // 1. Entry 0 has no mirror entry and sums all 8 points, so it is divided by 8.
    double f = k == 0 ? n : n / 2.0;
    if (undo) {
      re[k] *= f;
      im[k] = -im[k] * f;
    } else {
      re[k] /= f;
      // The forward transform gives a sine a negative imaginary part. Negated, it becomes the
      // plain sine coefficient that FourierSeries adds with a plus sign.
      im[k] = -im[k] / f;
    }
  }
}

// The Fourier series of the amplitudes (re, im) over harmonics h1..h2 at every grid point.
void FourierSeries(const WaveformColumnSet& c, const std::vector<double>& re,
                   const std::vector<double>& im, double* outRe, double* outIm) {
  int n = c.n;
  for (int m = 0; m < n; ++m) {
    // The limits are read anew at each grid point, so the harmonic range may vary along the axis.
    // Missing limits mean 0 to n/2, and a lower limit above the upper one gives 0.
    int h1 = ClampHarmonic(c.arg1 ? c.arg1[m] : 0, n);
    int h2 = ClampHarmonic(c.arg2 ? c.arg2[m] : 1e9, n);
    double x = m * c.dt;
    double sum = 0;
    for (int k = h1; k <= h2; ++k) {
      // With df * dt equal to 1/n the angle is 2 pi k m / n, which matches the grid of the
      // transform.
      double w = 2 * kPi * k * c.df * x;
      sum += re[k] * std::cos(w) + im[k] * std::sin(w);
    }
    outRe[m] = sum;
    outIm[m] = 0;
  }
}

// Forward transforms of both columns, then CONJ(FFT(v)) * FFT(u) into column 1.
MessageId CrossSpectrum(WaveformColumnSet& c, double* re2, double* im2) {
  int n = c.n;
  // Copied before the first column is transformed, so the caller's second column stays intact.
  std::vector<double> vr(re2, re2 + n), vi(im2, im2 + n);
  if (MessageId r = ComputeFft(n, c.re, c.im, 48)) return r;
  if (MessageId r = ComputeFft(n, vr.data(), vi.data(), 48)) return r;
  for (int k = 0; k < n; ++k) {
    double ar = vr[k], ai = -vi[k];
    double br = c.re[k], bi = c.im[k];
    c.re[k] = ar * br - ai * bi;
    c.im[k] = ar * bi + ai * br;
  }
  return kMsgOk;
}

MessageId Correlation(WaveformColumnSet& c, double* re2, double* im2) {
  if (MessageId r = CrossSpectrum(c, re2, im2)) return r;
  if (MessageId r = ComputeFft(c.n, c.re, c.im, 51)) return r;
  // The inverse transform yields a plain sum over the points; the factor dt turns it into an
  // approximation of the correlation integral.
  for (int k = 0; k < c.n; ++k) {
    c.re[k] *= c.dt;
    c.im[k] *= c.dt;
  }
  return kMsgOk;
}

}  // namespace

void SetDefaultFftRange(FftParameters& p, int analysisKind) {
  // Kind 2 keeps the range it has.
  if (analysisKind == 2) return;
  if (analysisKind == 0 || analysisKind == 3 || analysisKind < 0) {
    p.rangeEnd = "TMAX";
    p.rangeStart = "TMIN";
  } else {
    p.rangeEnd = "FMAX";
    p.rangeStart = "0";
  }
}

void CopyFftParameters(FftParameters& to, const FftParameters& from) { to = from; }

MessageId EvaluateFftParameters(FftParameters& p, int analysisKind, bool report) {
  MessageId error = kMsgOk;
  auto value = [&](const std::string& text) {
    // All texts are evaluated even after a failure, but only the first error is kept.
    MessageId e = kMsgOk;
    double v = EvaluateCircuitNumberText(text.c_str(), &e);
    if (e && !error) error = e;
    return v;
  };
  // For kind 1 the range starts at 0 and the start text is not evaluated, so a bad text there
  // raises no error.
  double start = analysisKind == 1 ? 0 : value(p.rangeStart);
  double end = value(p.rangeEnd);
  double points = value(p.pointsText);
  double harmonics = value(p.harmonicsText);
  // An unreadable text leaves all the fields as they were. A zero span is found only after they
  // have been written, so p then holds the new values although an error is returned.
  if (!error) {
    p.start = start;
    p.end = end;
    p.span = end - start;
    p.points = ClampToInt(RoundToNearest(points));
    p.harmonics = ClampToInt(RoundToNearest(harmonics));
    if (p.harmonics < 0) {
      p.harmonics = 1;
      p.harmonicsText = "1";
    }
    if (p.span == 0) error = 10156;
  }
  if (error && report) {
    ReportMessage("MBE", "Dialog:", "FFT Parameter", "FFT Parameter", error);
    return kMsgAlreadyReported;
  }
  return error;
}

// Accepts the powers of two from 8 to 1048576 and reports anything else. EvaluateFftParameters
// does not make this test, and ComputeFft relies on it.
MessageId CheckFftPointCount(const FftParameters& p) {
  for (int n = 8; n <= 1048576; n *= 2) {
    if (p.points == n) return kMsgOk;
  }
  ReportMessage("MBE", "Dialog:", "FFT Parameter", "FFT Parameter", 10155);
  return kMsgAlreadyReported;
}

// Limits the range only and does not round to a power of two: 1000 stays 1000, which
// CheckFftPointCount refuses.
void ClampFftPointCount(FftParameters& p) {
  if (p.points < 8) p.points = 8;
  if (p.points > 1048576) p.points = 1048576;
}

// Neither points nor span may be 0 here, as both are used as divisors. For kind 0, a span of 1 ms
// with 1000 points gives s1 = 1 us and s2 = 1 kHz. For kind 1 the two formulas change places,
// because the span is then a frequency.
void FftStepSizes(const FftParameters& p, int analysisKind, double* s1, double* s2,
                  double distortionStep) {
  double n = p.points;
  if (analysisKind == 1) {
    *s1 = 1 / p.span;
    *s2 = p.span / n;
  } else if (analysisKind == 3) {
    // The distortion driver's window is its last cycle: without a step of its own the
    // frequency step is 1/span, the fundamental (0 would put every harmonic at 0 Hz).
    *s1 = p.span / n;
    *s2 = distortionStep > 0 ? distortionStep : 1 / p.span;
  } else {
    *s1 = p.span / n;
    *s2 = 1 / p.span;
  }
}

// Transforms re and im in place; n must be a power of two. Opcodes 51 and 52 select the inverse,
// any other the forward direction. The tables are allocated before the data is touched, so running
// out of memory leaves the columns unchanged.
MessageId ComputeFft(int n, double* re, double* im, int opcode) {
  bool inverse = opcode == 51 || opcode == 52;
  std::vector<double> cosTable, sinTable;
  try {
    cosTable.resize(n + 1);
    sinTable.resize(n + 1);
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
  double sign = inverse ? 1 : -1;
  for (int k = 0; k <= n; ++k) {
    cosTable[k] = std::cos(2 * kPi * k / n);
    sinTable[k] = sign * std::sin(2 * kPi * k / n);
  }
  // The whole factor 1/n sits in the inverse, so opcode 48 followed by 51 restores the input up to
  // rounding.
  if (inverse) {
    for (int k = 0; k < n; ++k) {
      re[k] /= n;
      im[k] /= n;
    }
  }
  // Bit-reversal reordering.
  for (int i = 1, j = 0; i < n; ++i) {
    int bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    // Swaps each pair once; without the test the second visit would undo the first. For n = 8, i =
    // 1 meets j = 4 and swaps, while i = 4 meets j = 1 and is passed over.
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  // Joins transforms of half the span into one of the full span, which works only on the reordered
  // data. The step picks the angles from the one table: for n = 8 and span 4 it is 2, so k = 1
  // uses entry 2, a quarter turn.
  for (int span = 2; span <= n; span <<= 1) {
    int step = n / span;
    for (int start = 0; start < n; start += span) {
      for (int k = 0; k < span / 2; ++k) {
        double wr = cosTable[k * step], wi = sinTable[k * step];
        int a = start + k, b = a + span / 2;
        double tr = re[b] * wr - im[b] * wi;
        double ti = re[b] * wi + im[b] * wr;
        // Entry b must be written first, because it needs the old value of entry a.
        re[b] = re[a] - tr;
        im[b] = im[a] - ti;
        re[a] += tr;
        im[a] += ti;
      }
    }
  }
  return kMsgOk;
}

// Works in place on the first column. Opcodes 55, 57 and 60 read the second column without a test,
// so it must be present for them; opcode 56 falls back to the first column when it is null.
MessageId EvaluateWaveformFunction(int opcode, WaveformColumnSet& c) {
  const int n = c.n;
  double* re = c.re;
  double* im = c.im;
  try {
    switch (opcode) {
      case 48:
      case 51:
        return ComputeFft(n, re, im, opcode);
      case 47:
      case 74:
      case 75:
      case 76: {
        if (MessageId r = ComputeFft(n, re, im, 48)) return r;
        for (int k = 0; k < n; ++k) {
          double mag = std::hypot(re[k], im[k]);
          // Amplitude scaling: the doubling adds the mirror half of the spectrum, which entry 0
          // does not have.
          re[k] = k == 0 ? mag / n : 2 * mag / n;
          im[k] = 0;
        }
        if (opcode == 47) return kMsgOk;
        // Only the first element of each argument column counts here, because the result is one
        // sum written to every point. Without a lower limit the sum starts at 1 and leaves out
        // entry 0.
        int n1 = ClampHarmonic(c.arg1 ? c.arg1[0] : 1, n);
        int n2 = ClampHarmonic(c.arg2 ? c.arg2[0] : 1e9, n);
        // Moves the start up to the right parity, after which steps of 2 keep it: from 1, opcode
        // 75 sums 2, 4, 6 and so on; from 2, opcode 76 sums 3, 5, 7.
        if (opcode == 75 && n1 % 2) ++n1;
        if (opcode == 76 && n1 % 2 == 0) ++n1;
        double sum = 0;
        for (int k = n1; k <= n2; k += (opcode == 74 ? 1 : 2)) sum += re[k];
        for (int k = 0; k < n; ++k) re[k] = sum;
        return kMsgOk;
      }
      case 49:
        if (MessageId r = ComputeFft(n, re, im, 48)) return r;
        ScaleToAmplitudes(n, re, im, false);
        return kMsgOk;
      case 52:
        // Undoes the scaling of opcode 49 before the inverse transform, so 49 followed by 52
        // restores the waveform.
        ScaleToAmplitudes(n, re, im, true);
        return ComputeFft(n, re, im, 51);
      case 53:
        for (int k = 0; k < n; ++k) im[k] = -im[k];
        return kMsgOk;
      case 50:
      case 54: {
        // The spectrum is built in copies. Opcode 50 can then write the series straight over the
        // column, while opcode 54 still has the waveform from which it subtracts the series.
        std::vector<double> ar(re, re + n), ai(im, im + n);
        if (MessageId r = ComputeFft(n, ar.data(), ai.data(), 48)) return r;
        ScaleToAmplitudes(n, ar.data(), ai.data(), false);
        if (opcode == 50) {
          FourierSeries(c, ar, ai, re, im);
        } else {
          std::vector<double> fr(n), fi(n);
          FourierSeries(c, ar, ai, fr.data(), fi.data());
          for (int k = 0; k < n; ++k) re[k] -= fr[k];
        }
        return kMsgOk;
      }
      case 55:
        for (int k = 0; k < n; ++k) {
          // Both old parts are saved, since the second line needs the real part that the first
          // overwrites.
          double ar = re[k], ai = im[k];
          re[k] = ar * c.re2[k] - ai * c.im2[k];
          im[k] = ar * c.im2[k] + ai * c.re2[k];
        }
        return kMsgOk;
      case 56:
      case 58: {
        std::vector<double> vr(c.re2 && opcode == 56 ? c.re2 : re, (c.re2 && opcode == 56 ? c.re2 : re) + n);
        std::vector<double> vi(c.im2 && opcode == 56 ? c.im2 : im, (c.im2 && opcode == 56 ? c.im2 : im) + n);
        if (MessageId r = CrossSpectrum(c, vr.data(), vi.data())) return r;
        for (int k = 0; k < n; ++k) {
          // Each of the two transforms approximates an integral only after a factor dt, hence dt
          // squared for their product.
          re[k] *= c.dt * c.dt;
          im[k] *= c.dt * c.dt;
        }
        return kMsgOk;
      }
      case 57:
        return Correlation(c, c.re2, c.im2);
      case 59: {
        std::vector<double> vr(re, re + n), vi(im, im + n);
        return Correlation(c, vr.data(), vi.data());
      }
      case 60: {
        // The inputs are copied first, because the correlation overwrites column 1 and both are
        // needed again for the divisor.
        std::vector<double> ur(re, re + n), ui(im, im + n);
        std::vector<double> vr(c.re2, c.re2 + n), vi(c.im2, c.im2 + n);
        if (MessageId r = Correlation(c, c.re2, c.im2)) return r;
        // These copies of the set share its pointers, so re and im must be redirected to the local
        // vectors or the finished correlation would be overwritten.
        WaveformColumnSet au = c, av = c;
        au.re = ur.data();
        au.im = ui.data();
        av.re = vr.data();
        av.im = vi.data();
        std::vector<double> ur2 = ur, ui2 = ui, vr2 = vr, vi2 = vi;
        if (MessageId r = Correlation(au, ur2.data(), ui2.data())) return r;
        if (MessageId r = Correlation(av, vr2.data(), vi2.data())) return r;
        // Entry 0 of an autocorrelation is the signal's energy. For u = 2v with energy E of v, the
        // divisor is sqrt(4E * E) = 2E, which equals entry 0 of the correlation and gives 1. A
        // zero or non-finite divisor leaves the result unscaled.
        double divisor = std::sqrt(au.re[0] * av.re[0]);
        if (divisor != 0 && std::isfinite(divisor)) {
          for (int k = 0; k < n; ++k) {
            re[k] /= divisor;
            im[k] /= divisor;
          }
        }
        return kMsgOk;
      }
      case 61:
        for (int k = 0; k < n; ++k) im[k] = 0;
        return kMsgOk;
      case 62:
        for (int k = 0; k < n; ++k) {
          re[k] = im[k];
          im[k] = 0;
        }
        return kMsgOk;
      case 63:
        for (int k = 0; k < n; ++k) {
          re[k] = std::hypot(re[k], im[k]);
          im[k] = 0;
        }
        return kMsgOk;
      case 64:
        for (int k = 0; k < n; ++k) {
          re[k] = std::atan2(im[k], re[k]) * 57.29577951308232;
          im[k] = 0;
        }
        return kMsgOk;
      case 67: {
        double sum = 0;
        for (int k = 0; k < n; ++k) {
          // A running root of the sum of squares over the lower half of the entries: magnitudes 3
          // and 4 give 3 and 5. The upper half is set to 0.
          if (k < n / 2) {
            sum += re[k] * re[k] + im[k] * im[k];
            re[k] = std::sqrt(sum);
          } else {
            re[k] = 0;
          }
          im[k] = 0;
        }
        return kMsgOk;
      }
      case 69:
      case 70: {
        // The reference harmonic e from F: the step count where (F - e df)/(e df) is tiny.
        double f = c.arg1 ? c.arg1[0] : -1;
        // Entry 1 stays the reference when no frequency is given or none matches. With df = 100, f
        // = 1000 selects entry 10, while f = 1050 matches nothing.
        int e = 1;
        if (f > 0 && c.df > 0) {
          for (int k = 1; k < n; ++k) {
            if (std::fabs((f - k * c.df) / (k * c.df)) < 0.0001) {
              e = k;
              break;
            }
          }
        }
        if (e > n - 1) e = n - 1;
        std::vector<double> mag(n);
        for (int k = 0; k < n; ++k) mag[k] = std::hypot(re[k], im[k]);
        // One hundredth of the reference magnitude, so the results are percentages. A reference
        // that is zero or not a number is replaced by 1, and the magnitudes then appear undivided.
        double ref = mag[e] * 0.01;
        if (!(ref > 0)) ref = 1;
        double sum = 0;
        for (int k = 0; k < n; ++k) {
          double v = 0;
          if (k > e && k <= n / 2) {
            sum += mag[k] * mag[k];
            // Opcode 69 accumulates, opcode 70 takes entries singly. With a reference of 10
            // followed by 0.3 and 0.4, the former gives 3 and 5, the latter 3 and 4. Entries up to
            // the reference and above n/2 become 0.
            v = opcode == 69 ? std::sqrt(sum) / ref : mag[k] / ref;
          }
          re[k] = v;
          im[k] = 0;
        }
        return kMsgOk;
      }
      default:
        return kMsgOk;  // NORM, NORMMIN, NORMMAX belong to the curve preparation
    }
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }
}

}  // namespace qv
