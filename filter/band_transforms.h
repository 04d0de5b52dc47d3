#pragma once
// From the prototype table to the stages of the designed filter and back: the stage
// count, the pole of a slot from its quadratic, the low-pass to bandpass (Geffe) and
// low-pass to notch transforms of one pole pair, and the rebuild of a slot pair from the
// stage list after the user has edited it.
namespace qv {

class CFilterDesigner;

// The number of stages of the last design: the second-order sections, plus the
// first-order stage of an odd low-pass or high-pass. odd: the order is odd; lowHigh: the
// type is low-pass or high-pass.
int GetStageCount(const CFilterDesigner& designer, bool* odd = nullptr, bool* lowHigh = nullptr);

// Slot k's pole from its quadratic, written to slots k and k+1 (conjugates); for an odd
// order at k = n/2 slot k+1 holds the real first-order pole instead.
void PoleFromCoefficients(int n, int k);

// Rebuilds slots k and k+1 from stages k and k+1 of the stage list; x is the normalised
// centre frequency of a band type.
void StageCoefficientsFromList(CFilterDesigner& designer, int type, double x, int n, int k);

// Turns the low-pass pole pair -sigma +- j omega (or, for the odd last stage k = n, the
// real pole -p) into band stages k and k+1. qb: the band's Q; f: the normalised centre;
// z: the low-pass zero frequency, used when hasZero is set.
void MakeBandpassStages(CFilterDesigner& designer, int n, int k, double qb, double f, double sigma, double omega,
                        double p, double z, bool hasZero);
void MakeNotchStages(CFilterDesigner& designer, int n, int k, double qb, double f, double sigma, double omega,
                     double p, double z, bool hasZero);

// With s = sqrt(b^2 + 4ac): r1 = (b + s)/(2a), r2 = (s - b)/(2a); when -b^2 - 4ac is not
// below 0 only r1 is written, as 0.
void QuadraticRootMagnitudes(double a, double b, double c, double& r1, double& r2);

}  // namespace qv
