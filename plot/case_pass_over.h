#pragma once
// How a worker process passes over the cases before each of its pieces: the run's case control
// installs it (the draws and stepped values without the compiles). Unset, a passed-over
// case is prepared in full.
#include "core/message_id.h"

namespace qv {

class CG2DDoc;

using PassOverCaseFunction = MessageId (*)(CG2DDoc& doc, int index);
void SetPassOverCase(PassOverCaseFunction function);
PassOverCaseFunction GetPassOverCase();
// Passes over case `index` of the run's case control.
MessageId PassOverCase(CG2DDoc& doc, int index);

}  // namespace qv
