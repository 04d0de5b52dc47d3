#pragma once
// Recursive convolution for RLC lines. With G = 0 every response of the line (the h1
// part of the characteristic admittance, and the h2 and h3 parts of its delayed
// transfer) is a superposition of decaying exponentials over rates sigma in (0, 2 beta):
// with sigma = 2 beta sin^2(theta) and s the age past the response's start,
//   h1(s)     = -(4 beta / pi) Int sin^2 e^(-sigma s) dtheta
//   h2(T + s) =  (4 beta / pi) Int sin cos e^(-sigma T) sin(T beta sin 2theta) e^(-sigma s) dtheta
//   h3(T + s) = -(4 beta / pi) Int sin^2 e^(-sigma T) cos(T beta sin 2theta) e^(-sigma s) dtheta
// over theta in (0, pi/2) (h1 per Y0; h3 the derivative of the integrated h3 response).
// A Gauss rule on panels that shrink towards theta = 0 turns each into a finite sum of
// exponentials ("modes"), exact to the rule's error for ages up to a horizon. A mode's
// convolution with a piecewise straight history is carried from point to point in a
// few operations, so a line's step costs the same however long its history.
#include <vector>

namespace qv {

struct RlcModes {
  std::vector<double> sigma;  // the decay rates
  std::vector<double> w1, w2, w3;  // each response's weight of every mode
  double horizon = 0;  // the longest age (past each response's start) the sums represent
  // The largest integral over [0, horizon] of the difference between each response's sum
  // and the sum of a rule with twice the nodes: the error of the convolution per unit of
  // the input's swing.
  double errorEstimate = 0;
};

// The modes of a line of delay T and beta = R / 2L up to ages of horizon. False when no
// rule of up to 24 nodes a panel reaches the tolerance, or beta times the horizon is
// beyond 1e12 (the caller keeps the whole history then).
bool BuildRlcModes(RlcModes& out, double T, double beta, double horizon, double tolerance);

// One straight piece of history of width d for every mode: e = e^(-sigma d), and the
// integrals a and b of e^(-sigma (d - u)) and of e^(-sigma (d - u)) u / d over [0, d]
// (real rates here, complex ones for RC lines, lossy_line_rc_modes.h).
template <typename T>
struct BasicPieceFactors {
  std::vector<T> e, a, b;
};
using PieceFactors = BasicPieceFactors<double>;
void ComputePieceFactors(const std::vector<double>& sigma, double d, PieceFactors& out);

// state := e state + (xStart - x0) a + (xEnd - xStart) b: the convolution of every mode
// with the history minus x0 carried over one straight piece.
template <typename T>
void AdvanceModes(T* state, const BasicPieceFactors<T>& f, double xStart, double xEnd, double x0) {
  const std::size_t n = f.e.size();
  const double level = xStart - x0, rise = xEnd - xStart;
  for (std::size_t j = 0; j < n; ++j) state[j] = f.e[j] * state[j] + level * f.a[j] + rise * f.b[j];
}

double WeightedModeSum(const std::vector<double>& weights, const double* state);

// The responses the modes represent at age s past their start (tests).
double ModeSum(const std::vector<double>& weights, const std::vector<double>& sigma, double s);

}  // namespace qv
