// Laplace sources: DC gain, AC gain and the transient convolution with the impulse
// response of H(S).
#include "models/laplace_sources.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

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
ConvolutionBuffers g_laplaceBuffers, g_table3Buffers;

ConvolutionBuffers& BuffersOf(const LaplaceSource*) { return g_laplaceBuffers; }
ConvolutionBuffers& BuffersOf(const Table3Source*) { return g_table3Buffers; }
DeviceKind KindOf(const LaplaceSource*) { return DeviceKind::LaplaceSource; }
DeviceKind KindOf(const Table3Source*) { return DeviceKind::Table3Source; }
constexpr int kTable3NonConvergence = 30;
int NonConvergenceCode(const LaplaceSource*) { return kLaplaceNonConvergence; }
int NonConvergenceCode(const Table3Source*) { return kTable3NonConvergence; }

void FreeBuffers(ConvolutionBuffers& b) {
  b.ready = false;
  std::vector<std::vector<double>>().swap(b.impulses);
  std::vector<std::vector<double>>().swap(b.inputs);
}

double Clamp350(double x) { return std::clamp(x, -350.0, 350.0); }

// H at S = sigma + j 2 pi F: the expression's error, or 0.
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

// A frequency table is sampled on the imaginary axis (no damping).
MessageId EvaluateTransfer(Table3Source* t, double, double frequency, double h[2]) {
  Table3Value(*t, frequency, h);
  return 0;
}
// The function whose impulse response a run convolves with: H itself, or for an
// N-port's pair H less its capacitance, which the response carries as a discrete one.
MessageId ResponseTransfer(LaplaceSource* l, double sigma, double frequency, double h[2]) {
  return EvaluateTransfer(l, sigma, frequency, h);
}
MessageId ResponseTransfer(Table3Source* t, double sigma, double frequency, double h[2]) {
  EvaluateTransfer(t, sigma, frequency, h);
  if (t->network) h[1] -= 2.0 * kPi * frequency * t->capacitance;
  return 0;
}

// A Laplace response is used as computed.
void ShapeResponse(const LaplaceSource*, std::vector<double>&, int, double) {}
// An N-port pair's response describes a network. The inverse FFT of a table leaves
// response at negative times (a table held flat beyond its last frequency is not the
// transform of a causal response); dropping it, as a filter's response can, would leave
// a response whose real part is not the table's, and a network built of such sources
// can gain energy in the run (an RLC two-port grew to 1e50 V). Folded onto the positive
// times, the response keeps the table's real part at every frequency of the transform,
// so a passive network stays passive. The capacitance taken out of the table comes back
// as the backward-difference capacitor C (x_n - x_(n-1)) / dt, passive as well.
void ShapeResponse(const Table3Source* t, std::vector<double>& row, int n, double dt) {
  if (!t->network) return;
  for (int j = 1; j < n / 2; ++j) {
    row[j] += row[n - j];
    row[n - j] = 0.0;
  }
  const double c = t->capacitance / (dt * dt);
  row[0] += c;
  row[1] -= c;
}

double Damping(const LaplaceSource*, double stop) { return 6.5 / stop; }
double Damping(const Table3Source*, double) { return 0.0; }
// A Laplace expression must describe a causal system; a measured table may leave out its
// phase (a zero-phase response is kept as the table gives it).
bool MustBeCausal(const LaplaceSource*) { return true; }
bool MustBeCausal(const Table3Source*) { return false; }

