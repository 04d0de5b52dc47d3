#pragma once
// Plotted curves inside expressions: a stretch of an expression's tokens that equals a
// plot panel's compiled X or Y expression stands for that stored curve. Performance
// functions measure such a curve over a finished run and their conditions read it point
// by point. The hooks that give the expression engine these services work on the current
// analysis document (the plot of the current circuit).
#include "core/message_id.h"
#include "expr/compiled_expression.h"

namespace qv {

class CANDoc;

// Replaces each stretch of the expression's tokens that equals a panel's compiled X or Y
// expression (longest first; at equal length by panel, X before Y) by one token of the
// reference opcode whose index is 2 * panel + axis. Running functions' state cells compare
// equal whatever they hold. 0, or 15002 when memory runs out.
MessageId SubstituteCurveReferences(CompiledExpression& expression, int referenceOpcode, const CANDoc& document);

// Installs the expression engine's plot-curve hooks (curve look-up, phase-margin check,
// stored curve values, performance measurements) over the current analysis document.
void InstallPlotCurveHooks();

}  // namespace qv
