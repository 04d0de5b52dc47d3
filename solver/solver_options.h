#pragma once
// The .OPTIONS values the solver reads. The application shell owns the options table and
// copies the current values in here before a run; tests set them directly.

namespace qv {

struct SolverOptions {
  double GMIN = 1e-12;
  double ABSTOL = 1e-12;
  double VNTOL = 1e-6;
  double RELTOL = 1e-3;
  double CHGTOL = 1e-14;
  double TRTOL = 7.0;
  double RMIN = 1e-6;
  double PIVREL = 1e-3;  // relative pivot threshold a new sparse matrix takes
  double PIVTOL = 1e-13; // absolute pivot threshold a new sparse matrix takes
  int ITL1 = 100;
  int ITL2 = 50;
  int ITL4 = 10;
  int METHOD = 1;        // 1 trapezoidal, 0 Gear
  int TRYTOCOMPACT = 0;  // lossy lines drop history points that lie on straight lines
};

SolverOptions& Options();

}  // namespace qv
