#pragma once
// Saving a plotted curve of the analysis document into a user waveform file (the plot
// properties' save): one run branch of one panel, either every stored point (exact) or
// `pointCount` points spread evenly over the branch's range of the run's variable
// (geometrically over a logarithmic AC sweep). Transient and DC curves are written
// "SimpleNoX" when their X is the run's variable and "Simple" otherwise; AC curves
// "Complex". Deleting a waveform is RemoveUserWaveform (sweep/user_waveform_file.h).
#include <string>

#include "core/message_id.h"

namespace qv {

class CG2DDoc;

// The name of the run's variable in a waveform file: T, F, V(<first DC input>) or TEMP.
std::string UserWaveformMainX(const CG2DDoc& doc);

// 0, or 15055 after reporting (a branch the run does not have, a file not written).
MessageId SaveCurveToUserFile(CG2DDoc& doc, const std::string& path, int branch, int panel, const std::string& label,
                              int pointCount, bool exact);

}  // namespace qv
