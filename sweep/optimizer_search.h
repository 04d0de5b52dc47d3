#pragma once
// The optimizer's numerical search: line minimisation (a bracket by golden-ratio growth
// with parabolic extrapolation, then Brent's method) and Powell's direction-set method
// built on it. Every objective call is a whole circuit analysis, so the constants below
// bound the number of calls. Vectors are indexed 1..n (element 0 exists, unused), as
// the direction matrix is: xi[j][i] is component j of direction i.
#include <array>
#include <cstdint>
#include <functional>

#include "core/message_id.h"

namespace qv {

inline constexpr int kMaxOptimizerVariables = 20;
using OptimizerVector = std::array<double, kMaxOptimizerVariables + 1>;
using OptimizerMatrix = std::array<OptimizerVector, kMaxOptimizerVariables + 1>;

inline constexpr double kBracketGold = 1.618034;
inline constexpr double kBracketGrowthLimit = 100.0;
inline constexpr double kBracketTiny = 1e-20;
inline constexpr double kRunawayGuard = 1e30;
inline constexpr double kBrentGoldenFraction = 0.381966;
inline constexpr double kBrentZeps = 1e-10;
inline constexpr int kBrentIterationLimit = 100;
inline constexpr double kLineTolerance = 0.01;
inline constexpr int kPowellPassLimit = 100;
// The bracketing's own guard: its expansion otherwise ends only at the runaway guard,
// which an objective whose parabolic steps stay small could approach slowly.
inline constexpr int kBracketEvaluationLimit = 1000;

// The objective being minimised; it may write back into x (a coordinate clamped to its
// bounds).
class OptimizerObjective {
 public:
  virtual ~OptimizerObjective() = default;
  virtual double Evaluate(double* x) = 0;
};

// One line search's record: the base point, the direction and the objective.
class LineSearch {
 public:
  // A nonzero stop request ends Brent's loop at once (the user's Stop or Esc).
  explicit LineSearch(OptimizerObjective& objective, std::function<bool()> stopRequested = {})
      : objective_(objective), stopRequested_(std::move(stopRequested)) {}

  // The line through p along xi that EvaluateOnLine, BracketMinimum and BrentMinimize use.
  void SetLine(const OptimizerVector& p, const OptimizerVector& xi, int n);
  double EvaluateOnLine(double t);
  void BracketMinimum(double& a, double& b, double& c, double& fa, double& fb, double& fc);
  double BrentMinimize(double ax, double bx, double cx, double tol, double& xmin);
  // Minimises along xi from p: p becomes the new point, xi the step taken, fret the
  // objective there; the last objective call made is the one at the returned p.
  void LineMinimize(OptimizerVector& p, OptimizerVector& xi, int n, double& fret);

  std::int64_t evaluations = 0;  // objective calls made through this record

 private:
  bool Stopped() const { return stopRequested_ && stopRequested_(); }
  OptimizerObjective& objective_;
  std::function<bool()> stopRequested_;
  int count_ = 0;
  OptimizerVector base_{}, direction_{};
};

// What the direction-set search asks of its caller; every member may stay empty.
struct PowellControl {
  // Polled after each line minimisation and after the extrapolated point: true stops
  // the search (15056).
  std::function<bool()> stopRequested;
  // Called with the point after a line minimisation that made the largest decrease so far
  // in this pass (the running display of the Standard Powell search).
  std::function<void(const OptimizerVector& p)> progress;
  // True when the Equates targets are met closely enough to end the search.
  std::function<bool()> targetsMet;
};

// How a direction-set search ended.
enum class PowellEnd { kConverged, kTargetsMet, kPassLimit, kStopped };

struct PowellResult {
  PowellEnd end = PowellEnd::kConverged;
  int passes = 0;
  double value = 0.0;            // the objective at the returned point
  std::int64_t evaluations = 0;  // objective calls made
};

// Powell's method from p along the columns of xi (both updated); ftol is the relative
// tolerance of one pass. At most kPowellPassLimit passes.
PowellResult PowellMinimize(OptimizerObjective& objective, OptimizerVector& p, OptimizerMatrix& xi, int n, double ftol,
                            const PowellControl& control = {});

}  // namespace qv
