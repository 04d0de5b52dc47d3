#pragma once
// Imported curves of a digital panel: IMPORT(file,D(node)) plots a column of state
// characters and, in a transient run, drives the node with it.
#include <vector>

#include "sweep/imported_curves.h"

namespace qv {

struct PlotPanel;

// Whether the panel's Y expression imports a digital curve: the first call's curve name,
// compiled on its own, reads a digital node. Then every call of the panel is read as state
// characters and names the node it drives (0 when its curve is not a digital node).
bool MarkDigitalImports(std::vector<ImportedCurve>& curves, int analysisKind);

// Hands the digital curves read for this branch to the logic simulator, which schedules
// them with every (re)start of the transient run; other analyses hand over none.
void PublishDigitalImports(const std::vector<const ImportedCurve*>& curves, bool transient);

}  // namespace qv
