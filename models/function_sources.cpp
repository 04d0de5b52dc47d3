// Function sources: the expression's value and its derivatives by the unknowns it reads
// give a Newton companion (a current or a voltage branch with transconductances); in AC
// analyses the operating point's gains or the AC expression's complex ones, and in noise
// analyses the noise expression's density.
#include "models/function_sources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "core/report_message.h"
#include "expr/evaluator.h"
#include "expr/run_data.h"
#include "models/device_release.h"
#include "models/device_values.h"
#include "solver/ac_stamping.h"
#include "solver/newton.h"
#include "solver/noise_sources.h"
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
  FreeDeviceExpression(f->acValue);
  FreeDeviceExpression(f->noise);
  std::free(f->acDependencies);
  f->acDependencies = nullptr;
  f->acDependencyCount = 0;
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
      h.powers->generatedPower.real = generated;
      s.g_generatedTotal.real += generated;
    }
  }
  return 0;
}

namespace {

// The expressions of AC and noise analyses read S = j 2 pi F at the frequency being
// solved (the run's F follows the accepted points only).
class FrequencyOfPoint {
 public:
  explicit FrequencyOfPoint(double frequency)
      : vars_(RunData().vars), frequency_(vars_.frequency), abscissa_(vars_.laplaceAbscissa) {
    vars_.frequency = frequency;
    vars_.laplaceAbscissa = 0.0;
  }
  ~FrequencyOfPoint() {
    vars_.frequency = frequency_;
    vars_.laplaceAbscissa = abscissa_;
  }
  FrequencyOfPoint(const FrequencyOfPoint&) = delete;
  FrequencyOfPoint& operator=(const FrequencyOfPoint&) = delete;

 private:
  ExprRunVariables& vars_;
  double frequency_, abscissa_;
};

// With an AC expression: its complex derivatives by the unknowns it reads at this
// frequency (into the AC records) and its value less their share, the constant `c`.
MessageId AcExpressionGains(FunctionSource* f, ComplexValue* c) {
  Solver().g_acIterationNeeded = 1;
  const FrequencyOfPoint at(Solver().g_omega / (2.0 * std::numbers::pi));
  double value[2] = {0.0, 0.0};
  if (MessageId e = EvaluateExpression(*f->acValue.expression, value)) return e;
  *c = {value[0], value[1]};
  for (int i = 0; i < f->acDependencyCount; ++i) {
    FunctionDependency& dep = f->acDependencies[i];
    if (MessageId e = AcExpressionDerivative(&dep.derivative, &f->header, dep.variable, &dep.derivativeImaginary,
                                             f->acValue.expression, value[0], value[1], &c->real, &c->imaginary))
      return e;
  }
  return 0;
}

// The stamps of one gain: real alone without an AC expression, real and imaginary with.
MessageId StampAcGain(const FunctionSource* f, int v, ComplexValue d, bool complex) {
  MessageId r = 0;
  const bool voltage = VoltageOutput(f);
  if (voltage) {
    if (!(r = StampAcReal(-d.real, f->branch, v)) && complex) r = StampAcImaginary(-d.imaginary, f->branch, v);
  } else if (IsNode(v)) {
    r = complex ? StampAcComplexTransconductance(d.real, d.imaginary, f->plus, f->minus, v, 0)
                : StampAcTransconductance(d.real, f->plus, f->minus, v, 0);
  } else if (!(r = StampAcReal(d.real, f->plus, v)) && !(r = StampAcReal(-d.real, f->minus, v)) && complex &&
             !(r = StampAcImaginary(d.imaginary, f->plus, v))) {
    r = StampAcImaginary(-d.imaginary, f->minus, v);
  }
  return r;
}

// Adds to the AC right-hand side at equation k (real and imaginary parts interleaved).
void AddAcRhs(int k, double real, double imaginary) {
  std::vector<double>& rhs = Solver().g_rhsVector;
  if (k <= 0) return;
  rhs[2 * static_cast<std::size_t>(k)] += real;
  rhs[2 * static_cast<std::size_t>(k) + 1] += imaginary;
}

ComplexValue GainOf(const FunctionDependency& dep, bool complex) {
  return {dep.derivative, complex ? dep.derivativeImaginary : 0.0};
}

}  // namespace

// In AC the source is its linearisation at the operating point (real gains by the
// unknowns it reads) or, with an AC expression, that expression's complex value.
MessageId LoadAcFunctionSources(int powerPass) {
  for (FunctionSource* f : Devices<FunctionSource>(DeviceKind::FunctionSource)) {
    DeviceInstance& h = f->header;
    const bool voltage = VoltageOutput(f);
    const bool complex = f->acValue.tokenCount > 0;
    const int count = complex ? f->acDependencyCount : f->dependencyCount;
    const FunctionDependency* records = complex ? f->acDependencies : f->dependencies;
    if (powerPass) {
      h.powers->acDissipatedPower = h.powers->acStoredPower = h.powers->acGeneratedPower = h.acDeviceCurrent = ComplexValue{};
      if (voltage) {
        if (count > 0 || complex) AcVcvsPower(&h.acDeviceCurrent, &h.powers->acGeneratedPower, f->minus, f->branch, f->plus);
        continue;
      }
      ComplexValue total = f->acConstant;
      for (int i = 0; i < count; ++i) {
        const int v = records[i].variable;
        ComplexValue share{};
        if (IsNode(v)) AcVccsPower(&share, GainOf(records[i], complex), &h.powers->acGeneratedPower, v, 0, f->plus, f->minus);
        else AcCccsPower(&share, &h.powers->acGeneratedPower, f->minus, GainOf(records[i], complex), v, f->plus);
        total.real += share.real;
        total.imaginary += share.imaginary;
      }
      // With an AC expression the output current is the expression's whole value.
      h.acDeviceCurrent = total;
      continue;
    }
    ComplexValue c{};
    if (complex)
      if (MessageId e = AcExpressionGains(f, &c)) return ReportEvaluationError(f, e);
    f->acConstant = c;
    MessageId r = 0;
    if (voltage && (r = StampAcBranchIncidence(f->branch, f->plus, f->minus))) return r;
    for (int i = 0; i < count; ++i)
      if ((r = StampAcGain(f, records[i].variable, GainOf(records[i], complex), complex))) return r;
    if (!complex) continue;
    if (voltage) {
      AddAcRhs(f->branch, c.real, c.imaginary);
    } else {
      AddAcRhs(f->plus, -c.real, -c.imaginary);
      AddAcRhs(f->minus, c.real, c.imaginary);
    }
  }
  return 0;
}

// Noise analyses: a source's NOISE_EXPRESSION is a current density between its output
// nodes; a non-zero real value is listed.
MessageId FunctionSourceNoise(double frequency) {
  const FrequencyOfPoint at(frequency);
  for (FunctionSource* f : Devices<FunctionSource>(DeviceKind::FunctionSource)) {
    if (f->noise.tokenCount <= 0) continue;
    double value[2] = {0.0, 0.0};
    if (MessageId e = EvaluateExpression(*f->noise.expression, value)) return ReportEvaluationError(f, e);
    if (value[0] != 0.0) AddNoiseSource(value[0], f->plus, f->minus);
  }
  return 0;
}

}  // namespace qv
