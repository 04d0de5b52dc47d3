#pragma once
// Element values of a doubly terminated LC ladder between equal source and load
// resistors (Butterworth and Chebyshev; low-pass, high-pass, bandpass and notch), stored
// into the stage element table: capacitors in rows 12 and 13, inductors in rows 17 and 18,
// element i in column (i - 1)/2 + 1.
namespace qv {

class CFilterDesigner;

// n the order, rippleDb the passband ripple, rs the source and load resistance, f1 the
// reference frequency (cutoff or centre) and f2 the bandwidth, both in hertz. Responses
// other than Butterworth and Chebyshev store nothing.
void PassiveLadderValues(CFilterDesigner& designer, int n, double rippleDb, double rs, double f1, double f2);

// The prototype element values g_1..g_n (index 0 unused) of the two ladders.
void ButterworthLadderValues(int n, double* g);
void ChebyshevLadderValues(int n, double rippleDb, double* g);

}  // namespace qv
