/*
 * Keeps the Newton iteration from overshooting and decides when its values have settled. The
 * limiters pull a proposed voltage back towards the last one. The counting tests raise the
 * solver's shared non-convergence count, which NewtonIterate resets between passes and needs at
 * zero to end a point; the plain tests only answer.
 */
#include "solver/limiting.h"

#include <algorithm>
#include <cmath>

#include "solver/solver_options.h"
#include "solver/solver_state.h"

namespace qv {

double LimitJunctionVoltage(double vnew, double vold, double vt, double vcrit, int* check) {
  if (vnew > vcrit && std::fabs(vnew - vold) > 2.0 * vt) {
    if (vold > 0.0) {
      // Growth is logarithmic: with vt 0.025, a step from 0.6 to 1.1 gives arg 21 and lands near
      // 0.676. A fall of more than 2 vt makes arg negative, so the result is vcrit.
      double arg = 1.0 + (vnew - vold) / vt;
      vnew = arg > 0.0 ? vold + vt * std::log(arg) : vcrit;
    } else {
      vnew = vt * std::log(vnew / vt);
    }
    *check = 1;
  } else {
    *check = 0;
  }
  return vnew;
}

void LimitJunctionVoltageInPlace(double* v, int* check, double vold, double vt, double vcrit) {
  int limited = 0;
  double value = LimitJunctionVoltage(*v, vold, vt, vcrit, &limited);
  if (limited) *v = value;
  else *check = 0;
}

void LimitFetVoltageInPlace(double* v, double vold, double vto) { *v = LimitFetVoltage(*v, vold, vto); }

namespace {
double Larger(double a, double b) { return std::max(std::fabs(a), std::fabs(b)); }
}  // namespace

bool TestCurrentConvergence(double a, double b) {
  return std::fabs(a - b) < Options().ABSTOL + Options().RELTOL * Larger(a, b);
}

bool TestVoltageConvergence(double a, double b) {
  return std::fabs(a - b) < Options().VNTOL + Options().RELTOL * Larger(a, b);
}

int CountCurrentNonConvergence(double a, double b) {
  if (std::fabs(a - b) > Options().ABSTOL + Options().RELTOL * Larger(a, b)) {
    ++Solver().g_nonConvergedCount;
    return 1;
  }
  return 0;
}

int TestUnknownConvergence(double newValue, double oldValue) {
  if (std::fabs(newValue - oldValue) > Options().VNTOL + Options().RELTOL * Larger(newValue, oldValue)) {
    ++Solver().g_nonConvergedCount;
    return 1;
  }
  return 0;
}

// The stored value is replaced even on failure, so the next call measures the change since this
// one. The 1e-20 floor lets tiny values pass.
int TestValueConvergence(double* stored, double newValue) {
  int failed = 0;
  if (std::fabs(newValue - *stored) > Options().RELTOL * Larger(newValue, *stored) + 1e-20) {
    ++Solver().g_nonConvergedCount;
    failed = 1;
  }
  *stored = newValue;
  return failed;
}

void ClampToRmin(double* value) {
  double rmin = Options().RMIN;
  // Zero has no sign to keep and becomes positive.
  if (*value == 0.0) *value = rmin;
  else if (std::fabs(*value) < rmin) *value = std::copysign(rmin, *value);
}

void ClampAwayFromZero(double* value) {
  if (*value == 0.0) *value = 1e-100;
  else if (std::fabs(*value) < 1e-100) *value = std::copysign(1e-100, *value);
}

}  // namespace qv
