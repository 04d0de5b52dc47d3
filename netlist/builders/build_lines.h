#pragma once
// The builder of the Tline part: a lossless line (the method of characteristics) when
// its model or VALUE gives an impedance-and-delay form, a lossy line (per-length R, L, G,
// C and a length) otherwise. The routines that copy a line's VALUE over its model also
// serve the regeneration of a stepped circuit.
#include "core/message_id.h"

namespace qv {

struct CircuitElement;
struct LossyLine;
struct TransmissionLine;

inline constexpr MessageId kMsgIllegalLineParameters = 10859;
// "%EIllegal transmission line model parameters. Format is '<Z0=value> <[TD=val2] | [F=freq[NL=nlen]]>'."
inline constexpr MessageId kMsgLineLengthZero = 10867;
// "%EIllegal transmission line model parameters. NL and TL must  not be zero if TD is not defined."
inline constexpr MessageId kMsgLineDelayTooSmall = 10892;  // "%ETD must be greater than 1e-16."
inline constexpr MessageId kMsgLineImpedanceAmbiguous = 10895;
// "%EThe line impedance is written both as Z0 and as ZO."

// The loop's builder of the current part (pins in g_pinNodes).
MessageId BuildTransmissionLine(CircuitElement& part);

// The given instance values over the model's ZO, TD, F and NL, then the delay: 0, or
// 10859/10867 after reporting (15055).
MessageId CopyLosslessLineValues(TransmissionLine& line);
// The given R, L, G, C and LEN over the model's.
void CopyLossyLineValues(LossyLine& line);

// Installs the Tline builder.
void InstallLineBuilder();

}  // namespace qv
