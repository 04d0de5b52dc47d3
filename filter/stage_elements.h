#pragma once
// Normalised element values of each stage circuit, by row of the stage element table
// (rows 0-11 resistors R1..R12, 12-16 capacitors C1..C5, 17-21 inductors L1..L5). The
// caller has filled rows 0-11 with 1e100 (a resistor the stage leaves out) and rows
// 12-21 with 1; 1e-100 stands for a resistor replaced by a wire.
#include "core/message_id.h"

namespace qv {

class CFilterDesigner;

inline constexpr double kOpenElement = 1e100;
inline constexpr double kShortElement = 1e-100;

// A low-pass or high-pass pair stage k of an active design. zeroStage: the response has
// finite zeros; gain: the writer's passband gain. kz receives the gain a zero-stage
// circuit realises (and gainCorrection is multiplied by it). 15055 after a message.
MessageId LowPassStageElements(CFilterDesigner& designer, int k, int circuit, bool zeroStage, double gain, double& kz);
MessageId HighPassStageElements(CFilterDesigner& designer, int k, int circuit, bool zeroStage, double gain, double& kz);

// A bandpass or notch stage j of an active design; hj receives the gain the stage
// realises. 15055 after a message.
MessageId BandpassStageElements(CFilterDesigner& designer, int j, int circuit, bool zeroStage, double gain, double& hj);
MessageId NotchStageElements(CFilterDesigner& designer, int j, int circuit, bool zeroStage, double gain, double& hj);

// The normalised 10 kilohms and 10 nanofarads of the element scaling.
double NormalisedTenKilohms(const CFilterDesigner& designer);
double NormalisedTenNanofarads(const CFilterDesigner& designer);

}  // namespace qv
