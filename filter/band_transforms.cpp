/*
 * Converts between low-pass prototype poles and the stages of a filter, keeping two views of the
 * result: the coefficient slots of the shared prototype table and the designer's stage list. The
 * two Make functions turn one pole pair into two band stages and, with setArrays set, write the
 * list as well. With setArrays clear the list is the master, and they finish by rebuilding the
 * slots from it through StageCoefficientsFromList. Slots and stages count from 1, and a call
 * handles the pair k and k+1.
 */
#include "filter/band_transforms.h"

#include <cmath>
#include <numbers>

#include "filter/filter_designer.h"
#include "filter/prototype_table.h"

namespace qv {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The stage list seen by stage number (from 1): F0, Q0 and FN of stage j sit at j-1.
struct StageList {
  CFilterDesigner& d;
  double& F0(int j) { return d.stageF0[Index(j)]; }
  double& Q0(int j) { return d.stageQ0[Index(j)]; }
  double& FN(int j) { return d.stageFN[Index(j)]; }
  // Gain is indexed by j itself, not j-1 as the three arrays above, and reads 0 outside the array.
  double Gain(int j) const { return j >= 0 && j < kStageSlots ? d.stageGain[j] : 0.0; }
  // Out-of-range numbers are clamped, so stage 0 aliases stage 1 and a write past the end lands on
  // the last stage.
  static int Index(int j) { return j < 1 ? 0 : j > kStageSlots ? kStageSlots - 1 : j - 1; }
};

// The gain of band stage j corrected at the centre f: the gain that puts the stage's
// zero quadratic at the wanted level there.
double CentreCorrectedGain(double gain, double c, double zeroSq, double f, double q) {
  // c is a squared angular frequency while zeroSq is a squared plain one, so only c is divided by
  // 2 pi. f must differ from the zero frequency, where the divisor below is 0.
  const double f0 = std::sqrt(c) / kTwoPi;
  const double fz = std::sqrt(zeroSq);
  const double difference = f0 * f0 - f * f;
  return gain * std::sqrt(difference * difference + (f0 * f / q) * (f0 * f / q)) / std::fabs(fz * fz - f * f);
}

}  // namespace

// With sectionCount 2 and order 5 a low-pass has 3 stages and a bandpass 2, since the band types
// get no extra first-order stage here.
int GetStageCount(const CFilterDesigner& designer, bool* odd, bool* lowHigh) {
  const bool isOdd = designer.designOrder % 2 != 0;
  const bool isLowHigh = designer.spec.filterType == kFilterLowPass || designer.spec.filterType == kFilterHighPass;
  if (odd) *odd = isOdd;
  if (lowHigh) *lowHigh = isLowHigh;
  return designer.sectionCount + (isOdd && isLowHigh ? 1 : 0);
}

// The quadratic is read as s^2 + bs + c with the pole's real part stored positive: b = 2, c = 5
// gives delta -16 and the pair 1 and 2, 1 and -2. For n = 5 the call with k = 2 then replaces slot
// 3 by the real pole b/2.
void PoleFromCoefficients(int n, int k) {
  PrototypeTable& t = Prototype();
  if (k < 1 || k >= kPrototypeSlots) return;
  const double b = t.coefB[k], c = t.coefC[k];
  const double delta = b * b - 4 * c;
  if (delta >= 0) {
    t.poleRe[k] = b / 2 - std::sqrt(delta) / 2;
    t.poleIm[k] = 0;
  } else {
    t.poleRe[k] = b / 2;
    t.poleIm[k] = std::sqrt(-delta) / 2;
  }
  t.poleRe[k + 1] = t.poleRe[k];
  t.poleIm[k + 1] = -t.poleIm[k];
  if (n % 2 == 1 && k == n / 2) {
    t.poleRe[k + 1] = t.coefB[k + 1] / 2;
    t.poleIm[k + 1] = 0;
  }
}