MessageId ReportNoResponse(const DeviceInstance& h) {
  ReportMessage("NE", h.part, kMsgNoImpulseResponse);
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

template <class Source>
MessageId ComputeImpulseResponse(Source* l, std::vector<double>& row) {
  const SolverState& s = Solver();
  const ConvolutionBuffers& b = BuffersOf(l);
  const int n = b.points;
  const double stop = s.g_stopTime, df = 0.5 / stop, dt = b.step, sigma = Damping(l, stop);
  std::vector<double> re(n + 2, 0.0), im(n + 2, 0.0);
  double h[2];
  double midGain = 0.0, highGain = 0.0;
  for (int k = 0; k <= n / 2; ++k) {
    if (MessageId e = ResponseTransfer(l, sigma, kDcFrequency + k * df, h)) return e;
    if (!std::isfinite(h[0]) || !std::isfinite(h[1])) return ReportNoResponse(l->header);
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
  if (MustBeCausal(l) && !ResponseIsCausal(re, n, sigma, dt, highGain, midGain)) return ReportNoResponse(l->header);
  ShapeResponse(l, row, n, dt);
  // Only the causal half is used: the run covers N/2 steps.
  return 0;
}

template <class Source>
MessageId PrepareBuffers() {
  ConvolutionBuffers& b = BuffersOf(static_cast<const Source*>(nullptr));
  const DeviceKind kind = KindOf(static_cast<const Source*>(nullptr));
  b.points = ConvolutionPoints(Options().RELTOL);
  b.step = 2.0 * Solver().g_stopTime / b.points;
  const std::size_t count = static_cast<std::size_t>(DeviceCount(kind));
  try {
    b.impulses.assign(count, {});
    b.inputs.assign(count, std::vector<double>(static_cast<std::size_t>(b.points) + 2, 0.0));
    int row = 0;
    for (Source* l : Devices<Source>(kind)) {
      l->state.row = row;
      if (MessageId e = ComputeImpulseResponse(l, b.impulses[static_cast<std::size_t>(row)])) {
        FreeBuffers(b);
        return e;
      }
      ++row;
    }
  } catch (const std::bad_alloc&) {
    FreeBuffers(b);
    return kMsgOutOfMemory;
  }
  b.ready = true;
  return 0;
}

double OutputValue(const ControlledPins& p) {
  const std::vector<double>& x = Solver().g_solution;
  return PatternHasVoltageOutput(p.pattern) ? x[p.outputPlus] - x[p.outputMinus] : x[p.branch];
}

// The convolution of the input history (less the DC input) with the response, linear
// between the response's samples. `slope` receives how much the output moves with the
// present input: the input's own sample and the interpolated last step both hold it.
double ConvolvedOutput(ConvolutionBuffers& b, ConvolutionState& state, double x, double& slope) {
  const SolverState& s = Solver();
  const double dt = b.step, position = s.g_time / dt;
  const int n = static_cast<int>(std::floor(position));
  const int k0 = static_cast<int>(std::floor(position + 0.5));
  const double t = position - n;
  const int half = b.points / 2;
  slope = 0.0;
  if (n > half) return state.dcOutput;
  const std::vector<double>& h = b.impulses[static_cast<std::size_t>(state.row)];
  std::vector<double>& X = b.inputs[static_cast<std::size_t>(state.row)];
  if (k0 >= 0 && k0 <= half + 1) X[static_cast<std::size_t>(k0)] = dt * x;
  const double c = state.dcInputTimesStep;
  double y = state.dcOutput;
  for (int j = 0; j <= n; ++j) y += (t * h[n - j + 1] + (1.0 - t) * h[n - j]) * (X[j] - c);
  y += t * h[0] * (dt * x - c);
  slope = t * h[0] * dt;
  if (k0 == n) slope += (t * h[1] + (1.0 - t) * h[0]) * dt;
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
  if (DeviceCount(DeviceKind::LaplaceSource) == 0 && DeviceCount(DeviceKind::Table3Source) == 0) return 0.0;
  return 2.0 * Solver().g_stopTime / ConvolutionPoints(Options().RELTOL);
}

const double* LaplaceImpulseResponse(int row) {
  const ConvolutionBuffers& b = g_laplaceBuffers;
  if (!b.ready || row < 0 || row >= static_cast<int>(b.impulses.size())) return nullptr;
  return b.impulses[static_cast<std::size_t>(row)].data();
}

void DestroyLaplaceSource(DeviceInstance* d) {
  FreeDeviceExpression(reinterpret_cast<LaplaceSource*>(d)->transfer);
  FreeBuffers(g_laplaceBuffers);
}


namespace {

template <class Source>
MessageId LoadTransferSources() {
  SolverState& s = Solver();
  ConvolutionBuffers& b = BuffersOf(static_cast<const Source*>(nullptr));
  const DeviceKind kind = KindOf(static_cast<const Source*>(nullptr));
  // The load pass outside DC solutions is a time point of a transient run.
  const bool transient = !s.g_dcSolution;
  // Every operating point starts a new run: the last run's buffers go.
  if (s.g_dcSolution && b.ready) FreeBuffers(b);
  if (transient && !b.ready && s.g_devicesSetUp)
    if (MessageId e = PrepareBuffers<Source>()) return e;
  for (Source* l : Devices<Source>(kind)) {
    const ControlledPins& p = l->pins;
    ConvolutionState& state = l->state;
    double x = ControlledInput(p);
    if (x == 0.0) x = 1e-9;
    double y = 0.0, gain = 1e-20, offset = 0.0;
    if (s.g_dcSolution) {
      double h[2];
      if (MessageId e = EvaluateTransfer(l, 0.0, kDcFrequency, h)) return e;
      gain = h[0];
      const double dt = b.step > 0.0 ? b.step : 2.0 * s.g_stopTime / ConvolutionPoints(Options().RELTOL);
      state.dcInputTimesStep = dt * x;
      state.dcOutput = gain * x;
    } else if (transient && b.ready) {
      if (s.g_useInitialConditions && s.g_time == Transient().g_startTime) state.dcOutput = OutputValue(p);
      double slope = 0.0;
      y = ConvolvedOutput(b, state, x, slope);
      // The present input's share of the output is stamped as a gain, so a source whose
      // output feeds its own input (every port of an N-port) is solved together with the
      // circuit; given as a constant alone, the Newton iteration became a fixed-point
      // iteration that ran away once the loop gain passed about 1.
      if (slope != 0.0 && std::isfinite(slope)) {
        gain = slope;
        offset = slope * x;
      }
    }
    const bool outputMoved = TestControlledValue(p, y, &state.lastOutput);
    const bool inputMoved = TestControlledValue(p, x, &state.lastInput);
    if (outputMoved || inputMoved) RecordNonConvergence(l, NonConvergenceCode(l), y);
    StoreOutputTerm(p, y - offset);
    StampControlledSource(p.pattern, gain);
    KeepOutputs(l->header, p, s.g_dcSolution ? gain * x : y);
  }
  return 0;
}

template <class Source>
MessageId SetUpTransferSources() {
  for (Source* l : Devices<Source>(KindOf(static_cast<const Source*>(nullptr)))) {
    const ControlledPins& p = l->pins;
    if (MessageId r = SetUpControlledSource(p.pattern, p.branch, p.controlPlus, p.controlMinus, p.outputPlus,
                                            p.outputMinus))
      return r;
  }
  return 0;
}

template <class Source>
MessageId LoadAcTransferSources(int powerPass) {
  for (Source* l : Devices<Source>(KindOf(static_cast<const Source*>(nullptr)))) {
    double h[2];
    if (MessageId e = EvaluateTransfer(l, 0.0, Solver().g_omega / (2.0 * kPi), h)) return e;
    if (MessageId r = LoadAcControlledPins(l->header, l->pins, ComplexValue{h[0], h[1]}, powerPass)) return r;
  }
  return 0;
}

// Column c (1 or 2) of the table at f between rows a - 1 and a, linear in log10 f; a
// phase column takes the turn of 360 degrees that keeps it nearest the row before.
double InterpolateColumn(const Table3Source& t, int a, int c, double f) {
  const FrequencyRow& r0 = t.rows[a - 1];
  const FrequencyRow& r1 = t.rows[a];
  const double u0 = c == 1 ? r0.first : r0.second;
  double u1 = c == 1 ? r1.first : r1.second;
  if (c == 2 && std::fabs(u1 - u0) > 180.0) {
    double best = u1;
    for (int k = 1; k <= 160; ++k)
      for (double shift : {-360.0 * k, 360.0 * k})
        if (std::fabs(u1 + shift - u0) < std::fabs(best - u0)) best = u1 + shift;
    u1 = best;
  }
  const double f0 = std::max(r0.frequency, 1e-20), f1 = std::max(r1.frequency, 1e-20);
  const double span = std::max(std::log10(f1 / f0), 1e-20);
  return u1 + (u1 - u0) / span * (std::log10(std::max(f, 1e-20)) - std::log10(f1));
}

}  // namespace

void Table3Value(const Table3Source& t, double f, double h[2]) {
  h[0] = h[1] = 0.0;
  if (t.rowCount < 2) return;
  int a = 1;
  while (a < t.rowCount - 1 && t.rows[a].frequency < f) ++a;
  const double first = InterpolateColumn(t, a, 1, f), second = InterpolateColumn(t, a, 2, f);
  if (t.magnitudeFormat == kTableRealImaginary) {
    h[0] = first;
    h[1] = second;
    return;
  }
  const double magnitude = t.magnitudeFormat == kTableDb ? std::exp(Clamp350(first * 0.1151292546497023)) : first;
  const double angle = t.phaseFormat == kTableRadians ? second : second * 0.017453292519943295;
  h[0] = magnitude * std::cos(angle);
  h[1] = magnitude * std::sin(angle);
}

MessageId SetUpLaplaceSources() { return SetUpTransferSources<LaplaceSource>(); }
MessageId LoadLaplaceSources() { return LoadTransferSources<LaplaceSource>(); }
MessageId LoadAcLaplaceSources(int powerPass) { return LoadAcTransferSources<LaplaceSource>(powerPass); }
MessageId SetUpTable3Sources() { return SetUpTransferSources<Table3Source>(); }
MessageId LoadTable3Sources() { return LoadTransferSources<Table3Source>(); }
MessageId LoadAcTable3Sources(int powerPass) { return LoadAcTransferSources<Table3Source>(powerPass); }

void DestroyTable3Source(DeviceInstance* d) {
  auto* t = reinterpret_cast<Table3Source*>(d);
  std::free(t->rows);
  t->rows = nullptr;
  t->rowCount = 0;
  FreeBuffers(g_table3Buffers);
}

}  // namespace qv
