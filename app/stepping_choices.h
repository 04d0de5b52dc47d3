#pragma once
// What the Stepping dialog offers for a circuit compiled for its analysis: the parts that
// have a value or a model, the models ("TYPE NAME"), the defines that can be stepped, the
// parameters of each, and the nominal value an entry would start from.
#include "sweep/stepping_dialog_pages.h"

namespace qv {

class CG2DDoc;

// The choices of the circuit of the analysis document as it is compiled now; the
// functions read the compiled circuit when they are called.
SteppingChoices SteppingChoicesOf(CG2DDoc& analysis, int kind);

// The entry (0 to 19) whose binding or validation failed at the start of the last run,
// -1 when none: the window then opens the Stepping dialog on that entry's tab.
int& FailedSteppingEntry();

}  // namespace qv