void StageCoefficientsFromList(CFilterDesigner& designer, int type, double x, int n, int k) {
  PrototypeTable& t = Prototype();
  if (k < 1 || k >= kPrototypeSlots) return;
  StageList list{designer};
  if (t.normFrequency == 0) t.normFrequency = 1;
  // A zero Q is replaced in the list itself, not just locally, because the coefficients below
  // divide by it.
  if (list.Q0(k) == 0) list.Q0(k) = 1;
  if (list.Q0(k + 1) == 0) list.Q0(k + 1) = 1;
  const double norm = t.normFrequency;
  const double inverse = 1 / norm;
  const double w1 = inverse * list.F0(k), w2 = inverse * list.F0(k + 1);
  double z1 = 0, z2 = 0;
  switch (type) {
    case kFilterLowPass:
      z1 = inverse * list.FN(k);
      z2 = inverse * list.FN(k + 1);
      break;
    case kFilterHighPass:
      // The prototype is low-pass, so a high-pass zero maps back as a reciprocal; a stored 0 means
      // no zero and stays 0.
      z1 = list.FN(k) != 0 ? norm / list.FN(k) : 0;
      z2 = list.FN(k + 1) != 0 ? norm / list.FN(k + 1) : 0;
      break;
    case kFilterBandpass:
    case kFilterNotch:
      z1 = list.FN(k) != 0 ? inverse * list.FN(k) * x : 0;
      z2 = list.FN(k + 1) != 0 ? inverse * list.FN(k + 1) * x : 0;
      break;
    default: break;
  }
  t.zeroSq[k] = z1 * z1;
  t.zeroSq[k + 1] = z2 * z2;
  t.coefC[k] = w1 * w1;
  t.coefB[k] = w1 / list.Q0(k);
  const bool lowHigh = type == kFilterLowPass || type == kFilterHighPass;
  if (lowHigh && n % 2 == 1 && k == n / 2) {
    // The first-order stage: b is twice its pole. A high-pass stage list holds the
    // high-pass pole, whose prototype pole is its reciprocal; a zero frequency there
    // leaves the slot as the prototype wrote it.
    if (type == kFilterLowPass) t.coefB[k + 1] = 2 * w2;
    else if (w2 != 0) t.coefB[k + 1] = 2 / w2;
  } else {
    t.coefC[k + 1] = w2 * w2;
    t.coefB[k + 1] = w2 / list.Q0(k + 1);
  }
  if (lowHigh) {
    PoleFromCoefficients(n, k);
    return;
  }
  // The odd last band stage stands alone and keeps the gain its transform wrote.
  if (n % 2 == 1 && k == n) return;
  for (int j = k; j <= k + 1; ++j) {
    const double fz = std::sqrt(t.zeroSq[j]);
    // A zero exactly at the centre would make the correction divide by 0, so that slot keeps its
    // present gain.
    if (fz * fz - x * x == 0) continue;
    t.bandGain[j] = CentreCorrectedGain(list.Gain(j), t.coefC[j], t.zeroSq[j], x, list.Q0(j));
  }
}

// Solves Geffe's equations for two stages of equal Q placed symmetrically about the centre. For
// sigma = omega = qb = 1, d is 2 and e is 6, so qs is about 1.144 and w about 1.70; with norm 1000
// the stages land near 588 and 1700, whose product is 1000 squared.
void MakeBandpassStages(CFilterDesigner& designer, int n, int k, double qb, double f, double sigma, double omega,
                        double p, double z, bool hasZero) {
  PrototypeTable& t = Prototype();
  if (k < 1 || k >= kPrototypeSlots) return;
  StageList list{designer};
  if (qb == 0) qb = 1;
  if (f == 0) f = 1;
  if (p == 0) p = 1;
  const double norm = t.normFrequency;
  const bool oddLast = n % 2 == 1 && k == n;
  double qs = 1;
  if (oddLast) {
    // A real pole maps to a single stage at the centre: qb = 5 and p = 0.5 give a Q of 10.
    const double r = qb / p;
    t.coefB[k] = 1 / r;
    t.coefC[k] = 1;
    t.bandGain[k] = (1 / r) * list.Gain(k);
    if (designer.setArrays) {
      list.F0(k) = norm;
      list.Q0(k) = r;
    }
  } else {
    // d would be 0 and is a divisor below. Leaving here changes neither the slots nor the list.
    if (sigma == 0) return;
    const double d = 2 * sigma / qb;
    const double e = (sigma * sigma + omega * omega) / (qb * qb) + 4;
    qs = std::sqrt((e + std::sqrt(e * e - 4 * d * d)) / (2 * d * d));
    const double m = sigma * qs / qb;
    const double w = m + std::sqrt(m * m - 1);
    const double wa = kTwoPi * f / w, wb = kTwoPi * f * w;
    t.coefB[k] = wa / qs;
    t.coefC[k] = wa * wa;
    t.coefB[k + 1] = wb / qs;
    t.coefC[k + 1] = wb * wb;
    // Each stage is tuned off the centre by the factor w, so its response there is down by this
    // square root; multiplying by it restores the wanted gain.
    const double gn = list.Gain(k) * std::sqrt(1 + qs * qs * (w - 1 / w) * (w - 1 / w));
    t.bandGain[k] = (wa / qs) * gn;
    t.bandGain[k + 1] = (wb / qs) * gn;
    if (designer.setArrays) {
      list.F0(k) = norm / w;
      list.F0(k + 1) = norm * w;
      list.Q0(k) = list.Q0(k + 1) = qs;
    }
  }
  if (hasZero) {
    // u solves u - 1/u = z/qb, which sets the two zeros symmetrically about f: z = 2, qb = 1 gives
    // tt = 3 and u = 2.414.
    const double tt = z * z / (2 * qb * qb) + 1;
    const double u = std::sqrt(tt + std::sqrt(tt * tt - 1));
    if (designer.setArrays) {
      list.FN(k) = norm / u;
      list.FN(k + 1) = norm * u;
    }
    t.zeroSq[k] = (f / u) * (f / u);
    t.zeroSq[k + 1] = (f * u) * (f * u);
    if (!oddLast)
      for (int j = k; j <= k + 1; ++j)
        t.bandGain[j] = CentreCorrectedGain(list.Gain(k), t.coefC[j], t.zeroSq[j], f, qs);
  }
  if (!designer.setArrays) StageCoefficientsFromList(designer, designer.spec.filterType, f, n, k);
}

