#pragma once
// The normalised low-pass prototype of a design: poles (and, for the inverse Chebyshev
// and elliptic responses, zeros) of an order-n low-pass whose reference frequency is
// 1 rad/s, slot by slot. One process-wide table, overwritten by every design; the band
// transforms later rewrite it stage by stage.
#include "core/message_id.h"

namespace qv {

class CFilterDesigner;

inline constexpr int kPrototypeSlots = 53;        // slots 1..53
inline constexpr int kMaxFilterOrder = 50;
inline constexpr int kMaxBesselOrder = 10;

struct PrototypeTable {
  // Index 0 is unused: slot k is index k.
  double coefB[kPrototypeSlots + 1] = {};   // b of the quadratic s^2 + b s + c
  double coefC[kPrototypeSlots + 1] = {};   // c of it
  double poleRe[kPrototypeSlots + 1] = {};  // magnitude of the real part: the pole is -poleRe + j poleIm
  double poleIm[kPrototypeSlots + 1] = {};  // signed imaginary part
  double zeroSq[kPrototypeSlots + 1] = {};  // square of the zero frequency, 0 for no finite zero
  double bandGain[kPrototypeSlots + 1] = {};
  double normFrequency = 0;                 // the design's normalising frequency, Hz
  double defaultRipple = 0;                 // 10 |log10 0.5| dB, set when selections reset
};

PrototypeTable& Prototype();
// Zeroes slots 1..53 of the six arrays.
void ClearPrototypeSlots();

// The closed-form prototypes (an order below 1 writes nothing).
void ButterworthPrototype(int n);
void ChebyshevPrototype(int n, double rippleDb);
void InverseChebyshevPrototype(int n, double attenuationDb);
// Delay-normalised Bessel of order 1..10 (other orders leave the table as it was).
void BesselPrototype(int n);

// Dispatches by response (0 Butterworth, 1 Chebyshev, 2 Bessel, 3 Elliptic, 4 inverse
// Chebyshev). After the elliptic prototype the quadratics are completed from its poles;
// with setArrays each slot's Q goes into the stage list. Only the elliptic prototype can
// fail (15055 after its message).
MessageId MakeFilterPrototype(CFilterDesigner& designer, int response, int n, double rippleDb, double steepness,
                              double attenuationDb);

// The smallest Bessel order 2..9 whose normalised attenuation at x exceeds A dB, else 10.
int BesselOrderSearch(double attenuationDb, double x);
struct BesselPoint {
  double attenuationDb = 0;
  double delay = 0;
};
// Attenuation and group delay of the order-n Bessel polynomial normalised to unit d.c.
// gain and a 3 dB frequency of 1, at the normalised angular frequency x.
BesselPoint BesselAttenuationAndDelay(int n, double x);

// Roots of a x^2 + b x + c in the table's form: complex roots give re = b/(2a) and
// im = sqrt(4ac - b^2)/(2a); real ones re = b/(2a) - sqrt(b^2 - 4ac)/(2a), im = 0.
struct QuadraticRootPair {
  double re = 0, im = 0;
};
QuadraticRootPair QuadraticRoots(double a, double b, double c);

// ReportMessage with the letters "AE": the id and one number for its "%g".
void ReportValueMessage(MessageId id, double value);

// ln(x + sqrt(x^2 - 1)) with x first raised to 1 when below it and the logarithm's
// argument floored at 1e-50.
double GuardedAcosh(double x);

}  // namespace qv
