#pragma once
// The temperature adjustment of a MOSFET bulk junction's zero-bias capacitance and
// potential (AdjustMosfetJunctionCaps), shared by the levels 1 to 3 and BSIM1/BSIM2.

namespace qv {

// The factors of one junction (bottom or sidewall) for grading m: the capacitance at T is
// its value times before times after; potential is the junction potential at T.
struct CapAdjust {
  double before = 1.0;  // divide-by factor at Tnom
  double after = 1.0;   // multiply-by factor at T
  double potential = 0.0;
};
// pbfact(T) of a temperature in kelvin: the shift of a junction potential with the band gap.
double MosfetPbFactor(double kelvin);
// The silicon band gap Eg(T), eV.
inline double SiliconBandGap(double kelvin) { return 1.16 - 0.000702 * kelvin * kelvin / (kelvin + 1108.0); }
// pbfact1 and pbfact are pbfact(Tnom) and pbfact(T); fact1 = Tnom / 300.15, fact2 = T / 300.15.
CapAdjust JunctionCapAdjust(double pb, double m, double tnom, double t, double pbfact1, double pbfact, double fact1,
                            double fact2);

}  // namespace qv
