// The wave histories of the lossless lines: what each port sent out and when it arrives
// at the other port, the delayed values interpolated from them, and the breakpoints that
// land a time point where a delayed wave has a corner.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/state_registry.h"
#include "models/device_values.h"
#include "models/passive_devices.h"
#include "models/transmission_lines.h"
#include "solver/event_list.h"
#include "solver/solver_options.h"
#include "solver/solver_state.h"
#include "solver/transient_state.h"

namespace qv {

namespace {

struct LineWaves {
  double time;   // when the waves arrive at the far ports
  double wave1;  // sent by port 1
  double wave2;  // sent by port 2
};

}  // namespace

// A ring of waves in time order: one is appended and at most one dropped per accepted
// point, so after the first points of a run it no longer allocates.
struct LineHistory {
  std::vector<LineWaves> ring;  // capacity: a power of two
  std::size_t head = 0;
  std::size_t count = 0;

  const LineWaves& At(std::size_t i) const { return ring[(head + i) & (ring.size() - 1)]; }
  void Append(const LineWaves& waves) {
    if (count == ring.size()) {
      std::vector<LineWaves> grown(std::max<std::size_t>(16, 2 * ring.size()));
      for (std::size_t i = 0; i < count; ++i) grown[i] = At(i);
      ring.swap(grown);
      head = 0;
    }
    ring[(head + count) & (ring.size() - 1)] = waves;
    ++count;
  }
  void DropOldest() {
    head = (head + 1) & (ring.size() - 1);
    --count;
  }
  // Index of the first entry arriving at or after t (count when none does).
  std::size_t FirstAtOrAfter(double t) const {
    std::size_t low = 0, high = count;
    while (low < high) {
      std::size_t mid = (low + high) / 2;
      if (At(mid).time < t) low = mid + 1;
      else high = mid;
    }
    return low;
  }
};

namespace {

// An allocation failure of a history extended inside a load pass, whose result the pass
// does not examine: the next accepted point returns it.
MessageId g_pendingHistoryError = 0;
const bool g_registered = RegisterStateReset([] { g_pendingHistoryError = 0; });

double Delay(const TransmissionLine* line) { return LineDelay(line); }

// Breakpoint at the instant a corner seen at the previous point reaches the far port.
MessageId ScheduleCornerArrival(double td) {
  const SolverState& s = Solver();
  const double when = s.g_time - s.g_timeStep + td;
  if (!(when > s.g_time)) return 0;  // only instants still ahead of the present point
  const double tick = std::trunc(when / s.g_digitalTick);
  if (!(tick <= 4294967295.0)) return 0;
  return ScheduleEvent(static_cast<std::uint32_t>(tick), 0, 0, kEventBreakpoint, 0, 0, 0);
}

}  // namespace

double PortWave(int plus, int minus, int internal) {
  const std::vector<double>& x = Solver().g_solution;
  return (x[plus] - x[minus]) + (x[plus] - x[internal]);
}

int LineHistorySize(const TransmissionLine* line) {
  return line->history ? static_cast<int>(line->history->count) : 0;
}

MessageId UpdateLineHistory(double time, TransmissionLine* line) {
  const SolverState& s = Solver();
  const double start = Transient().g_startTime;
  LineHistory* history = line->history;
  const bool empty = !history || history->count == 0;
  if (!(time == start || (time > start && (empty || history->At(history->count - 1).time < time)))) return 0;

  const double waves[2] = {FloorSmallVoltage(PortWave(line->plus1, line->minus1, line->internal1)),
                           FloorSmallVoltage(PortWave(line->plus2, line->minus2, line->internal2))};
  try {
    if (!history) history = line->history = new LineHistory;
    history->Append({time, waves[0], waves[1]});
  } catch (const std::bad_alloc&) {
    return kMsgOutOfMemory;
  }

  const double h = s.g_timeStep;
  const SolverOptions& o = Options();
  const double threshold = o.RELTOL / s.g_stopTime * 1e5;
  double change[2], slope[2], curvature[2];
  for (int p = 0; p < 2; ++p) {
    const LineSlopeTracker& last = line->slope[p];
    change[p] = waves[p] - last.lastWave;
    slope[p] = h > 0.0 ? change[p] / h : 0.0;
    const double c = h > 0.0 ? (slope[p] - last.lastSlope) / h : 0.0;
    curvature[p] = std::copysign(std::max(0.001, std::fabs(c)), c);
  }
  // A corner at the previous point: the slope changed by more than the voltage tolerance
  // over this step, relative to the smaller of the two slopes, and the wave bends. A
  // slope that moves the wave by no more than VNTOL over the step counts as flat, so a
  // wave that starts or stops moving is a corner even when it was not exactly flat.
  auto flat = [&](double s) { return std::fabs(s) * h <= o.VNTOL ? 0.0 : std::fabs(s); };
  MessageId result = 0;
  bool corner = false;
  for (int p = 0; p < 2; ++p) {
    const double lastSlope = line->slope[p].lastSlope;
    const double bend = std::fabs(slope[p] - lastSlope);
    if (!(bend * h > o.VNTOL)) continue;
    const double m = std::max(std::min(flat(slope[p]), flat(lastSlope)), 1e-20);
    if (bend / m > threshold && std::fabs(curvature[p]) > threshold) corner = true;
  }
  if (corner) result = ScheduleCornerArrival(line->td);
  for (int p = 0; p < 2; ++p) line->slope[p] = {waves[p], slope[p], curvature[p]};
  return result;
}

MessageId EvaluateTransmissionLineValues() {
  const double t = Solver().g_time;
  for (TransmissionLine* line : Devices<TransmissionLine>(DeviceKind::TransmissionLine)) {
    const LineHistory* history = line->history;
    if (!history) continue;
    const std::size_t i = history->FirstAtOrAfter(t);
    if (i == 0 || i == history->count) continue;  // nothing brackets t: keep the values
    const LineWaves& before = history->At(i - 1);
    const LineWaves& after = history->At(i);
    double f = 0.5;
    if (after.time != before.time) {
      double dt = after.time - before.time;
      if (std::fabs(dt) < 1e-50) dt = std::copysign(1e-50, dt);
      f = (t - before.time) / dt;
    }
    line->delayedWave[0] = before.wave2 + (after.wave2 - before.wave2) * f;
    line->delayedWave[1] = before.wave1 + (after.wave1 - before.wave1) * f;
  }
  return 0;
}

MessageId ResetTransmissionLines(double* maxTimeStep) {
  MessageId result = 0;
  for (TransmissionLine* line : Devices<TransmissionLine>(DeviceKind::TransmissionLine)) {
    line->td = Delay(line);
    // A line without a positive delay cannot bound the step (it would stop the time).
    if (line->td > 0.0) *maxTimeStep = std::min(*maxTimeStep, 0.5 * line->td);
    // Every run starts from the same state: no waves of an earlier run, no corner seen.
    if (line->history) line->history->count = 0;
    line->slope[0] = line->slope[1] = LineSlopeTracker{};
    if (MessageId r = UpdateLineHistory(Transient().g_startTime, line); r && !result) result = r;
  }
  if (result && !g_pendingHistoryError) g_pendingHistoryError = result;
  return result;
}

MessageId AcceptTransmissionLinePoint() {
  if (MessageId pending = g_pendingHistoryError) {
    g_pendingHistoryError = 0;
    return pending;
  }
  const double t = Solver().g_time;
  for (TransmissionLine* line : Devices<TransmissionLine>(DeviceKind::TransmissionLine)) {
    // Keep the last two waves arriving before t (the bracket of the next point); drop
    // one older wave per accepted point.
    if (LineHistory* history = line->history; history && history->FirstAtOrAfter(t) >= 3) history->DropOldest();
    if (MessageId r = UpdateLineHistory(t + line->td, line)) return r;
  }
  return 0;
}

void FreeTransmissionLineHistories() {
  for (TransmissionLine* line : Devices<TransmissionLine>(DeviceKind::TransmissionLine)) {
    delete line->history;
    line->history = nullptr;
  }
}

void DestroyTransmissionLine(DeviceInstance* instance) {
  auto* line = reinterpret_cast<TransmissionLine*>(instance);
  delete line->history;
  line->history = nullptr;
}

}  // namespace qv
