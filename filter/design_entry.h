#pragma once
// What describes a finished design to the user: the title of the generated circuit and
// of the response plots, the frequency range of the response, the analysis rows of the
// generated circuit and the requirements mask of a gain plot.
#include <string>

namespace qv {

class CFilterDesigner;
class CG2DDoc;
class CCTDoc;

std::string MakeDesignTitle(const CFilterDesigner& designer);

// The frequency range of the response plot.
void GetResponseFrequencyRange(const CFilterDesigner& designer, double& fmax, double& fmin);

// The transient rows (V(IN) and V(OUT) against T) and time range of a response document.
void SetUpTransientRows(const CFilterDesigner& designer, CG2DDoc& analysis);

// The AC rows, range and points of the generated circuit, and its transient rows.
void SetUpResponseAnalysis(const CFilterDesigner& designer, CCTDoc& circuit);

// The Mode 1 tolerance scheme as a polygon on the AC plot of the analysis document.
void DrawRequirementsMask(const CFilterDesigner& designer, CG2DDoc& analysis);

// The analysis document of a circuit, made when it has none yet.
CG2DDoc* FilterAnalysisDocument(CCTDoc& circuit);

}  // namespace qv
