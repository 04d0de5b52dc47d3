#pragma once
// Recursive convolution for RC lines. With c = C / R and k = LEN^2 R C (a = sqrt k) the
// line's responses are, over u = sqrt(sigma) in (0, inf):
//   g1(s) = sqrt(c / (pi s)) = (2 sqrt c / pi) Int e^(-u^2 s) du          (h1's step response)
//   h2(s) = (2 / pi)        Int u sin(a u) e^(-u^2 s) du                 (e^(-a sqrt p))
//   h3(s) = -(2 sqrt c / pi) Int u^2 cos(a u) e^(-u^2 s) du              (sqrt(c p) e^(-a sqrt p))
// g1 is singular at s = 0: a trapezoidal rule in log u represents it only for ages
// from a smallest one on (the caller convolves the newest history, younger
// than that, with the closed forms). h2 and h3 oscillate in u without decaying; on the
// ray u = r e^(i phi) their e^(i a u) decays as e^(-a r sin phi) while e^(-u^2 s) keeps
// decaying, so the rule runs along that ray instead: complex modes, damped oscillations
// in s, whose real parts are the responses from age 0 on.
#include <complex>
#include <vector>

#include "models/lossy_line_modes.h"

namespace qv {

struct RcModes {
  std::vector<double> sigma1, w1;  // g1 = sum w1 e^(-sigma1 s), ages from smallestAge on
  std::vector<std::complex<double>> sigma, w2, w3;  // h2, h3 = Re sum w e^(-sigma s)
  double smallestAge = 0, horizon = 0;
  // The largest of: g1's difference from the rule of half the step relative to g1, at
  // ages from smallestAge to the horizon; the integral over those ages of h2's difference,
  // and of h3's per sqrt(c / k) (the line's conductance 1 / (R LEN)).
  double errorEstimate = 0;
};

// The modes of a line with c and k for ages from smallestAge up to the horizon: the
// coarsest trapezoidal rule (steps 0.5 down to 0.0625) whose difference from the rule of
// half its step is within the tolerance. False when none is, or the constants call for
// more than about 2,000 modes (the caller keeps the whole history then).
bool BuildRcModes(RcModes& out, double c, double k, double smallestAge, double horizon, double tolerance);

// One straight piece of history of width d for every complex mode (AdvanceModes carries
// the states over it).
using ComplexPieceFactors = BasicPieceFactors<std::complex<double>>;
void ComputeComplexPieceFactors(const std::vector<std::complex<double>>& sigma, double d, ComplexPieceFactors& out);
// Re sum weights state.
double WeightedComplexSum(const std::vector<std::complex<double>>& weights, const std::complex<double>* state);

// Every weight times its mode's decay over the age (weights e^(-sigma age)).
void CarryComplexWeights(const std::vector<std::complex<double>>& weights,
                         const std::vector<std::complex<double>>& sigma, double age,
                         std::vector<std::complex<double>>& out);

// The responses the complex modes represent at age s (tests).
double ComplexModeSum(const std::vector<std::complex<double>>& weights, const std::vector<std::complex<double>>& sigma,
                      double s);

}  // namespace qv
