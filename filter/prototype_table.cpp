/*
 * Fills a process-wide table with the poles, quadratic coefficients and zeros of a normalised
 * low-pass, one slot per pole or per Bessel factor. MakeFilterPrototype picks the routine for the
 * response, and each routine overwrites only the slots it needs, so older values stay in the rest
 * until ClearPrototypeSlots runs. The Bessel order search works apart from the table: it builds a
 * scaled polynomial in a shared buffer, which BesselAttenuationAndDelay then reads, so that buffer
 * must be filled before the function is called.
 */
#include "filter/prototype_table.h"

#include <cmath>
#include <numbers>

#include "core/report_message.h"
#include "core/state_registry.h"
#include "filter/elliptic_prototype.h"
#include "filter/filter_designer.h"

namespace qv {
namespace {

PrototypeTable g_prototype;

void ResetPrototype() { g_prototype = PrototypeTable{}; }
// The initialiser runs for its side effect: it hands the reset routine to the state registry
// during static initialisation.
const bool g_registered = RegisterStateReset(&ResetPrototype);

// One factor of the delay-normalised Bessel denominator: s^2 + linear s + constant, or
// (lead 0) the first-order factor s + constant.
struct BesselSection {
  int lead;
  double linear;
  double constant;
};

// The denominator factors by order, second-order factors by rising damping, the
// first-order factor of an odd order last. Full double precision (the roots of the
// reverse Bessel polynomials).
const BesselSection kBesselSections[kMaxBesselOrder + 1][5] = {
    {},
    {{0, 1, 1}},
    {{1, 3, 3}},
    {{1, 3.677814645373914, 6.4594326934833619}, {0, 1, 2.3221853546260856}},
    {{1, 4.2075787943592537, 11.487800476871195}, {1, 5.7924212056407445, 9.1401308902779324}},
    {{1, 4.6493486063632901, 18.156315313452232}, {1, 6.7039127983070665, 14.27248051327995},
     {0, 1, 3.6467385953296425}},
    {{1, 5.0318644956216421, 26.514025344068045}, {1, 7.4714167126516271, 20.852823177396342},
     {1, 8.4967187917267264, 18.801130589570516}},
    {{1, 5.3713537578865349, 36.596785156877466}, {1, 8.1402783272762775, 28.936546093263985},
     {1, 9.5165810563092617, 25.666444752769053}, {0, 1, 4.9717868585279357}},
    {{1, 5.6779678977952628, 48.432018652637119}, {1, 8.7365784344048034, 38.56925327509618},
     {1, 10.409681581273764, 33.934740085181716}, {1, 11.175772086526173, 31.977225258279219}},
    {{1, 5.9585215963601481, 62.041437621985189}, {1, 9.2768797743607845, 49.788502657376327},
     {1, 11.208843639015562, 43.646645753129242}, {1, 12.258735808548545, 40.589267909914632},
     {0, 1, 6.2970191817149681}},
    {{1, 6.2178324672981935, 77.442700531277396}, {1, 9.7724391337180041, 62.625585912537566},
     {1, 11.935056657175574, 54.839156202307507}, {1, 13.230581930953734, 50.582361562871966},
     {1, 13.844089810854493, 48.66754856414871}}};

// The 3 dB frequency (rad/s) of the delay-normalised Bessel low-pass of orders 2..9.
const double kBesselCutoff[10] = {0, 0, 1.359, 1.753, 2.111, 2.424, 2.699, 2.947, 3.174, 3.386};

// The normalised polynomial of the order search: coefficients y_0..y_n.
double g_besselSearchCoefficients[kMaxBesselOrder + 1];

// For k = 1..n the angle lies strictly between 0 and pi, so its sine is positive; k and n + 1 - k
// give conjugate poles. Order 3 gives 30, 90 and 150 degrees.
double Angle(int k, int n) { return (2.0 * k - 1.0) * std::numbers::pi / (2.0 * n); }

}  // namespace

PrototypeTable& Prototype() { return g_prototype; }

// The normalising frequency and the default ripple are left alone.
void ClearPrototypeSlots() {
  PrototypeTable& t = g_prototype;
  for (int k = 1; k <= kPrototypeSlots; ++k)
    t.coefB[k] = t.coefC[k] = t.poleRe[k] = t.poleIm[k] = t.zeroSq[k] = t.bandGain[k] = 0;
}

double GuardedAcosh(double x) {
  // A ratio that falls just below 1 would make the square root NaN; raised to 1 it gives a result
  // of 0.
  if (x < 1) x = 1;
  double argument = x + std::sqrt(x * x - 1);
  if (argument < 1e-50) argument = 1e-50;
  return std::log(argument);
}

// The poles lie on the unit circle, and a conjugate pair fills two slots with the same quadratic.
// Order 2 gives b = 1.4142 and c = 1 in both; the middle slot of an odd order gets b = 2, c = 1,
// the square of s + 1.
void ButterworthPrototype(int n) {
  PrototypeTable& t = g_prototype;
  for (int k = 1; k <= n && k <= kPrototypeSlots; ++k) {
    const double s = std::sin(Angle(k, n)), c = std::cos(Angle(k, n));
    t.poleRe[k] = s;
    t.poleIm[k] = c;
    t.coefB[k] = 2 * s;
    t.coefC[k] = s * s + c * c;
  }
}

void ChebyshevPrototype(int n, double rippleDb) {
  // Epsilon is a divisor below, so a ripple of zero must not reach it.
  if (rippleDb < 0.001) rippleDb = 0.001;
  const double epsilon = std::sqrt(std::pow(10.0, rippleDb / 10) - 1);
  if (n < 1) return;
  // This is asinh(1/epsilon)/n. A ripple of 3.0103 dB makes epsilon 1, and order 2 then gives v =
  // 0.4407, sigma = 0.3218, omega = 0.7769, hence b = 0.6436 and c = 0.7071.
  const double v = std::log(1 / epsilon + std::sqrt(1 / (epsilon * epsilon) + 1)) / n;
  PrototypeTable& t = g_prototype;
  for (int k = 1; k <= n && k <= kPrototypeSlots; ++k) {
    const double sigma = std::sinh(v) * std::sin(Angle(k, n));
    const double omega = std::cosh(v) * std::cos(Angle(k, n));
    t.poleRe[k] = sigma;
    // The sign is the reverse of the Butterworth one, so the conjugates come in the opposite slot
    // order; b and c are unaffected.
    t.poleIm[k] = -omega;
    t.coefB[k] = 2 * sigma;
    t.coefC[k] = sigma * sigma + omega * omega;
  }
}

void InverseChebyshevPrototype(int n, double attenuationDb) {
  const double e = std::sqrt(std::pow(10.0, attenuationDb / 10) - 1);
  if (n < 1) return;
  const double v = std::log(std::sqrt(e * e + 1) + e) / n;
  PrototypeTable& t = g_prototype;
  for (int k = 1; k <= n && k <= kPrototypeSlots; ++k) {
    const double alpha = std::sinh(v) * std::sin(Angle(k, n));
    const double beta = std::cosh(v) * std::cos(Angle(k, n));
    double d = alpha * alpha + beta * beta;
    if (d == 0) d = 1;
    // Taking the reciprocal of the Chebyshev-like pole moves the ripple into the stopband; c
    // becomes 1/d.
    const double sigma = alpha / d, omega = beta / d;
    t.coefB[k] = 2 * sigma;
    t.coefC[k] = sigma * sigma + omega * omega;
    t.poleRe[k] = sigma;
    t.poleIm[k] = omega;
    // The middle slot of an odd order (cos 0) is the first-order section: no zero.
    double cosine = std::cos(Angle(k, n));
    // The computed cosine of 90 degrees is a tiny rounding residue whose inverse square would be
    // enormous. With order 3 the middle slot stores 1, the outer two 1/0.75 = 1.333.
    if (2 * k - 1 == n) cosine = 1;
    t.zeroSq[k] = 1 / (cosine * cosine);
  }
}

void BesselPrototype(int n) {
  if (n < 1 || n > kMaxBesselOrder) return;
  PrototypeTable& t = g_prototype;
  // Bessel uses one slot per factor, not per pole: order 5 fills three slots, order 4 two.
  const int m = (n - 1) / 2 + 1;
  for (int j = 1; j <= m; ++j) {
    const BesselSection& section = kBesselSections[n][j - 1];
    const double b = section.linear, c = section.constant;
    t.coefB[j] = b;
    t.coefC[j] = c;
    // The first-order factor is recognised by parity and position, so it must stay last in its
    // table row.
    if (n % 2 == 1 && j == m) {
      t.poleRe[j] = c;
      t.poleIm[j] = 0;
      continue;
    }
    // Order 2 gives 9 - 12 = -3, hence a pole at -1.5 with imaginary part 0.866.
    const double delta = b * b - 4 * c;
    if (delta < 0) {
      t.poleRe[j] = b / 2;
      t.poleIm[j] = std::sqrt(-delta) / 2;
    } else {
      t.poleRe[j] = b / 2 - std::sqrt(delta) / 2;
      t.poleIm[j] = 0;
    }
  }
}

MessageId MakeFilterPrototype(CFilterDesigner& designer, int response, int n, double rippleDb, double steepness,
                              double attenuationDb) {
  PrototypeTable& t = g_prototype;
  switch (response) {
    case kResponseButterworth: ButterworthPrototype(n); break;
    case kResponseChebyshev: ChebyshevPrototype(n, rippleDb); break;
    case kResponseBessel: BesselPrototype(n); break;
    case kResponseElliptic: {
      // The quadratics are derived from the poles this call leaves in the table, so a failure must
      // return before them.
      if (MessageId r = EllipticPrototype(steepness, rippleDb, n)) return r;
      for (int k = 1; k <= n && k <= kPrototypeSlots; ++k) {
        t.coefB[k] = 2 * t.poleRe[k];
        t.coefC[k] = t.poleRe[k] * t.poleRe[k] + t.poleIm[k] * t.poleIm[k];
      }
      break;
    }
    case kResponseInverseChebyshev: InverseChebyshevPrototype(n, attenuationDb); break;
    default: return kMsgOk;
  }
  // Q is sqrt(c)/b, so b = 1.4142 with c = 1 gives 0.7071. Slot k goes to index k - 1 of the list;
  // a slot with b of zero leaves its entry unchanged.
  if (designer.setArrays)
    for (int k = 1; k <= n && k <= kStageSlots; ++k)
      if (t.coefB[k] != 0) designer.stageQ0[k - 1] = std::sqrt(t.coefC[k]) / t.coefB[k];
  return kMsgOk;
}

// Evaluates the polynomial at jx: powers of j send even terms to the real part and odd terms to
// the imaginary part, with signs alternating in each.
BesselPoint BesselAttenuationAndDelay(int n, double x) {
  const double* y = g_besselSearchCoefficients;
  double re = 0, im = 0, reSlope = 0, imSlope = 0;
  for (int k = 0; k <= n; ++k) {
    const double power = std::pow(x, k);
    const double slope = k > 0 ? k * std::pow(x, k - 1) : 0.0;
    if (k % 2 == 0) {
      const double sign = (k / 2) % 2 == 0 ? 1.0 : -1.0;
      re += sign * y[k] * power;
      reSlope += sign * y[k] * slope;
    } else {
      const double sign = ((k - 1) / 2) % 2 == 0 ? 1.0 : -1.0;
      im += sign * y[k] * power;
      imSlope += sign * y[k] * slope;
    }
  }
  const double p = re * re + im * im;
  BesselPoint point;
  // 4.343 is 10/ln 10, which turns the natural logarithm of the squared magnitude into decibels.
  point.attenuationDb = 4.343 * std::log(p);
  // The derivative of atan(im/re) with respect to x, which is the delay because the polynomial is
  // the denominator.
  point.delay = (re * imSlope - im * reSlope) / p;
  return point;
}

int BesselOrderSearch(double attenuationDb, double x) {
  for (int n = 2; n <= 9; ++n) {
    // a_k = (2n - k)! / ((n - k)! 2^(n - k) k!): the product of n-k+1 .. 2n-k over 2^(n-k) k!.
    double a[kMaxBesselOrder + 1];
    for (int k = 0; k <= n; ++k) {
      double product = 1;
      // For n = 2 the coefficients come out as 12/4 = 3, 6/2 = 3 and 2/2 = 1, that is s^2 + 3s +
      // 3.
      for (int i = n - k + 1; i <= 2 * n - k; ++i) product *= i;
      double factorial = 1;
      for (int i = 2; i <= k; ++i) factorial *= i;
      a[k] = product / (std::pow(2.0, n - k) * factorial);
    }
    const double w = kBesselCutoff[n];
    // Dividing by a_0 gives unit gain at d.c., and the powers of w bring the 3 dB point to x = 1.
    // Order 2 becomes 1, 1.359, 0.6156, whose squared magnitude at 1 is 1.995.
    for (int k = 0; k <= n; ++k) g_besselSearchCoefficients[k] = a[k] * std::pow(w, k) / a[0];
    if (BesselAttenuationAndDelay(n, x).attenuationDb > attenuationDb) return n;
  }
  // Order 10 is the fallback and is returned without being evaluated.
  return kMaxBesselOrder;
}

// The real part comes back negated, as the table stores it, and a must not be zero. For 1, 3, 2
// the roots are -1 and -2 and the result is re = 1.
QuadraticRootPair QuadraticRoots(double a, double b, double c) {
  QuadraticRootPair r;
  const double discriminant = b * b - 4 * a * c;
  if (discriminant < 0) {
    r.re = b / (2 * a);
    r.im = std::sqrt(4 * a * c - b * b) / (2 * a);
  } else {
    r.re = b / (2 * a) - std::sqrt(discriminant) / (2 * a);
    r.im = 0;
  }
  return r;
}

void ReportValueMessage(MessageId id, double value) { ReportMessage("AE", id, value); }

}  // namespace qv
