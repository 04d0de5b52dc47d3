#pragma once
// The distortion analysis: a transient run driven by a sine source at a fundamental
// frequency, whose output's harmonics, individual and total harmonic distortion are
// plotted against frequency (an FFT of the last cycle) and the sampled output against
// time. What is particular to it: the default limits rows and FFT window, the input
// source made a pure sine at the fundamental with its amplitude stepped, and the test
// that the circuit has a usable input source.
#include <string>

#include "core/message_id.h"

namespace qv {

class CG2DDoc;
struct CircuitElement;

// The amplitude's stepping entry: the 21st entry of the distortion kind, which no user
// entry uses.
inline constexpr int kAmplitudeEntry = 20;

// The four rows (HARM, IHD and THD of the output against F, the output against T), their
// X ranges (ten times the fundamental, TMAX) unless keepRanges and already set, the
// fundamental ("10Khz" when missing or 0) and cycles ("5" when missing or below 1), TMAX =
// cycles / f0 and the FFT window over the last cycle with 1024 points.
MessageId SetUpDistortionLimits(CG2DDoc& document, bool keepRanges);

// Makes the named input source a pure sine at the fundamental and fills the amplitude's
// stepping entry from the Input Source Amplitude text (its first value is applied to the
// source; the others wait for the stepping of cases). Nothing when the name is no usable
// source. An amplitude range error is reported against its field: 15055.
MessageId PrepareDistortionInput(CG2DDoc& document);

// A part that can drive the analysis: an ISpice or VSpice source of the sine form, or a
// sine source part, built into the circuit.
bool IsDistortionInputSource(const CircuitElement* part);
bool HasDistortionInputSource();

// The transient run of the distortion kind (analysis kind 3) with its own limits.
MessageId RunDistortion(CG2DDoc& document);

}  // namespace qv
