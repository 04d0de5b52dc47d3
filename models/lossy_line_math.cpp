#include "models/lossy_line_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {
namespace {


double SafeExp(double x) { return std::exp(std::clamp(x, -350.0, 350.0)); }

// The line y = b + m x through the two points.
bool LineThrough(double y1, double y2, double t1, double t2, double& b, double& m) {
  if (t1 == t2) return false;
  m = (y2 - y1) / (t2 - t1);
  b = y1 - m * t1;
  return true;
}

// The polynomials of Abramowitz and Stegun 9.8.1 to 9.8.4 for I0 and I1: of t = (x/3.75)^2
// up to 3.75, of t = 3.75/|x| above (there times e^(-|x|) sqrt(|x|)).
double SmallI0Polynomial(double t) {
  return 1.0 + t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
}
double SmallI1Polynomial(double t) {
  return 0.5 + t * (0.87890594 + t * (0.51498869 + t * (0.15084934 + t * (0.02658733 + t * (0.00301532 + t * 0.00032411)))));
}
double LargeI0Polynomial(double t) {
  return 0.39894228 + t * (0.01328592 + t * (0.00225319 + t * (-0.00157565 + t * (0.00916281 + t * (-0.02057706 +
         t * (0.02635537 + t * (-0.01647633 + t * 0.00392377)))))));
}
double LargeI1Polynomial(double t) {
  return 0.39894228 + t * (-0.03988024 + t * (-0.00362018 + t * (0.00163801 + t * (-0.01031555 +
         t * (0.02282967 + t * (-0.02895312 + t * (0.01787654 - t * 0.00420059)))))));
}

// e^(-|x|) I0(x) and e^(-|x|) I1(x), scaled so that products with decaying exponentials
// stay finite.
double ScaledI0(double x) {
  const double ax = std::fabs(x);
  if (ax <= 3.75) return std::exp(-ax) * SmallI0Polynomial((x / 3.75) * (x / 3.75));
  return LargeI0Polynomial(3.75 / ax) / std::sqrt(ax);
}

double ScaledI1(double x) {
  const double ax = std::fabs(x);
  if (ax <= 3.75) return std::exp(-ax) * x * SmallI1Polynomial((x / 3.75) * (x / 3.75));
  const double v = LargeI1Polynomial(3.75 / ax) / std::sqrt(ax);
  return x < 0.0 ? -v : v;
}

// Both at once: they share the exponential below 3.75 and the square root above it (the
// same values as the two calls, to the bit, at half their cost).
void ScaledI0AndI1(double x, double& i0, double& i1) {
  const double ax = std::fabs(x);
  if (ax <= 3.75) {
    const double t = (x / 3.75) * (x / 3.75), e = std::exp(-ax);
    i0 = e * SmallI0Polynomial(t);
    i1 = e * x * SmallI1Polynomial(t);
    return;
  }
  const double t = 3.75 / ax, root = std::sqrt(ax);
  i0 = LargeI0Polynomial(t) / root;
  const double v = LargeI1Polynomial(t) / root;
  i1 = x < 0.0 ? -v : v;
}

// e^(-beta t) I0(y) and e^(-beta t) I1(y) / y without forming the large factors.
double DecayedI0(double beta, double t, double y) { return SafeExp(std::fabs(y) - beta * t) * ScaledI0(y); }
double DecayedI1OverY(double beta, double t, double y) {
  if (y == 0.0) return 0.5 * SafeExp(-beta * t);
  if (std::fabs(y) <= 3.75) return SafeExp(-beta * t) * BesselI1OverX(y);
  return SafeExp(std::fabs(y) - beta * t) * ScaledI1(y) / y;
}

// x (e^(-beta x) I0(beta x) + e^(-beta x) I1(beta x)) - x. For a positive finite beta x
// the exponential factors are e^0 = 1, so only the scaled functions are evaluated.
double G1(double x, double beta) {
  if (x == 0.0) return 0.0;
  if (beta == 0.0) return x;
  const double y = beta * x;
  if (y > 0.0 && y <= std::numeric_limits<double>::max()) {
    double i0, i1;
    ScaledI0AndI1(y, i0, i1);
    return x * (i0 + i1) - x;
  }
  return x * (DecayedI0(beta, x, y) + SafeExp(y - y) * ScaledI1(y)) - x;
}

}  // namespace

