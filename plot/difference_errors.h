#pragma once
// Difference curves (DIFA, DIFD): after each accepted point a digital difference curve
// loses mismatch pulses shorter than its window, and every point where a difference curve
// shows a mismatch is written to the numeric output as an error line.
namespace qv {

class CG2DDoc;

struct DifferenceCurveState {
  int glitchFound = 0;  // the filter dropped a mismatch pulse in the current branch
};
DifferenceCurveState& DifferenceCurves();

// After each accepted point: filters the digital difference curves of the current branch
// and writes "<circuit> At <X> = <x>, <curve> generated an error." for every new mismatch
// point while the numeric output is open (at most 20 lines per call). The newest point of
// a filtered curve waits for the next point, or for the call at the branch's end.
void ReportDifferenceErrors(CG2DDoc& document, bool branchEnd = false);

// Whether some panel of the document plots a difference curve (the call above has work).
bool HasDifferenceCurves(const CG2DDoc& document);

}  // namespace qv
