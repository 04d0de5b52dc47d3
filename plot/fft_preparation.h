#pragma once
// The curves of whole-waveform expressions (FFT, HARM, THD, NORM ...), computed at the end
// of each run branch from the operand values the panels recorded point by point. On a
// plot with FFT functions every curve of the branch ends on the same even grid of N
// points: the transformed curves are computed on it and the ordinary ones resampled.
namespace qv {

class CG2DDoc;

// Prepares the whole-waveform curves of the current branch of the document's run and
// replaces their stored points. 1 when it worked on the plot, 0 when there was nothing to
// do, -1 after reporting a failure (the branch's other curves are left as they were).
int PrepareFftCurves(CG2DDoc& document);

}  // namespace qv
