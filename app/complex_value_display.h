#pragma once
// How Dynamic AC shows a complex value on the schematic: a first value (magnitude,
// magnitude in dB, real part or none) and a second (phase in degrees or radians,
// imaginary part or none), as chosen in the Dynamic AC Limits dialog and kept with the
// circuit's limits (ids 1447 to 1454).
#include <functional>
#include <string>

namespace qv {

// Makes a pair of choices consistent: magnitude or dB never pairs with the imaginary part
// (it becomes phase in degrees), the real part never with a phase (it becomes the
// imaginary part), and both none becomes phase in degrees.
void MakeComplexDisplayConsistent(int& first, int& second);

// True when the display is of real numbers: outside Dynamic AC always; in it only for a
// magnitude (plain or dB) without a second value. Real displays show currents unsigned.
bool IsRealValueDisplay(bool dynamicAc, int first, int second);

// "first,second" of the value, each formatted by `number` (trimmed); a part chosen as
// none is left out, and so is the comma.
std::string FormatComplexValue(double re, double im, int first, int second,
                               const std::function<std::string(double)>& number);

}  // namespace qv
