#pragma once
// Voltage limiting of junctions and FETs, convergence tests and small clamps shared by
// the device loads.

namespace qv {

double LimitJunctionVoltage(double vnew, double vold, double vt, double vcrit, int* check);
// In place: clears *check only when nothing is limited; a limited value leaves it as the
// caller preset it.
void LimitJunctionVoltageInPlace(double* v, int* check, double vold, double vt, double vcrit);
double LimitFetVoltage(double vnew, double vold, double vto);
void LimitFetVoltageInPlace(double* v, double vold, double vto);
double LimitDrainSourceVoltage(double vnew, double vold);

bool TestCurrentConvergence(double a, double b);
bool TestVoltageConvergence(double a, double b);
int CountCurrentNonConvergence(double a, double b);
int TestUnknownConvergence(double newValue, double oldValue);
int TestValueConvergence(double* stored, double newValue);

void ClampToRmin(double* value);
void ClampAwayFromZero(double* value);
inline double MaxDouble(double a, double b) { return a > b ? a : b; }
inline double MinDouble(double a, double b) { return a < b ? a : b; }

}  // namespace qv
