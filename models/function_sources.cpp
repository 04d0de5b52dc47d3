// Function sources: the expression's value and its derivatives by the unknowns it reads
// give a Newton companion (a current or a voltage branch with transconductances).
#include "models/function_sources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/report_message.h"
#include "models/device_release.h"
#include "models/device_values.h"
#include "solver/ac_stamping.h"
#include "solver/newton.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"

namespace qv {
namespace {

constexpr int kFunctionNonConvergence = 31;
constexpr MessageId kMsgAlreadyShown = 15055;

bool VoltageOutput(const FunctionSource* f) { return f->electricalType == kTypeNfv; }
bool IsNode(int v) { return v <= Solver().g_nodeCount; }

// |value - stored| beyond the tolerance counts the pass as not converged; stored = value.
bool TestSourceValue(double value, bool currentOutput, double* stored) {
  const SolverOptions& o = Options();
  const double tolerance = (currentOutput ? o.ABSTOL : o.VNTOL) + o.RELTOL * std::max(std::fabs(value), std::fabs(*stored));
  const bool failed = std::fabs(value - *stored) > tolerance;
  if (failed) ++Solver().g_nonConvergedCount;
  *stored = value;
  return failed;
}

// The numeric derivative by unknown v: the smallest of five steps that moves the value.
MessageId NumericDerivative(FunctionSource* f, int v, double y, double* d) {
  std::vector<double>& x = Solver().g_solution;
  double xv = x[v];
  const bool tiny = xv == 0.0 || std::fabs(xv) < 1e-12;
  if (xv != 0.0 && std::fabs(xv) < 1.1e-20) xv = std::copysign(1e-20, xv);
  const double x0 = xv;
  double derivative = 1e-20;
  for (double h : {1e-6, 1e-5, 1e-4, 1e-3, 1e-2}) {
    const double dx = tiny ? h : h * xv;
    x[v] = xv + dx;
    double y1 = 0.0;
    const MessageId e = EvaluateDeviceExpression(f->value, &y1);
    if (e) {
      x[v] = x0;
      return e;
    }
    derivative = y1 == y ? 1e-20 : (y1 - y) / dx;
    if (std::fabs(y1 - y) / std::max({std::fabs(y1), std::fabs(y), 1e-50}) >= 1e-14) break;
  }
  x[v] = x0;
  if (std::fabs(derivative) < 1e-20) derivative = 1e-20;
  if (std::fabs(derivative) > 1e30) derivative = 1e30;
  *d = derivative;
  return 0;
}

MessageId ReportEvaluationError(FunctionSource* f, MessageId e) {
  ReportMessage("NE", f->header.part, e);
  return kMsgAlreadyShown;
}

}  // namespace

int NumberFunctionSourceBranch(DeviceInstance* d, int last) {
  auto* f = reinterpret_cast<FunctionSource*>(d);
  if (!VoltageOutput(f)) return last;
  f->branch = last + 1;
  return last + 1;
}

void DestroyFunctionSource(DeviceInstance* d) {
  auto* f = reinterpret_cast<FunctionSource*>(d);
  FreeDeviceExpression(f->value);
  for (int i = 0; i < f->dependencyCount; ++i) FreeDeviceExpression(f->dependencies[i].derivativeExpression);
  std::free(f->dependencies);
  f->dependencies = nullptr;
  f->dependencyCount = 0;
}

MessageId SetUpFunctionSources() {
  for (FunctionSource* f : Devices<FunctionSource>(DeviceKind::FunctionSource)) {
    MessageId r = 0;
    if (VoltageOutput(f) && (r = SetUpBranch(f->branch, f->plus, f->minus))) return r;
    for (int i = 0; i < f->dependencyCount; ++i) {
      const int v = f->dependencies[i].variable;
      if (VoltageOutput(f)) r = MatrixElement(f->branch, v);
      else if (IsNode(v)) r = SetUpTransconductance(v, 0, f->plus, f->minus);
      else if (!(r = MatrixElement(f->plus, v))) r = MatrixElement(f->minus, v);
      if (r) return r;
    }
  }
  return 0;
}

MessageId LoadFunctionSources() {
  SolverState& s = Solver();
  for (FunctionSource* f : Devices<FunctionSource>(DeviceKind::FunctionSource)) {
    double y = 0.0;
    if (MessageId e = EvaluateDeviceExpression(f->value, &y)) return ReportEvaluationError(f, e);
    const bool voltage = VoltageOutput(f);
    if (voltage) {
      StampNext(1.0);
      StampNext(-1.0);
      StampNext(1.0);
      StampNext(-1.0);
    }
    double c = y, prediction = f->lastValue;
    for (int i = 0; i < f->dependencyCount; ++i) {
      FunctionDependency& dep = f->dependencies[i];
      const int v = dep.variable;
      const double x = s.g_solution[v];
      double d = dep.derivative;
      if (f->numericDerivative) {
        if (MessageId e = NumericDerivative(f, v, y, &d)) return ReportEvaluationError(f, e);
      } else if (dep.derivativeExpression.tokenCount > 0) {
        if (MessageId e = EvaluateDeviceExpression(dep.derivativeExpression, &d)) return ReportEvaluationError(f, e);
      }
      dep.derivative = d;
      c -= x * d;
      const double before = v < static_cast<int>(s.g_previousSolution.size()) ? s.g_previousSolution[v] : x;
      prediction += (x - before) * d;
      if (TestSourceValue(d, !voltage, &dep.previous)) RecordNonConvergence(f, kFunctionNonConvergence, d);
      if (voltage) {
        StampNext(-d);
      } else if (IsNode(v)) {
        StampNext(d);
        StampNext(-d);
        StampNext(-d);
        StampNext(d);
      } else {
        StampNext(d);
        StampNext(-d);
      }
    }
    if (TestSourceValue(y, !voltage, &prediction)) RecordNonConvergence(f, kFunctionNonConvergence, y);
    f->lastValue = y;
    if (voltage) {
      s.g_rhsVector[f->branch] += c;
    } else {
      s.g_rhsVector[f->plus] -= c;
      s.g_rhsVector[f->minus] += c;
    }
    DeviceInstance& h = f->header;
    if (!h.flagsA && !h.flagsB) continue;
    const double current = voltage ? s.g_solution[f->branch] : y;
    h.deviceCurrent.real = current;
    if (h.flagsB) {
      const double generated = -(s.g_solution[f->plus] - s.g_solution[f->minus]) * current;
      h.generatedPower.real = generated;
      s.g_generatedTotal.real += generated;
    }
  }
  return 0;
}

// In AC the source is its linearisation at the operating point: real gains by the
// unknowns it reads.
MessageId LoadAcFunctionSources(int powerPass) {
  for (FunctionSource* f : Devices<FunctionSource>(DeviceKind::FunctionSource)) {
    DeviceInstance& h = f->header;
    const bool voltage = VoltageOutput(f);
    if (powerPass) {
      h.acDissipatedPower = h.acStoredPower = h.acGeneratedPower = h.acDeviceCurrent = ComplexValue{};
      if (voltage) {
        if (f->dependencyCount > 0) AcVcvsPower(&h.acDeviceCurrent, &h.acGeneratedPower, f->minus, f->branch, f->plus);
        continue;
      }
      for (int i = 0; i < f->dependencyCount; ++i) {
        const int v = f->dependencies[i].variable;
        ComplexValue share{};
        const ComplexValue gain{f->dependencies[i].derivative, 0.0};
        if (IsNode(v)) AcVccsPower(&share, gain, &h.acGeneratedPower, v, 0, f->plus, f->minus);
        else AcCccsPower(&share, &h.acGeneratedPower, f->minus, gain, v, f->plus);
        h.acDeviceCurrent.real += share.real;
        h.acDeviceCurrent.imaginary += share.imaginary;
      }
      continue;
    }
    MessageId r = 0;
    if (voltage && (r = StampAcBranchIncidence(f->branch, f->plus, f->minus))) return r;
    for (int i = 0; i < f->dependencyCount; ++i) {
      const int v = f->dependencies[i].variable;
      const double d = f->dependencies[i].derivative;
      if (voltage) r = StampAcReal(-d, f->branch, v);
      else if (IsNode(v)) r = StampAcTransconductance(d, f->plus, f->minus, v, 0);
      else if (!(r = StampAcReal(d, f->plus, v))) r = StampAcReal(-d, f->minus, v);
      if (r) return r;
    }
  }
  return 0;
}

}  // namespace qv