// Works like the bandpass transform but on the inverted pole, so qb and the pole swap roles: the
// odd last stage has Q = p * qb instead of qb / p.
void MakeNotchStages(CFilterDesigner& designer, int n, int k, double qb, double f, double sigma, double omega,
                     double p, double z, bool hasZero) {
  PrototypeTable& t = Prototype();
  if (k < 1 || k >= kPrototypeSlots) return;
  StageList list{designer};
  if (qb == 0) qb = 1;
  if (f == 0) f = 1;
  if (p == 0) p = 1;
  const double norm = t.normFrequency;
  const bool oddLast = n % 2 == 1 && k == n;
  double qs = 1;
  if (oddLast) {
    t.coefB[k] = 1 / (p * qb);
    t.coefC[k] = 1;
    t.bandGain[k] = t.bandGain[k + 1] = list.Gain(k);
    if (designer.setArrays) {
      list.F0(k) = norm;
      list.Q0(k) = p * qb;
    }
  } else {
    if (sigma == 0) return;
    // Inverts the pole and divides it by qb, then solves s^2 + Ps + 1 = 0 for that complex P. The
    // roots have magnitudes m and 1/m, hence the two stage frequencies. For sigma = omega = qb =
    // 1, r is about 2.004, m about 1.29 and qs about 2.07.
    const double scale = 1 / ((omega * omega + sigma * sigma) * qb);
    const double sigma1 = scale * sigma, omega1 = scale * omega;
    const double e = omega1 * omega1 - sigma1 * sigma1 + 4;
    const double ff = omega1 * sigma1;
    const double r = std::sqrt(e / 2 + std::sqrt(e * e / 4 + ff * ff));
    const double omega2 = r + omega1;
    const double sigma2 = ff / r + sigma1;
    const double m = std::sqrt(omega2 * omega2 + sigma2 * sigma2) / 2;
    qs = m / sigma2;
    const double wa = kTwoPi * f / m, wb = kTwoPi * f * m;
    t.coefB[k] = wa / qs;
    t.coefC[k] = wa * wa;
    t.coefB[k + 1] = wb / qs;
    t.coefC[k + 1] = wb * wb;
    if (designer.setArrays) {
      list.Q0(k) = list.Q0(k + 1) = qs;
      list.F0(k) = norm / m;
      list.F0(k + 1) = norm * m;
    }
    t.bandGain[k] = t.bandGain[k + 1] = list.Gain(k);
  }
  if (!hasZero) {
    if (designer.setArrays) list.FN(k) = list.FN(k + 1) = norm;
  } else {
    if (z == 0) z = 1;
    const double wc = kTwoPi * f;
    double r1 = 0, r2 = 0;
    // b is negative, so r1 is the lower zero and r1 * r2 equals wc squared. The results are
    // angular, which is why the squares are scaled by 1/(4 pi^2) before they go into zeroSq.
    QuadraticRootMagnitudes(1, -wc / (qb * z), wc * wc, r1, r2);
    constexpr double kInverseFourPiSquared = 0.025330295910584444;
    t.zeroSq[k] = r1 * r1 * kInverseFourPiSquared;
    t.zeroSq[k + 1] = r2 * r2 * kInverseFourPiSquared;
    if (designer.setArrays) {
      list.FN(k) = r1 * norm;
      list.FN(k + 1) = r2 * norm;
    }
    if (!oddLast)
      for (int j = k; j <= k + 1; ++j)
        t.bandGain[j] = CentreCorrectedGain(list.Gain(k), t.coefC[j], t.zeroSq[j], f, qs);
  }
  if (!designer.setArrays) StageCoefficientsFromList(designer, designer.spec.filterType, f, n, k);
}

// With a = 1, b = -1.5, c = 1, s is 2.5 and the results are 0.5 and 2. On the early return r2
// keeps the caller's value, so callers must initialise it.
void QuadraticRootMagnitudes(double a, double b, double c, double& r1, double& r2) {
  if (-b * b - 4 * a * c >= 0) {
    r1 = 0;
    return;
  }
  const double s = std::sqrt(b * b + 4 * a * c);
  r1 = (b + s) / (2 * a);
  r2 = (s - b) / (2 * a);
}

}  // namespace qv
