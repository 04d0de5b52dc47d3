/*
 * Minimises a function of several variables without derivatives. PowellMinimize runs passes over
 * the columns of xi and hands each direction to LineMinimize, which fixes the line, brackets a
 * minimum on it and refines it with Brent's method. One LineSearch serves the whole search, so its
 * evaluation counter covers the calls made by both levels.
 */
#include "sweep/optimizer_search.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qv {
namespace {

// |a| with the sign of b; b equal to 0 counts as negative, as the tie rules require.
double WithSignOf(double a, double b) { return b > 0.0 ? std::fabs(a) : -std::fabs(a); }

bool Runaway(std::initializer_list<double> values) {
  for (double v : values)
    if (std::fabs(v) >= kRunawayGuard) return true;
  return false;
}

}  // namespace

void LineSearch::SetLine(const OptimizerVector& p, const OptimizerVector& xi, int n) {
  // The point and direction are copied, so LineMinimize can update its arguments without moving
  // the line.
  count_ = n;
  base_ = p;
  direction_ = xi;
}

double LineSearch::EvaluateOnLine(double t) {
  // The objective gets a scratch point, so a coordinate it clamps does not alter base_.
  OptimizerVector x{};
  for (int j = 1; j <= count_; ++j) x[static_cast<std::size_t>(j)] = base_[static_cast<std::size_t>(j)] + t * direction_[static_cast<std::size_t>(j)];
  ++evaluations;
  return objective_.Evaluate(x.data());
}

// Takes a and b as starting positions and sets c. A normal end leaves fb no higher than fa and fc;
// the evaluation and runaway guards may return earlier without such a bracket.
void LineSearch::BracketMinimum(double& a, double& b, double& c, double& fa, double& fb, double& fc) {
  fa = EvaluateOnLine(a);
  fb = EvaluateOnLine(b);
  // Makes a to b the downhill direction, so the growth below heads towards lower values.
  if (fb > fa) {
    std::swap(a, b);
    std::swap(fa, fb);
  }
  c = b + kBracketGold * (b - a);
  fc = EvaluateOnLine(c);
  const std::int64_t start = evaluations;
  while (fb > fc) {
    if (evaluations - start >= kBracketEvaluationLimit) return;
    const double r = (b - a) * (fb - fc);
    const double q = (b - c) * (fb - fa);
    const double diff = q - r;
    // Keeps the divisor away from zero when the three points lie nearly on a straight line.
    const double s = WithSignOf(std::max(std::fabs(diff), kBracketTiny), diff);
    // The vertex of the parabola through the three points. For (t - 3)^2 with a = 0, b = 1, c =
    // 2.618, r is 3.854 and q is 8.09, which gives u = 3.
    double u = b - ((b - c) * q - (b - a) * r) / (2.0 * s);
    const double ulim = b + kBracketGrowthLimit * (c - b);
    if (Runaway({a, b, c, fa, fb, fc, r, q, u, ulim})) return;
    double fu;
    if ((b - u) * (u - c) > 0.0) {
      fu = EvaluateOnLine(u);
      // The vertex lies between b and c: a value below fc brackets the minimum by b, u, c, and one
      // above fb brackets it by a, b, u. Otherwise the parabola was no help and the search grows
      // past c.
      if (fu < fc) {
        a = b;
        b = u;
        fa = fb;
        fb = fu;
        return;
      }
      if (fu > fb) {
        c = u;
        fc = fu;
        return;
      }
      u = c + kBracketGold * (c - b);
      fu = EvaluateOnLine(u);
    } else if ((c - u) * (u - ulim) > 0.0) {
      fu = EvaluateOnLine(u);
      // Still falling beyond c, so the points move along and one more golden step is taken: in the
      // example above the bracket ends as 2.618, 3, 3.618.
      if (fu < fc) {
        b = c;
        c = u;
        u = c + kBracketGold * (c - b);
        fb = fc;
        fc = fu;
        fu = EvaluateOnLine(u);
      }
    } else if ((ulim - c) * (u - ulim) >= 0.0) {
      // Caps one extrapolation at 100 times the distance from b to c.
      u = ulim;
      fu = EvaluateOnLine(u);
    } else {
      u = c + kBracketGold * (c - b);
      fu = EvaluateOnLine(u);
    }
    // Drops the oldest point, keeping three consecutive ones.
    a = b;
    b = c;
    c = u;
    fa = fb;
    fb = fc;
    fc = fu;
  }
}

