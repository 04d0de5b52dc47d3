#pragma once
// Temperature scaling shared by the junction device models: the junction potential and
// zero-bias capacitance of a junction at the device temperature, and the saturation
// current factor.
namespace qv {

// What AdjustJunctionForTemperature hands back besides the adjusted slots.
struct JunctionTemperature {
  double vt = 0.0;     // thermal voltage at the device temperature
  double ratio = 1.0;  // T / Tnom (kelvin)
  double logRatio = 0.0;
  double dT = 0.0;
  double dT2 = 0.0;
};

// values[capIndex] (zero-bias capacitance) and values[potentialIndex] (junction potential)
// moved from tMeasured to deviceTemperature (degrees C) with grading m; a potential that
// would go negative becomes 0.001 V.
JunctionTemperature AdjustJunctionForTemperature(double* values, int capIndex, int potentialIndex, double m,
                                                 double deviceTemperature, double tMeasured);

// The saturation-current factor exp((ratio - 1) EG / (N Vt)) ratio^(XTI / N), clamped.
double SaturationCurrentFactor(double ratio, double n, double vt, double eg, double xti);

// vt x ln(vt / (is x sqrt 2)) when that logarithm's argument exceeds 1, else 0.1; an is not
// above 0 counts as 1e-6.
double CriticalVoltage(double vt, double is);

// Junction capacitance coefficients of a junction with grading M, written into the value
// array at the four positions: FC x PB, F2, F3 and F4 (the charge and capacitance beyond
// the forward limit continue linearly, see JunctionCharge).
void JunctionCapCoefficients(double fc, double pb, double m, double* values, const int positions[4]);

}  // namespace qv
