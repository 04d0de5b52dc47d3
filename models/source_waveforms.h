#pragma once
// The time functions of the independent sources: pulse, sine (with the SFFM form), EXP and
// GAUSSIAN. Pure functions of the time and the parameters.

namespace qv {

double PulseWaveValue(double t, double v0, double v1, double p1, double p2, double p3, double p4, double period);

// form 5 is SFFM (index x sin(2 pi modulation (t - delay)) takes the phase's place); any
// other form is a damped sine. The phase is computed from the fractional cycle count, so
// it stays exact however long the run.
double SineValue(double t, int form, double offset, double frequency, double amplitude, double tau, double repeat,
                 double delay, double phase, double index, double modulation);

double ExpWaveValue(double t, double v1, double v2, double td1, double tau1, double td2, double tau2);

double GaussianWaveValue(double t, double amplitude, double centre, double fwhm, double period, double dc);

}  // namespace qv
