#include "solver/operating_point_response.h"

#include <algorithm>
#include <cmath>

#include "expr/device_read_flags.h"
#include "solver/newton.h"
#include "solver/stamping.h"

namespace qv {

namespace {

constexpr int kRefineSteps = 8;
constexpr double kRefinedChange = 1e-13;
constexpr double kStepFraction = 1e-6;
constexpr std::uint32_t kKeepValuesFlag = 0x10;

double LargestMagnitude(const std::vector<double>& x) {
  double largest = 0.0;
  for (std::size_t i = 1; i < x.size(); ++i) largest = std::max(largest, std::fabs(x[i]));
  return largest;
}

}  // namespace

double PerturbationStep(const std::vector<double>& operatingPoint, const std::vector<double>& response) {
  const double scale = kStepFraction * std::max(1.0, LargestMagnitude(operatingPoint));
  const double largest = LargestMagnitude(response);
  return largest > 0.0 ? scale / largest : kStepFraction;
}

MessageId OperatingPointResponse::Begin() {
  SolverState& s = Solver();
  unknowns_ = s.g_equationCount;
  MatrixHolder& holder = s.g_operatingPointMatrix;
  if (unknowns_ <= 0 || !holder.matrix) return kMsgMatrixSingular;
  saved_ = {s.g_initMode,       s.g_runPhase,          s.g_solverAnalysis, s.g_dcSolution,
            s.g_gminSteppingActive, s.g_solveKind,     s.g_iterationCount, s.g_deviceChecksEnabled,
            s.g_sourceFactor,   s.g_circuitMatrix,     s.g_elementHandles};
  begun_ = true;
  s.g_circuitMatrix = holder.matrix;
  s.g_elementHandles = &holder.handles;
  s.g_initMode = kInitNormal;
  s.g_runPhase = 1;
  s.g_solverAnalysis = 1;
  s.g_dcSolution = 1;
  s.g_gminSteppingActive = 0;
  s.g_solveKind = 0;
  s.g_iterationCount = 1;  // not the first iteration: nothing random is drawn anew
  // Without the convergence checks no device bypasses its evaluation: every load is the
  // device's own linearisation at the solution given, not one kept from a nearby point.
  s.g_deviceChecksEnabled = 0;
  s.g_sourceFactor = 1.0;
  x0_.assign(s.g_solution.begin(), s.g_solution.begin() + unknowns_ + 1);

  // Newton's own test stops within its tolerance; a few more steps bring the point to
  // rounding, where the linearisation is the circuit's own.
  std::vector<double> next;
  double previousChange = HUGE_VAL;
  for (int step = 0; step < kRefineSteps; ++step) {
    if (MessageId r = StepFromOperatingPoint(next)) return r;
    double change = 0.0;
    for (int i = 1; i <= unknowns_; ++i) change = std::max(change, std::fabs(next[i] - x0_[i]));
    // A step that grows is a model's corner, not convergence: the point before it stays.
    if (change > previousChange) break;
    previousChange = change;
    x0_.swap(next);
    if (change <= kRefinedChange * std::max(1.0, LargestMagnitude(x0_))) break;
  }
  factored_ = false;
  return kMsgOk;
}

MessageId OperatingPointResponse::LoadAndSolve(std::vector<double>& out) {
  out.assign(static_cast<std::size_t>(unknowns_) + 1, 0.0);
  if (MessageId r = LoadAllDevices()) return r;
  const MessageId r = SolveMatrix(out.data(), 0.0);
  factored_ = r == kMsgOk;
  return r;
}

MessageId OperatingPointResponse::StepFromOperatingPoint(std::vector<double>& solution) {
  std::copy(x0_.begin(), x0_.end(), Solver().g_solution.begin());
  return LoadAndSolve(solution);
}

MessageId OperatingPointResponse::Respond(const std::vector<Excitation>& excitation, std::vector<double>& response) {
  if (!factored_) return kMsgMatrixSingular;
  std::vector<double> rhs(static_cast<std::size_t>(unknowns_) + 1, 0.0);
  for (const Excitation& e : excitation)
    if (e.equation > 0 && e.equation <= unknowns_) rhs[static_cast<std::size_t>(e.equation)] += e.value;
  response.assign(rhs.size(), 0.0);
  SparseSolve(Solver().g_circuitMatrix, rhs.data(), response.data());
  response[0] = 0.0;
  return kMsgOk;
}

MessageId OperatingPointResponse::LoadAt(const std::vector<double>& solution) {
  SolverState& s = Solver();
  std::copy(solution.begin(), solution.begin() + std::min<std::ptrdiff_t>(solution.size(), unknowns_ + 1),
            s.g_solution.begin());
  factored_ = false;
  // Every device keeps its values of this pass (flag bit 4), as after an operating point.
  SetDeviceFlags(kKeepValuesFlag);
  const MessageId r = LoadAllDevices();
  MaskDeviceFlags(~kKeepValuesFlag & 0xFFu);
  return r;
}

void OperatingPointResponse::End() {
  if (!begun_) return;
  begun_ = false;
  SolverState& s = Solver();
  std::copy(x0_.begin(), x0_.end(), s.g_solution.begin());
  s.g_initMode = saved_.initMode;
  s.g_runPhase = saved_.runPhase;
  s.g_solverAnalysis = saved_.solverAnalysis;
  s.g_dcSolution = saved_.dcSolution;
  s.g_gminSteppingActive = saved_.gminStepping;
  s.g_solveKind = saved_.solveKind;
  s.g_iterationCount = saved_.iterationCount;
  s.g_deviceChecksEnabled = saved_.deviceChecks;
  s.g_sourceFactor = saved_.sourceFactor;
  s.g_circuitMatrix = saved_.matrix;
  s.g_elementHandles = saved_.handles;
  factored_ = false;
}

}  // namespace qv
