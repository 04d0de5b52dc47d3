#pragma once
// The watch window's values and the breakpoints of the 2D analysis document, evaluated in
// the simulator's present state. A watch expression that does not compile or evaluate
// shows "error"; a breakpoint that does not compile is disabled and reported (with the
// subject "Breakpoint"), and the run does not start.
#include <string>

#include "core/message_id.h"
#include "core/number_format.h"

namespace qv {

class CG2DDoc;

// The value text of an expression for the analysis kind: the format's digits and kind, a
// digital value as its state text, "error" when it cannot be had.
std::string EvaluateWatchExpression(const std::string& expression, int analysisKind, const NumberFormat& format);

// The watch values of the document's current kind (one text per expression), kept in the
// document for the watch window.
void UpdateWatchValues(CG2DDoc& document);

}  // namespace qv