int QuadraticInterpolationCoefficients(double* c1, double* c2, double* c3, double t, double t1, double t2,
                                       double t3) {
  if (t == t1) {
    *c1 = 1.0;
    *c2 = *c3 = 0.0;
    return 0;
  }
  if (t == t2) {
    *c2 = 1.0;
    *c1 = *c3 = 0.0;
    return 0;
  }
  if (t == t3) {
    *c3 = 1.0;
    *c1 = *c2 = 0.0;
    return 0;
  }
  if (t1 == t2 || t2 == t3 || t1 == t3) return 1;
  *c1 = (t - t2) * (t - t3) / ((t1 - t2) * (t1 - t3));
  *c2 = (t - t1) * (t - t3) / ((t2 - t1) * (t2 - t3));
  *c3 = (t - t1) * (t - t2) / ((t3 - t1) * (t3 - t2));
  return 0;
}

int LinearInterpolationCoefficients(double* c1, double* c2, double t, double t1, double t2) {
  if (t1 == t2) return 1;
  const double f = (t - t1) / (t2 - t1);
  *c1 = 1.0 - f;
  *c2 = f;
  return 0;
}

double IntegrateLinear(double low, double high, double y1, double y2, double t1, double t2) {
  double b, m;
  if (!LineThrough(y1, y2, t1, t2, b, m)) return 0.0;
  return b * (high - low) + m * (high * high - low * low) / 2.0;
}

double IntegrateLinearTwice(double low, double high, double inner, double y1, double y2, double t1, double t2) {
  double b, m;
  if (!LineThrough(y1, y2, t1, t2, b, m)) return 0.0;
  auto F = [&](double x) { return b * x + m * x * x / 2.0; };
  auto G = [&](double x) { return b * x * x / 2.0 + m * x * x * x / 6.0; };
  return G(high) - G(low) - F(inner) * (high - low);
}

double IntegrateLinearThrice(double low, double high, double inner1, double inner2, double y1, double y2, double t1,
                             double t2) {
  double b, m;
  if (!LineThrough(y1, y2, t1, t2, b, m)) return 0.0;
  auto F = [&](double x) { return b * x + m * x * x / 2.0; };
  auto G = [&](double x) { return b * x * x / 2.0 + m * x * x * x / 6.0; };
  auto H = [&](double x) { return b * x * x * x / 6.0 + m * x * x * x * x / 24.0; };
  auto S = [&](double x) { return (x - inner1) * (x - inner1) / 2.0; };
  return H(high) - H(low) - G(inner1) * (high - low) - F(inner2) * (S(high) - S(low));
}

int StraightLineCheck(double x1, double y1, double x2, double y2, double x3, double y3, double reltol,
                      double abstol) {
  auto area = [](double xi, double yi, double xj, double yj) {
    return std::fabs(xj - xi) * (std::fabs(yi) + std::fabs(yj)) / 2.0;
  };
  const double a12 = area(x1, y1, x2, y2), a23 = area(x2, y2, x3, y3), a13 = area(x1, y1, x3, y3);
  return std::fabs(a13 - a12 - a23) < (a12 + a23) * reltol + abstol ? 1 : 0;
}

double ComplementaryErrorFunction(double x) {
  if (x < 0.0) return 2.0 - ComplementaryErrorFunction(-x);
  const double t = 1.0 / (1.0 + 0.3275911 * x);
  const double poly = t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))));
  return poly * SafeExp(-x * x);
}

