#pragma once
// The analog solver's run state. It is global by design (one analysis owns the solver at a
// time, on one thread); the variables keep their program names and live in one record so
// that tests can reset it (ResetAllState). Device loads read it through Solver().
#include <cstdint>
#include <vector>

#include "devices/device_list.h"
#include "solver/element_handles.h"
#include "solver/sparse_matrix.h"

namespace qv {

// Newton initialisation modes of the next load pass.
enum InitMode : int {
  kInitNormal = 1,          // limiting and non-convergence counting
  kInitJunction = 2,        // first iteration of an operating point
  kInitFix = 3,             // fixing iterations after mode 2
  kInitSmallSignal = 4,     // small-signal pass before an AC analysis
  kInitFirstTimePoint = 5,  // first iteration of a run's first time point
  kInitPredict = 6,         // first iteration of a later time point
};

// One entry of the devices that failed to converge in the last load pass.
struct NonConvergenceEntry {
  const void* device;  // for code 25 the node number, cast
  std::int32_t kindCode;
  double value;
};

struct NonConvergenceTable {
  static constexpr int kMaxEntries = 20;
  NonConvergenceEntry entries[kMaxEntries] = {};
  int count = 0;
  double lastTime = 0.0;  // simulation time of the last entry added
};

// A run's matrix and the handles recorded for it.
struct MatrixHolder {
  SparseMatrix* matrix = nullptr;
  ElementHandleList handles;
  // Freed while unused to give its memory to a run's other matrix: the next use makes it
  // again, without the run log's line for a new matrix (the run made one already).
  bool released = false;
};

// g_solverAnalysis of the DC sweep driver.
inline constexpr int kSolverDcSweep = 3;

struct SolverState {
  // Equations and stamping
  SparseMatrix* g_circuitMatrix = nullptr;
  ElementHandleList* g_elementHandles = nullptr;  // the handle list of the matrix holder in use
  ElementHandle* g_stampCursor = nullptr;
  // This load pass's matrix values are never read (MatrixUnusedThisPass): the matrix is
  // not cleared and the constant stamps are left out; the right-hand side and the states
  // load as always.
  bool g_loadWithoutMatrix = false;
  // This load pass left the matrix as it was and its factors are current
  // (MatrixKeptThisPass): the next solve reuses them without a factorisation.
  bool g_solveWithKeptFactors = false;
  long long g_matrixLoadsSkipped = 0;  // such passes (for tests and benchmarks)
  std::vector<double> g_rhsVector;  // complex pairs in AC, so sized for both
  int g_vectorBytes = 0;            // bytes of one real solution vector
  int g_devicesSetUp = 0;
  int g_equationCount = 0;
  int g_nodeCount = 0;  // node count of the compiled circuit

  // Load-pass mode flags (recomputed at the start of every pass)
  int g_loadFromSolution = 0;
  int g_transientOrAcLoad = 0;
  int g_transientOpWithUic = 0;
  int g_chargeLoad = 0;
  int g_uicFirstStep = 0;
  int g_firstOrPredictedStep = 0;
  int g_storeCharges = 0;
  double g_atodStepFactor = 1.0;

  // Power and energy totals: PGT/EGT, PDT/EDT, PST/EST (complex in AC)
  ComplexValue g_generatedTotal{};
  ComplexValue g_dissipatedTotal{};
  ComplexValue g_storedTotal{};

  // Run
  int g_runPhase = 0;        // 1 operating point and DC sweep, 2 time loop, 3 AC without OP
  int g_solverAnalysis = 0;  // 1 operating point, 2 transient, 3 DC sweep
  int g_dcSolution = 0;
  int g_useInitialConditions = 0;
  // The kind of solution being computed now: 0 real (operating points, transient, the
  // operating point of an AC run), 1 AC (complex), 2 a DC sweep point. Each driver sets it
  // for its phases and back to 0 at its end; the program's analysis kind is another fact
  // (core/analysis_kind.h).
  int g_solveKind = 0;
  int g_initMode = kInitFirstTimePoint;
  double g_time = 0.0;

  // Newton iteration
  std::vector<double> g_solution, g_previousSolution, g_acceptedSolution, g_priorAcceptedSolution;
  std::vector<double> g_acSolution;  // complex pairs
  int g_iterationCount = 0;
  // Run totals for the batch report: Newton iterations and matrix solutions since
  // ResetRunCounters (newton.h).
  long long g_runIterations = 0;
  long long g_runSolutions = 0;
  int g_nonConvergedCount = 0;
  int g_stepLimitReached = 0;
  int g_steppingIterations = 0;
  int g_noAnalogNodes = 0;
  int g_settleDigital = 0;
  int g_pointKind = 0;
  double g_lastAcceptedTime = 0.0;
  int g_acOperatingPoint = 1;
  int g_suppressIterationText = 0;
  double g_sourceFactor = 1.0;
  double g_predictorFactor = 1.0;
  double g_predictorFactorPlusOne = 2.0;
  // The weights of a point's quadratic prediction from the last three accepted points
  // (newest first), valid while g_quadraticPrediction is set: in the time loop once three
  // points lie behind the last restart of the integration (the start or a breakpoint),
  // none of them before a corner of the waveforms.
  int g_quadraticPrediction = 0;
  double g_quadraticWeights[3] = {};
  int g_smoothPoints = 0;  // accepted time points since the last restart, the restart's own included
  int g_deviceChecksEnabled = 0;
  int g_hadNodeset = 0;
  int g_forcedFailure = 0;  // node-set rule: one counted failure after modes 2 and 3
  int g_gminSteppingActive = 0;  // the operating point steps Gmin: SolveMatrix adds it to the diagonal
  bool g_solutionDiverged = false;  // the last solve overflowed (SolveMatrix; the Newton loop clears it)
  NonConvergenceTable g_nonConvergence;

  // Tolerances and factors derived per run for the device loads
  double g_coreTolerance = 0.0;
  double g_inductorTolerance = 0.0;
  double g_mosTolerance = 0.0;
  double g_bypassTolerance = 0.0;  // RELTOL x 0.001: the devices' bypass tests
  double g_bsimReltol = 0.0, g_bsimAbstol = 0.0, g_bsimVntol = 0.0;
  double g_coreStepFactor = 1.0;
  double g_digitalTick = 1.0;
  double g_convolutionMaxStep = 1.0;
  double g_stopTime = 1.0;

  // Charge-state histories and integration
  std::vector<double> g_chargeHistory, g_currentHistory;
  int g_stateHistoryCount = 0;
  int g_simpleStateSlots = 0;
  int g_integrationMethod = 1;  // 1 trapezoidal, 0 Gear
  int g_integrationOrder = 1;
  double g_integrationCoefficients[7] = {};
  double g_integrationA0 = 0.0;  // copies of coefficients 0 and 1 for the loads
  double g_integrationA1 = 0.0;
  double g_timeStep = 0.0;
  double g_timeStepHistory[8] = {};
  double g_maxTimeStep = 0.0;

  // AC
  double g_omega = 0.0;
  int g_acSetUpPass = 0;
  int g_adjointMode = 0;
  int g_acIterationNeeded = 0;
  int g_noiseOutputNode1 = 0;
  int g_noiseOutputNode2 = 0;

  // The transient run's two matrices (operating point and time loop).
  MatrixHolder g_operatingPointMatrix;
  MatrixHolder g_timeLoopMatrix;
};

extern SolverState g_solverState;
inline SolverState& Solver() { return g_solverState; }

}  // namespace qv
