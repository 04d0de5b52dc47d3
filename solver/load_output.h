#pragma once
// What one instance's evaluation in a load pass contributes, kept until it is added into
// the matrix and the right-hand side: its matrix values in stamping order, its
// right-hand-side additions in order and its non-convergence. A load that evaluates its
// instances on several threads (parallel_loads.h) keeps one output per instance and adds
// them afterwards in list order; a load on one thread keeps one output and adds it after
// each instance. Either way every element and every right-hand-side entry receives the
// same additions in the same order, so the sums are the same to the bit.
#include "solver/integration.h"
#include "solver/newton.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"

namespace qv {

// What the calling thread reads of each output (counts, failure, right-hand side) comes
// first, and outputs start on cache lines of their own: the thread that evaluates an
// instance writes only its own lines.
template <int kStamps, int kRhs>
struct alignas(64) LoadOutput {
  int stampCount = 0;
  int rhsCount = 0;
  bool failed = false;  // counted as not converged
  int code = 0;         // the non-convergence entry to record (0: none)
  double value = 0.0;
  int rhsNode[kRhs];
  double rhsValue[kRhs];
  double stamps[kStamps];

  void Clear() {
    stampCount = rhsCount = 0;
    failed = false;
    code = 0;
    value = 0.0;
  }
  // The value of the next element of the instance.
  void Stamp(double x) { stamps[stampCount++] = x; }
  // The next `count` elements receive nothing in this pass (an addition of 0 changes no
  // element: a cleared element holds +0 and sums of it never become -0).
  void Skip(int count) {
    for (int k = 0; k < count; ++k) stamps[stampCount++] = 0.0;
  }
  // rhs[node] += x, in this order among the instance's additions (rhs[node] -= y is the
  // addition of -y, the same to the bit).
  void Rhs(int node, double x) {
    rhsNode[rhsCount] = node;
    rhsValue[rhsCount++] = x;
  }
  // The instance counts as not converged; a code other than 0 is recorded with the value.
  void Fail(int failureCode, double failureValue) {
    failed = true;
    code = failureCode;
    value = failureValue;
  }
};

// Adds one instance's right-hand-side values and its non-convergence.
template <int kStamps, int kRhs>
inline void AddLoadOutputRhs(const LoadOutput<kStamps, kRhs>& out, const void* device) {
  SolverState& s = Solver();
  double* rhs = s.g_rhsVector.data();
  for (int k = 0; k < out.rhsCount; ++k) rhs[out.rhsNode[k]] += out.rhsValue[k];
  if (out.failed) {
    ++s.g_nonConvergedCount;
    if (out.code) RecordNonConvergence(device, out.code, out.value);
  }
}

// Adds one instance's matrix values through the stamp cursor, which then stands after
// the instance's elements.
template <int kStamps, int kRhs>
inline void AddLoadOutputStamps(const LoadOutput<kStamps, kRhs>& out) {
  SolverState& s = Solver();
  ElementHandle* cursor = s.g_stampCursor;
  for (int k = 0; k < out.stampCount; ++k) cursor = StampAt(cursor, out.stamps[k]);
  s.g_stampCursor = cursor;
}

// The same interface for a pass on one thread: the values go straight into the matrix
// (through a local copy of the stamp cursor, stored back by Finish) and the right-hand
// side, and a failure is counted and recorded at once.
struct DirectLoadSink {
  ElementHandle* cursor;
  double* rhs;
  const void* device = nullptr;

  DirectLoadSink() : cursor(Solver().g_stampCursor), rhs(Solver().g_rhsVector.data()) {}
  void Clear() {}
  void Stamp(double x) { cursor = StampAt(cursor, x); }
  void Skip(int count) {
    cursor += count;
  }
  void Rhs(int node, double x) { rhs[node] += x; }
  void Fail(int failureCode, double failureValue) {
    SolverState& s = Solver();
    ++s.g_nonConvergedCount;
    if (failureCode) RecordNonConvergence(device, failureCode, failureValue);
  }
  // The cursor back into the solver's state when the pass is done.
  void Finish() { Solver().g_stampCursor = cursor; }
};

}  // namespace qv
