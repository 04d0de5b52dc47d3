#pragma once
// Numerical integration of the charge states, the integration coefficients, the junction
// charge of a depletion capacitance with transit time, and the local-truncation-error
// time step. All of it works on the global solver state (Solver()).
#include <algorithm>

#include "devices/device_list.h"

namespace qv {

// The integration rule of the present step (method, order, coefficients), read once by a
// load that integrates many states, so each state costs only its own arithmetic.
struct IntegrationRule {
  bool known = false;  // a method and order the rule knows (otherwise nothing is integrated)
  bool trapezoidal = false;
  int order = 0;       // for the Gear rule, limited to what the history slots hold
  const double* a = nullptr;

  // Derivative of the state whose charges start at q, into i[0] (IntegrateState).
  void Integrate(const double* q, double* i) const { IntegrateStates(q, i, 1, 0); }
  // The same for `count` states `stride` slots apart (one instance's charge states): the
  // rule is chosen once and its coefficients read once for all of them.
  void IntegrateStates(const double* q, double* i, int count, int stride) const {
    const double a0 = a[0], a1 = a[1];
    if (trapezoidal && order == 1) {
      for (int n = 0; n < count; ++n, q += stride, i += stride) i[0] = a0 * q[0] + a1 * q[1];
    } else if (trapezoidal) {
      for (int n = 0; n < count; ++n, q += stride, i += stride) i[0] = a0 * (q[0] - q[1]) - a1 * i[1];
    } else {
      for (int n = 0; n < count; ++n, q += stride, i += stride) {
        double sum = 0.0;
        for (int k = 0; k <= order; ++k) sum += a[k] * q[k];
        i[0] = sum;
      }
    }
  }
};
IntegrationRule CurrentIntegrationRule();

// Fills the coefficients a0..a6 for the current method, order, step and step history.
void ComputeIntegrationCoefficients();

// Derivative of the state into slot 0 of g_currentHistory; geq = a0 * capacitance and
// ceq = i0 - a0 * q0 are the companion conductance and current.
void IntegrateCharge(double* geq, double* ceq, double capacitance, int state);
void IntegrateChargeConductance(double* geq, int state, double capacitance);
void IntegrateState(int state);

// Charge and capacitance of a junction. values[limitIndex] is the depletion limit
// FC * PB, values[coefficientIndex ..] the coefficients c1, c2, c3 of the linear
// continuation beyond it. With accumulate set, Q and C are added to what is there.
void JunctionCharge(const double* values, int limitIndex, int coefficientIndex, int state, double vd,
                    double pb, double m, double tt, double cd, double czero, double gd,
                    double* capacitance, bool accumulate);

// History of every state: shift at an accepted point, spread slot 1 into 2 and 3, clear.
void ShiftStateHistory();
void SpreadStateHistory();
void ClearStateHistory();

// Square of the largest step the state's truncation error allows, or bound when smaller.
double TruncationErrorStep(int state, double bound);
double TruncationErrorStep(int state, double bound, double trtol);
// The same over the states firstSlot, firstSlot + 4, ... before endSlot: the smallest of
// their steps' squares, or bound when smaller.
double TruncationErrorBound(int firstSlot, int endSlot, double bound, double trtol);
// The same over `blocks` runs of blockStates states each, the runs blockStride states
// apart from firstSlot (the first states of each instance of a kind).
double TruncationErrorBlocks(int firstSlot, int blockStates, int blockStride, int blocks, double bound,
                             double trtol);
// The next time step from every state that takes part in the error control.
// capAtMaximum: at most g_maxTimeStep. The order decision after a first-order step asks
// without that cap: capped, a run already at its largest step could never move to the
// second order (the proposal would never exceed 1.05 h).
double ComputeTruncationTimeStep(bool limitGrowth, bool capAtMaximum = true);

// The weights of the quadratic through the values at three accepted points (newest first,
// h1 apart and then h2) at the point h after the newest: value = w0 v1 + w1 v2 + w2 v3.
void QuadraticExtrapolationWeights(double h, double h1, double h2, double (&weights)[3]);

// Model hooks: which of a BSIM4 instance's states 3, 5, 6 and 7 take part in the error
// control (bit n for state n; states 0-2 always do), and the accepted-point history
// copies of the MOSFET kinds and IGBTs.
struct IntegrationHooks {
  unsigned (*bsim4TestedStates)(const DeviceInstance* instance) = nullptr;
  void (*acceptMosfetHistory)() = nullptr;
  void (*acceptBsim4History)() = nullptr;
  void (*acceptEkvHistory)() = nullptr;
  void (*acceptIgbtHistory)() = nullptr;
};
IntegrationHooks& IntegrationHookTable();

void AcceptMosfetHistory();
void AcceptBsim4History();
void AcceptEkvHistory();

}  // namespace qv
