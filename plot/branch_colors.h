#pragma once
// The colours of a curve's branches (the runs of a stepped, temperature-listed or Monte
// Carlo analysis) when the curve colours its branches: the first branch keeps the curve's
// colour, each later one takes the next colour of a sequence chosen to tell apart on the
// screen and on paper (no pale or background colours), starting after the curve's own.
namespace qv {

// The colour index of branch `branch` of a curve of colour `curveColor` drawn on a
// background of colour `background`.
int BranchColorIndex(int curveColor, int branch, int background);

}  // namespace qv