double BesselI1(double x) { return ScaledI1(x) * SafeExp(std::fabs(x)); }

double BesselI1OverX(double x) {
  if (std::fabs(x) <= 3.75) {
    const double t = (x / 3.75) * (x / 3.75);
    return 0.5 + t * (0.87890594 + t * (0.51498869 + t * (0.15084934 + t * (0.02658733 + t * (0.00301532 + t * 0.00032411)))));
  }
  return BesselI1(x) / x;
}

double RlcH2(double t, double T, double alpha, double beta) {
  if (alpha == 0.0 || t < T) return 0.0;
  const double y = alpha * std::sqrt(std::max(t * t - T * T, 0.0));
  return alpha * alpha * T * DecayedI1OverY(beta, t, y);
}

double RlcH3dashIntegral(double t, double T, double beta) {
  if (t <= T || beta == 0.0) return 0.0;
  return DecayedI0(beta, t, beta * std::sqrt(t * t - T * T)) - SafeExp(-beta * T);
}

// For the usual line (alpha = beta, the Bessel argument above 3.75) both responses take
// e^(y - beta t) and the square root of y, so they are evaluated once.
void RlcH2AndH3(double t, double T, double alpha, double beta, double decayAtDelay, double& h2, double& h3) {
  if (alpha == beta && beta != 0.0 && t > T) {
    const double y = alpha * std::sqrt(t * t - T * T);
    if (y > 3.75 && y <= std::numeric_limits<double>::max()) {
      const double decay = SafeExp(y - beta * t), u = 3.75 / y, root = std::sqrt(y);
      h2 = alpha * alpha * T * (decay * (LargeI1Polynomial(u) / root) / y);
      h3 = decay * (LargeI0Polynomial(u) / root) - decayAtDelay;
      return;
    }
  }
  h2 = RlcH2(t, T, alpha, beta);
  h3 = RlcH3dashIntegral(t, T, beta);
}

double RlcH1dashTwiceIntegral(double t, double beta) { return G1(t, beta); }

RcResponses RcTwiceIntegratedResponses(double c, double k, double x) {
  const double f1 = std::sqrt(1.2732395447351628 * c * std::max(x, 0.0));
  if (x <= 0.0) return {f1, 0.0, 0.0};
  // F2 and F3 share their exponential and erfc term.
  const double arg = k / (4.0 * x);
  const double decay = SafeExp(-arg), erfc = arg >= 100.0 ? 0.0 : ComplementaryErrorFunction(std::sqrt(arg));
  return {f1, (x + k / 2.0) * erfc - decay * std::sqrt(x * k * 0.3183098861837907),
          (2.0 * decay * std::sqrt(x * 0.3183098861837907) - erfc * std::sqrt(k)) * std::sqrt(c)};
}

MessageId RcCoefficients(LineCoefficients& out, double c, double k, double t, const double* times, int n) {
  if (n >= out.capacity) return 15002;
  using Responses = RcResponses;
  auto F = [&](double x) { return RcTwiceIntegratedResponses(c, k, x); };
  double delta = t - times[n];
  if (delta == 0.0) delta = 1e-12;
  const Responses first = F(delta);
  out.h1First = first.f1 / delta;
  out.h2First = first.f2 / delta;
  out.h3First = first.f3 / delta;
  double s1 = out.h1First, s2 = out.h2First, s3 = out.h3First;
  // Each time's responses serve the step above it and the step below it: computed once
  // and carried down the loop.
  Responses here = F(t - times[n]);
  for (int i = n; i >= 1; --i) {
    double d = times[i] - times[i - 1];
    if (d == 0.0) d = 1e-12;
    const Responses below = F(t - times[i - 1]);
    const double n1 = (below.f1 - here.f1) / d, n2 = (below.f2 - here.f2) / d, n3 = (below.f3 - here.f3) / d;
    here = below;
    out.h1[i] = n1 - s1;
    out.h2[i] = n2 - s2;
    out.h3[i] = n3 - s3;
    s1 = n1;
    s2 = n2;
    s3 = n3;
  }
  return 0;
}

