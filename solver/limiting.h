#pragma once
// Voltage limiting of junctions and FETs, convergence tests and small clamps shared by
// the device loads.

#include <algorithm>
#include <cmath>

namespace qv {

double LimitJunctionVoltage(double vnew, double vold, double vt, double vcrit, int* check);
// In place: clears *check only when nothing is limited; a limited value leaves it as the
// caller preset it.
void LimitJunctionVoltageInPlace(double* v, int* check, double vold, double vt, double vcrit);
// The FET limits are inline: every FET load calls them per instance and pass.
inline double LimitFetVoltage(double vnew, double vold, double vto) {
  double vtsthi = std::fabs(2.0 * (vold - vto)) + 2.0;
  double vtstlo = vtsthi / 2.0 + 2.0;
  double vtox = vto + 3.5;
  double delv = vnew - vold;
  if (vold >= vto) {
    if (vold >= vtox) {
      if (delv <= 0.0) {
        if (vnew >= vtox) {
          if (-delv > vtstlo) vnew = vold - vtstlo;
        } else {
          vnew = std::max(vnew, vto + 2.0);
        }
      } else if (delv >= vtsthi) {
        vnew = vold + vtsthi;
      }
    } else {
      vnew = delv <= 0.0 ? std::max(vnew, vto - 0.5) : std::min(vnew, vto + 4.0);
    }
  } else if (delv <= 0.0) {
    if (-delv > vtsthi) vnew = vold - vtsthi;
  } else if (vnew <= vto + 0.5) {
    if (delv > vtstlo) vnew = vold + vtstlo;
  } else {
    vnew = vto + 0.5;
  }
  return vnew;
}
void LimitFetVoltageInPlace(double* v, double vold, double vto);
inline double LimitDrainSourceVoltage(double vnew, double vold) {
  if (vold >= 3.5) {
    if (vnew > vold) return std::min(vnew, 3.0 * vold + 2.0);
    if (vnew < 3.5) return std::max(vnew, 2.0);
    return vnew;
  }
  return vnew > vold ? std::min(vnew, 4.0) : std::max(vnew, -0.5);
}

bool TestCurrentConvergence(double a, double b);
bool TestVoltageConvergence(double a, double b);
int CountCurrentNonConvergence(double a, double b);
int TestUnknownConvergence(double newValue, double oldValue);
int TestValueConvergence(double* stored, double newValue);

void ClampToRmin(double* value);
void ClampAwayFromZero(double* value);

}  // namespace qv
