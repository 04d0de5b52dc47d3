#pragma once
// The numeric machinery of lossy transmission lines: interpolation of delayed history
// values, closed-form integrals of straight-line pieces, the straight-line test, the
// special functions, the impulse responses of RLC and RC lines and the routines that turn
// the accepted-time history into convolution coefficients at the present time. Plain
// functions of doubles and arrays; nothing here allocates or keeps state.
#include <cstdint>

#include "core/message_id.h"

namespace qv {

// Lagrange coefficients of t on three times; non-zero when two neighbouring times are equal.
int QuadraticInterpolationCoefficients(double* c1, double* c2, double* c3, double t, double t1, double t2, double t3);
int LinearInterpolationCoefficients(double* c1, double* c2, double t, double t1, double t2);

// With L the straight line through (t1, y1) and (t2, y2) (0 when t1 = t2): the integral of
// L from low to high, of its integral from inner, and of that from inner1 (inner2 inside).
double IntegrateLinear(double low, double high, double y1, double y2, double t1, double t2);
double IntegrateLinearTwice(double low, double high, double inner, double y1, double y2, double t1, double t2);
double IntegrateLinearThrice(double low, double high, double inner1, double inner2, double y1, double y2, double t1,
                             double t2);

// True (1) when the three points lie on a straight line within the tolerances.
int StraightLineCheck(double x1, double y1, double x2, double y2, double x3, double y3, double reltol, double abstol);

double ComplementaryErrorFunction(double x);
double BesselI1(double x);
double BesselI1OverX(double x);

double RlcH2(double t, double T, double alpha, double beta);
double RlcH3dashIntegral(double t, double T, double beta);
// RlcH2 and RlcH3dashIntegral of one time together (decayAtDelay is e^(-beta T), an
// exponent below -350 taken as -350 as the responses take it), with
// the same values to the bit at about half the cost: the convolution coefficients take
// both at every history point.
void RlcH2AndH3(double t, double T, double alpha, double beta, double decayAtDelay, double& h2, double& h3);
double RlcH1dashTwiceIntegral(double t, double beta);

// The RC line's three responses (c = C / R, k = LEN^2 R C) integrated twice, at age x.
struct RcResponses {
  double f1, f2, f3;
};
RcResponses RcTwiceIntegratedResponses(double c, double k, double x);

// The coefficients of the convolution at time t over the accepted times[0..n]: the three
// first coefficients and the arrays h1, h2, h3 (capacity + 1 entries). 15002 when n has
// reached the capacity.
struct LineCoefficients {
  double h1First, h2First, h3First;
  double* h1;
  double* h2;
  double* h3;
  std::int32_t capacity;
  std::int32_t auxiliaryIndex;  // RLC: the last index more than the delay before t
};
MessageId RcCoefficients(LineCoefficients& out, double c, double k, double t, const double* times, int n);
MessageId RlcCoefficients(LineCoefficients& out, double T, double alpha, double beta, double t, const double* times,
                          int n);

}  // namespace qv
