#pragma once
// The "Complex Value Display" group of the Dynamic AC Limits dialog: the first value
// (magnitude, magnitude in dB, real part, none) and the second (phase in degrees or
// radians, imaginary part, none) of the values Dynamic AC shows on the schematic. A
// click keeps the choices consistent, stores them in the circuit's limits and redraws.
#include <QGroupBox>

namespace qv {

class CCirDoc;

QGroupBox* MakeComplexValueGroup(CCirDoc& document, QWidget* parent);

}  // namespace qv
