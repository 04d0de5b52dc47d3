#pragma once
// Controlled sources: the linear dependent sources of the schematic (DeviceKind 14: IofV,
// IofI, VofV, VofI with one gain) and the SPICE polynomial sources E, F, G and H
// (DeviceKind 26), whose output is a polynomial in their controlling voltages or
// currents with the coefficients in the SPICE POLY order. Both use the stamp patterns of
// the solver; a polynomial source is linearised at every load pass.
#include "core/message_id.h"
#include "devices/controlled_source_records.h"

namespace qv {

// Kind codes of a polynomial source in the non-convergence record.
inline constexpr int kPolyValueNonConvergenceCode = 23;  // the output moved
inline constexpr int kPolyInputNonConvergenceCode = 24;  // a control was set, not solved

// Branch numbering: IofV none, IofI and VofV one, VofI two (returns the last number).
int NumberDependentSourceBranches(DeviceInstance* source, int last);
// E and H own one branch, F and G none; F and H then copy the branch numbers of their
// controlling voltage sources into their control tables.
int NumberPolySourceBranches(DeviceInstance* source, int last);

MessageId SetUpDependentSources();
MessageId LoadDependentSources();
MessageId LoadAcDependentSources(int powerPass);

MessageId SetUpPolySources();
MessageId LoadPolySources();
MessageId LoadAcPolySources(int powerPass);

// ---- Polynomial evaluation ----
// x^n: products for n up to 4, pow beyond (0 for x = 0).
double PolyPower(double x, int n);
// Steps exponents[1..controls] to the next term of the SPICE POLY order: by total degree,
// within one degree in decreasing lexicographic order of the exponents.
void NextPolyExponents(int controls, int* exponents);
// j = 0: the polynomial's value at the controls' present values; j >= 1: its partial
// derivative by control j. Non-zero results are kept within 1e-30..1e30 in magnitude.
double PolyEvaluate(const PolySource& source, int j);
// The control's value for the present Newton mode (initial value, accepted point,
// prediction or solution); changed is set when the value is not the solution's.
double PolyControlValue(int plus, int minus, double initialValue, bool* changed);
// 1 (and one more non-converged device counted) when a current output moved.
int TestPolyCurrentConvergence(double previous, double present);

// The branch equation of an independent voltage source (sine, pulse, SPICE voltage
// source), 0 for any other instance.
int VoltageSourceBranch(const DeviceInstance* source);

}  // namespace qv
