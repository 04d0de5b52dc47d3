#include "digital/imported_states.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "core/state_registry.h"
#include "digital/digital_state.h"
#include "digital/digital_store.h"
#include "digital/event_queue.h"
#include "digital/time_base.h"
#include "solver/solver_hooks.h"
#include "solver/solver_state.h"
#include "solver/transient_state.h"

namespace qv {
namespace {

std::vector<ImportedDigitalCurve> g_curves;
const bool g_registered = RegisterStateReset([] { g_curves.clear(); });

// ceil(time / tick), forgiving the rounding of the division: 2 us over a 10 fs tick comes
// out a hair above 2e8 and would otherwise land one tick late.
std::int64_t CeilingTick(double time) {
  const double ticks = std::ceil(time / DigitalTick() - 1e-6);
  if (ticks != ticks) return -1;
  return static_cast<std::int64_t>(std::fmax(-1.0, std::fmin(ticks, 1e18)));
}

}  // namespace

void SetImportedDigitalCurves(std::vector<ImportedDigitalCurve> curves) {
  (void)g_registered;
  g_curves = std::move(curves);
}

MessageId ScheduleImportedDigitalCurves() {
  const DigitalStore& d = Digital();
  if (g_curves.empty() || d.primitiveCount == 0) return 0;
  const double tmin = Transient().g_startTime, tmax = Solver().g_stopTime;
  const std::int64_t startTick = CeilingTick(tmin);
  const std::int64_t firstTick = CeilingTick(tmin + tmax * 1e-7);
  for (const ImportedDigitalCurve& curve : g_curves) {
    if (curve.node < 1 || curve.node > d.nodeCount) continue;
    for (std::size_t i = 0; i < curve.times.size() && i < curve.levels.size(); ++i) {
      if (RunStopRequested()) return 0;
      std::int64_t tick = CeilingTick(curve.times[i]);
      if (tick > kRunEndTick) break;
      if (tick <= startTick) tick = firstTick;
      if (tick < 0 || tick > kEventLimitTick) continue;
      QueuedChange change;
      change.node = curve.node;
      change.primitive = kImportedDriver;
      change.value = static_cast<std::int16_t>(MakeState(curve.levels[i], kStrengthMax));
      change.low = change.high = static_cast<std::uint8_t>(kStrengthMax);
      // A later row at the same tick (two times closer than a tick) replaces the earlier.
      if (MessageId r = QueueChange(static_cast<std::int32_t>(tick), change, true)) return r;
    }
  }
  return 0;
}

}  // namespace qv
