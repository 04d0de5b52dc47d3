#pragma once
// The surface of a 3D window: a grid of (Patches X + 1) x (Patches Z + 1) points over two
// variables. X is the horizontal variable, Y the plotted quantity, Z the depth variable.
// In curve mode Y is a curve of the analysis window over its own X, one run per row along
// the Z run variable; in performance mode Y is an expression evaluated once per run and X
// and Z are both run variables. Rows between two runs along Z are interpolated in Z
// (linearly, or in log10 Z on a logarithmic axis); points along X are interpolated between
// the run samples.
#include <string>
#include <vector>

#include "core/message_id.h"

namespace qv {

class CG2DDoc;
struct Graph3DWindow;

struct SurfaceGrid {
  int patchesX = 0, patchesZ = 0;
  std::vector<double> x, z;            // grid values along X and Z
  std::vector<double> y;               // row k, column j at k * (patchesX + 1) + j
  std::vector<unsigned char> valid;    // 1 where Y exists
  double low[3] = {0, 0, 0}, high[3] = {0, 0, 0};  // X, Y, Z ranges (Y rounded)
  double yMin = 0, yMax = 0;           // the smallest and largest Y of the grid (patch colours)
  int linear[3] = {1, 1, 1};
  std::string titles[3];               // X, Y, Z names
  bool HasData() const { return !y.empty(); }
  int Columns() const { return patchesX + 1; }
  double Y(int row, int column) const { return y[static_cast<std::size_t>(row * Columns() + column)]; }
  bool Valid(int row, int column) const { return valid[static_cast<std::size_t>(row * Columns() + column)] != 0; }
};

// Grid values from low to high in n steps (the last exactly high); geometric on a
// logarithmic axis.
std::vector<double> GridValues(double low, double high, int n, bool linear);

// Computes the grid of the window from the source's last run of the kind. Idle axis
// variables are replaced by the first (X) and second (Z) varied ones. 0; 15055 when no
// variable is varied, the expression names no curve (reported) or does not compile.
// Runs that stopped before the Z range was complete leave the grid empty (0).
MessageId ComputeSurface(CG2DDoc& source, int kind, Graph3DWindow& window, SurfaceGrid& grid);

}  // namespace qv
