// Laplace sources: DC gain, AC gain and the transient convolution with the impulse
// response of H(S).
#include "models/laplace_sources.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/analysis_kind.h"
#include "core/report_message.h"
#include "expr/evaluator.h"
#include "expr/run_data.h"
#include "expr/waveform_functions.h"
#include "models/controlled_pins.h"
#include "models/device_release.h"
#include "solver/newton.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"
#include "solver/stamping.h"
#include "solver/transient_state.h"

namespace qv {
namespace {

constexpr int kLaplaceNonConvergence = 28;
constexpr int kInverseFftOpcode = 51;
constexpr double kPi = 3.141592653589793;
constexpr double kDcFrequency = 1e-9;

// The run's responses and input histories, one row of N + 2 doubles per source.
struct ConvolutionBuffers {
  bool ready = false;
  std::int32_t points = 0;
  double step = 0.0;
  std::vector<std::vector<double>> impulses;
  std::vector<std::vector<double>> inputs;
};
ConvolutionBuffers g_buffers;

double Clamp350(double x) { return std::clamp(x, -350.0, 350.0); }

// H at S = sigma + j 2 pi F; false when the expression fails or gives no finite value.
MessageId EvaluateTransfer(LaplaceSource* l, double sigma, double frequency, double h[2]) {
  ExprRunVariables& vars = RunData().vars;
  const double savedFrequency = vars.frequency, savedSigma = vars.laplaceAbscissa;
  vars.frequency = frequency;
  vars.laplaceAbscissa = sigma;
  h[0] = h[1] = 0.0;
  const MessageId e = l->transfer.expression ? EvaluateExpression(*l->transfer.expression, h) : 0;
  vars.frequency = savedFrequency;
  vars.laplaceAbscissa = savedSigma;
  return e;
}

MessageId ReportNoResponse(LaplaceSource* l) {
  ReportMessage("NE", l->header.part, kMsgNoImpulseResponse);
  return 15055;
}

// A causal response has nothing at negative times, which the inverse FFT folds into the
// end of the window (samples j > N/2 stand for the times (j - N) dt); only the ringing
// of a jump at t = 0 may reach there, and it dies away within a few dozen samples. A
// transfer function that still grows at the highest frequency (improper, such as S) has
// no response made of samples either.
bool ResponseIsCausal(const std::vector<double>& undamped, int n, double sigma, double dt, double highGain,
                      double midGain) {
  if (!(highGain <= 1.5 * midGain + 1e-300)) return false;
  double peak = 0.0, tail = 0.0;
  for (int j = 0; j < n / 2; ++j) peak = std::max(peak, std::fabs(undamped[j] * std::exp(Clamp350(sigma * j * dt))));
  for (int j = n - n / 8; j < n - n / 64; ++j)
    tail = std::max(tail, std::fabs(undamped[j] * std::exp(Clamp350(sigma * (j - n) * dt))));
  return std::isfinite(peak) && tail <= 0.05 * peak;
}

MessageId ComputeImpulseResponse(LaplaceSource* l, std::vector<double>& row) {
  const SolverState& s = Solver();
  const int n = g_buffers.points;
  const double stop = s.g_stopTime, df = 0.5 / stop, dt = g_buffers.step, sigma = 6.5 / stop;
  std::vector<double> re(n + 2, 0.0), im(n + 2, 0.0);
  double h[2];
  double midGain = 0.0, highGain = 0.0;
  for (int k = 0; k <= n / 2; ++k) {
    if (MessageId e = EvaluateTransfer(l, sigma, kDcFrequency + k * df, h)) return e;
    if (!std::isfinite(h[0]) || !std::isfinite(h[1])) return ReportNoResponse(l);
    re[k] = h[0] * n / 2;
    im[k] = h[1] * n / 2;
    if (k == n / 4) midGain = std::hypot(h[0], h[1]);
    if (k == n / 2) highGain = std::hypot(h[0], h[1]);
  }
  im[n / 2] = 0.0;
  for (int i = n / 2 + 1; i < n; ++i) {
    re[i] = re[n - i];
    im[i] = -im[n - i];
  }
  if (ComputeFft(n, re.data(), im.data(), kInverseFftOpcode)) return kMsgOutOfMemory;
  row.assign(n + 2, 0.0);
  for (int j = 0; j < n; ++j) row[j] = 2.0 * df * std::exp(Clamp350(sigma * j * dt)) * re[j];
  if (!ResponseIsCausal(re, n, sigma, dt, highGain, midGain)) return ReportNoResponse(l);
  // Only the causal half is used: the run covers N/2 steps.
  return 0;
}

MessageId PrepareBuffers() {
  g_buffers.points = ConvolutionPoints(Options().RELTOL);
  g_buffers.step = 2.0 * Solver().g_stopTime / g_buffers.points;
  const std::size_t count = static_cast<std::size_t>(DeviceCount(DeviceKind::LaplaceSource));
  try {
    g_buffers.impulses.assign(count, {});
    g_buffers.inputs.assign(count, std::vector<double>(static_cast<std::size_t>(g_buffers.points) + 2, 0.0));
    int row = 0;
    for (LaplaceSource* l : Devices<LaplaceSource>(DeviceKind::LaplaceSource)) {
      l->row = row;
      if (MessageId e = ComputeImpulseResponse(l, g_buffers.impulses[static_cast<std::size_t>(row)])) {
        FreeConvolutionBuffers();
        return e;
      }
      ++row;
    }
  } catch (const std::bad_alloc&) {
    FreeConvolutionBuffers();
    return kMsgOutOfMemory;
  }
  g_buffers.ready = true;
  return 0;
}

double OutputValue(const ControlledPins& p) {
  const std::vector<double>& x = Solver().g_solution;
  return PatternHasVoltageOutput(p.pattern) ? x[p.outputPlus] - x[p.outputMinus] : x[p.branch];
}

// The convolution of the input history (less the DC input) with the response, linear
// between the response's samples.
double ConvolvedOutput(LaplaceSource* l, double x) {
  const SolverState& s = Solver();
  const double dt = g_buffers.step, position = s.g_time / dt;
  const int n = static_cast<int>(std::floor(position));
  const int k0 = static_cast<int>(std::floor(position + 0.5));
  const double t = position - n;
  const int half = g_buffers.points / 2;
  if (n > half) return l->dcOutput;
  const std::vector<double>& h = g_buffers.impulses[static_cast<std::size_t>(l->row)];
  std::vector<double>& X = g_buffers.inputs[static_cast<std::size_t>(l->row)];
  if (k0 >= 0 && k0 <= half + 1) X[static_cast<std::size_t>(k0)] = dt * x;
  const double c = l->dcInputTimesStep;
  double y = l->dcOutput;
  for (int j = 0; j <= n; ++j) y += (t * h[n - j + 1] + (1.0 - t) * h[n - j]) * (X[j] - c);
  y += t * h[0] * (dt * x - c);
  return y;
}

}  // namespace

std::int32_t ConvolutionPoints(double reltol) {
  const double m = std::pow(2.0, std::log10(1.0 / reltol) + 6.0) + 0.01;
  const double truncated = std::floor(std::min(m, 1e7));
  std::int32_t n = 1;
  while (n < truncated && n < (1 << 20)) n <<= 1;
  return std::clamp<std::int32_t>(n, 4096, 1 << 20);
}

double ConvolutionMaxStep() {
  if (DeviceCount(DeviceKind::LaplaceSource) == 0) return 0.0;
  return 2.0 * Solver().g_stopTime / ConvolutionPoints(Options().RELTOL);
}

void FreeConvolutionBuffers() {
  g_buffers.ready = false;
  std::vector<std::vector<double>>().swap(g_buffers.impulses);
  std::vector<std::vector<double>>().swap(g_buffers.inputs);
}

const double* LaplaceImpulseResponse(int row) {
  if (!g_buffers.ready || row < 0 || row >= static_cast<int>(g_buffers.impulses.size())) return nullptr;
  return g_buffers.impulses[static_cast<std::size_t>(row)].data();
}

void DestroyLaplaceSource(DeviceInstance* d) {
  FreeDeviceExpression(reinterpret_cast<LaplaceSource*>(d)->transfer);
  FreeConvolutionBuffers();
}

MessageId SetUpLaplaceSources() {
  for (LaplaceSource* l : Devices<LaplaceSource>(DeviceKind::LaplaceSource)) {
    const ControlledPins& p = l->pins;
    if (MessageId r = SetUpControlledSource(p.pattern, p.branch, p.controlPlus, p.controlMinus, p.outputPlus,
                                            p.outputMinus))
      return r;
  }
  return 0;
}

MessageId LoadLaplaceSources() {
  SolverState& s = Solver();
  const bool transient = CurrentAnalysis().g_analysisKind == 0;
  // Every operating point starts a new run: the last run's buffers go.
  if (s.g_dcSolution && g_buffers.ready) FreeConvolutionBuffers();
  if (transient && !s.g_dcSolution && !g_buffers.ready && s.g_devicesSetUp)
    if (MessageId e = PrepareBuffers()) return e;
  for (LaplaceSource* l : Devices<LaplaceSource>(DeviceKind::LaplaceSource)) {
    const ControlledPins& p = l->pins;
    double x = ControlledInput(p);
    if (x == 0.0) x = 1e-9;
    double y = 0.0, gain = 1e-20;
    if (s.g_dcSolution) {
      double h[2];
      if (MessageId e = EvaluateTransfer(l, 0.0, kDcFrequency, h)) return e;
      gain = h[0];
      const double dt = g_buffers.step > 0.0 ? g_buffers.step : 2.0 * s.g_stopTime / ConvolutionPoints(Options().RELTOL);
      l->dcInputTimesStep = dt * x;
      l->dcOutput = gain * x;
    } else if (transient && g_buffers.ready) {
      if (s.g_useInitialConditions && s.g_time == Transient().g_startTime) l->dcOutput = OutputValue(p);
      y = ConvolvedOutput(l, x);
    }
    const bool outputMoved = TestControlledValue(p, y, &l->lastOutput);
    const bool inputMoved = TestControlledValue(p, x, &l->lastInput);
    if (outputMoved || inputMoved) RecordNonConvergence(l, kLaplaceNonConvergence, y);
    StoreOutputTerm(p, y);
    StampControlledSource(p.pattern, gain);
    KeepOutputs(l->header, p, s.g_dcSolution ? gain * x : y);
  }
  return 0;
}

MessageId LoadAcLaplaceSources(int powerPass) {
  for (LaplaceSource* l : Devices<LaplaceSource>(DeviceKind::LaplaceSource)) {
    double h[2];
    if (MessageId e = EvaluateTransfer(l, 0.0, Solver().g_omega / (2.0 * kPi), h)) return e;
    if (MessageId r = LoadAcControlledPins(l->header, l->pins, ComplexValue{h[0], h[1]}, powerPass)) return r;
  }
  return 0;
}

}  // namespace qv