namespace {

// The integral over a piece of the given width of the straight line from y1 to y2, once
// and twice (each from the piece's start). Formed from the piece's own width: formed from
// its end times as differences of squares and cubes (IntegrateLinear and
// IntegrateLinearTwice), it lost as many digits as the times are wider than the piece,
// eight of sixteen for a nanosecond step ten microseconds back, and cost a division.
double IntegratedPiece(double width, double y1, double y2) { return width * (y1 + y2) / 2.0; }
double TwiceIntegratedPiece(double width, double y1, double y2) { return width * width * (2.0 * y1 + y2) / 6.0; }

}  // namespace

MessageId RlcCoefficients(LineCoefficients& out, double T, double alpha, double beta, double t, const double* times,
                          int n) {
  if (n >= out.capacity) return 15002;
  int a = 0;
  if (T == 0.0) {
    a = n;
  } else if (t - T > 0.0) {
    for (int i = n; i >= 0; --i) {
      if (t - times[i] == T) {
        a = i - 1;
        break;
      }
      if (t - times[i] > T) {
        a = i;
        break;
      }
    }
  }
  a = std::max(a, 0);
  out.auxiliaryIndex = a;
  const double decayAtDelay = SafeExp(-beta * T);
  auto H2 = [&](double x) { return RlcH2(x, T, alpha, beta); };
  auto x = [&](int i) { return t - times[i]; };
  // Each response value is computed once and carried down the loop: a point's values
  // serve the step above it and the step below it (the same values as computed afresh,
  // so the coefficients are the same to the bit at a third of the cost).
  double delta = x(n);
  if (delta == 0.0) delta = 1e-12;
  double g1Here = G1(x(n), beta);
  out.h1First = g1Here / delta;
  out.h2First = out.h3First = 0.0;
  const double h2AtDelay = a != 0 ? H2(T) : 0.0;
  double h2Here = 0.0, h2Above = 0.0, h3Here = 0.0;  // at x(i) and x(i + 1) once i <= a
  if (a != 0) {
    const double X = x(a);
    double D = X - T;
    if (D == 0.0) D = 1e-12;
    RlcH2AndH3(X, T, alpha, beta, decayAtDelay, h2Here, h3Here);
    out.h2First = TwiceIntegratedPiece(X - T, h2AtDelay, h2Here) / D;
    out.h3First = IntegratedPiece(X - T, 0.0, h3Here) / D;
  }
  double s1 = out.h1First, u = out.h2First, o = out.h3First;
  for (int i = n; i >= 1; --i) {
    double d = times[i] - times[i - 1];
    if (d == 0.0) d = 1e-12;
    const double g1Below = G1(x(i - 1), beta);
    const double si = (g1Below - g1Here) / d;
    g1Here = g1Below;
    out.h1[i] = si - s1;
    s1 = si;
    out.h2[i] = out.h3[i] = 0.0;
    if (i > a) continue;
    double h2Below, h3Below;
    RlcH2AndH3(x(i - 1), T, alpha, beta, decayAtDelay, h2Below, h3Below);
    const double width = x(i - 1) - x(i);
    const double ui = TwiceIntegratedPiece(width, h2Here, h2Below) / d;
    const double lower = i == n ? 0.0 : x(i + 1);
    const double lowerValue = i == a ? h2AtDelay : h2Above;
    out.h2[i] = ui - u + IntegratedPiece(x(i) - lower, lowerValue, h2Here);
    u = ui;
    const double oi = IntegratedPiece(width, h3Here, h3Below) / d;
    out.h3[i] = oi - o;
    o = oi;
    h2Above = h2Here;
    h2Here = h2Below;
    h3Here = h3Below;
  }
  return 0;
}

}  // namespace qv
