#pragma once
// Curve preparation of whole-waveform expressions: the operand values recorded per run
// point are resampled onto an even grid of N points, and the expression is replayed
// over the grid up to each whole-waveform function in turn, which is then applied to
// whole columns. The plot document hands one panel at a time to this engine part.
#include <array>
#include <vector>

#include "core/message_id.h"
#include "expr/compiled_expression.h"
#include "expr/evaluator.h"
#include "expr/waveform_functions.h"

namespace qv {

// Walks forward from `start` through the rising abscissae while the next one is below
// the target, interpolates both parts between the point found and the next, and returns
// the position from which the next grid point continues.
int ResampleColumn(double target, const std::vector<double>& abscissae,
                   const std::vector<std::array<double, 2>>& values, int start,
                   std::array<double, 2>& out);

struct PreparedCurve {
  std::vector<double> firstAxis;   // start + k*s1
  std::vector<double> secondAxis;  // k*s2
  std::vector<std::array<double, 2>> values;  // the curve on the grid
  // The plotted value: the real part when the imaginary part is at most 1e-12, else the
  // magnitude.
  double Plotted(int k) const;
};

// Prepares one panel's Y expression (compiled with `columns` as its whole-waveform
// context and recorded over the run whose abscissae are given). With `grid` (a plot with
// FFT functions) the columns are first resampled onto the grid's N evenly spaced points;
// without it (NORM, NORMMIN, NORMMAX only) the curve keeps the recorded points and both
// axes are the abscissae. `usesDb` makes NORM subtract instead of divide. Returns 0, or
// the error of a transform or walk.
MessageId PrepareWaveformCurve(const CompiledExpression& expression, WaveformColumns& columns,
                               const std::vector<double>& abscissae, const FftParameters* grid,
                               int analysisKind, bool usesDb, PreparedCurve& curve);

}  // namespace qv