// The minimum stays within a .. b; x is the best point so far, w the second best and v the
// previous w. At the iteration limit the best point found is still returned.
double LineSearch::BrentMinimize(double ax, double bx, double cx, double tol, double& xmin) {
  double a = std::min(ax, cx), b = std::max(ax, cx);
  double x = bx, w = bx, v = bx;
  double fx = EvaluateOnLine(bx), fw = fx, fv = fx;
  double d = 0.0, e = 0.0;
  for (int iteration = 0; iteration < kBrentIterationLimit; ++iteration) {
    const double xm = 0.5 * (a + b);
    // The constant part keeps the tolerance above zero when x is 0.
    const double tol1 = tol * std::fabs(x) + kBrentZeps;
    const double tol2 = 2.0 * tol1;
    if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) break;
    bool golden = true;
    if (std::fabs(e) > tol1) {
      const double r = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2.0 * (q - r);
      if (q > 0.0) p = -p;
      q = std::fabs(q);
      const double etemp = e;
      e = d;
      // A parabolic step is refused unless it stays inside a .. b and is shorter than half the
      // step before last; this forces golden sections when the parabola stops converging.
      if (!(std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) || p >= q * (b - x))) {
        golden = false;
        d = p / q;
        const double u = x + d;
        if (u - a < tol2 || b - u < tol2) d = WithSignOf(tol1, xm - x);
      }
    }
    if (golden) {
      // Golden section into the larger part: with a = 0, b = 3, x = 1, e is 2 and the step is
      // about 0.764.
      e = x >= xm ? a - x : b - x;
      d = kBrentGoldenFraction * e;
    }
    const double u = std::fabs(d) >= tol1 ? x + d : x + WithSignOf(tol1, d);
    const double fu = EvaluateOnLine(u);
    // The newest value is discarded on a stop, so x and fx still belong together.
    if (Stopped()) break;
    if (fu <= fx) {
      if (u >= x) a = x;
      else b = x;
      v = w;
      w = x;
      x = u;
      fv = fw;
      fw = fx;
      fx = fu;
    } else {
      if (u < x) a = u;
      else b = u;
      if (fu <= fw || w == x) {
        v = w;
        w = u;
        fv = fw;
        fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u;
        fv = fu;
      }
    }
  }
  xmin = x;
  return fx;
}

void LineSearch::LineMinimize(OptimizerVector& p, OptimizerVector& xi, int n, double& fret) {
  SetLine(p, xi, n);
  double a = 0.0, x = 1.0, b = 2.0, fa = 0.0, fx = 0.0, fb = 0.0, xmin = 0.0;
  BracketMinimum(a, x, b, fa, fx, fb);
  fret = BrentMinimize(a, x, b, kLineTolerance, xmin);
  for (int j = 1; j <= n; ++j) {
    const auto k = static_cast<std::size_t>(j);
    // xi becomes the displacement actually made, which PowellMinimize may store as a new
    // direction.
    xi[k] *= xmin;
    p[k] += xi[k];
  }
  OptimizerVector at = p;
  ++evaluations;
  objective_.Evaluate(at.data());
}

PowellResult PowellMinimize(OptimizerObjective& objective, OptimizerVector& p, OptimizerMatrix& xi, int n, double ftol,
                            const PowellControl& control) {
  LineSearch line(objective, control.stopRequested);
  PowellResult result;
  // The point is passed by value, so write-back by the objective does not reach p.
  auto evaluate = [&](OptimizerVector x) {
    ++line.evaluations;
    return objective.Evaluate(x.data());
  };
  auto stopped = [&] { return control.stopRequested && control.stopRequested(); };
  auto finish = [&](PowellEnd end, double value, int passes) {
    result.end = end;
    result.value = value;
    result.passes = passes;
    result.evaluations = line.evaluations;
    return result;
  };
  double fret = evaluate(p);
  OptimizerVector pt = p, ptt{}, xit{};
  for (int iter = 1;; ++iter) {
    const double fp = fret;
    int ibig = 0;
    double del = 0.0;
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) xit[static_cast<std::size_t>(j)] = xi[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
      const double fptt = fret;
      line.LineMinimize(p, xit, n, fret);
      if (stopped()) return finish(PowellEnd::kStopped, fret, iter);
      // Remembers which direction gave the largest drop; it is the one to be replaced after the
      // pass.
      if (std::fabs(fptt - fret) > del) {
        del = std::fabs(fptt - fret);
        ibig = i;
        if (control.progress) control.progress(p);
      }
    }
    // With ftol 1e-4, a pass from 10 to 9.9996 ends the search: 0.0008 is below about 0.002.
    if (2.0 * std::fabs(fp - fret) <= ftol * (std::fabs(fp) + std::fabs(fret))) {
      evaluate(p);
      return finish(PowellEnd::kConverged, fret, iter);
    }
    for (int j = 1; j <= n; ++j) {
      const auto k = static_cast<std::size_t>(j);
      // Looks as far again along the whole pass's movement, while xit keeps that movement as a
      // candidate direction.
      ptt[k] = 2.0 * p[k] - pt[k];
      xit[k] = p[k] - pt[k];
      pt[k] = p[k];
    }
    const double fptt = evaluate(ptt);
    if (stopped()) return finish(PowellEnd::kStopped, fret, iter);
    if (fptt < fp) {
      // Negative when the combined direction is worth adopting: fp = 10, fret = 6, fptt = 4 and
      // del = 3 give 4 - 108 = -104.
      const double t = 2.0 * (fp - 2.0 * fret + fptt) * (fp - fret - del) * (fp - fret - del) - del * (fp - fptt) * (fp - fptt);
      if (t < 0.0 && ibig > 0) {
        line.LineMinimize(p, xit, n, fret);
        for (int j = 1; j <= n; ++j) xi[static_cast<std::size_t>(j)][static_cast<std::size_t>(ibig)] = xit[static_cast<std::size_t>(j)];
      }
    }
    if (control.targetsMet && control.targetsMet()) return finish(PowellEnd::kTargetsMet, fret, iter);
    if (iter + 1 > kPowellPassLimit) return finish(PowellEnd::kPassLimit, fret, iter);
  }
}

}  // namespace qv
