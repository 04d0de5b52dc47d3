#pragma once
// Pulse edges of zero duration get a short finite slope before a run, so that the
// transient driver always sees a corner it can step to.
#include <span>
#include <utility>

namespace qv {

// The pulse model's values in slot order: VZERO, VONE, P1 (rise starts), P2 (rise ends),
// P3 (fall starts), P4 (fall ends), P5 (period). Moves P2 later and P3 earlier by
// 0.001 x P5 (1e-9 for a zero period) where a corner has zero duration and the move stays
// inside the pulse. Returns whether P2 and whether P3 moved; a second call changes nothing.
std::pair<bool, bool> AdjustPulseEdges(double* pulseValues);

// What the edge defaults need of a SPICE-form source: its waveform kind (1 for PULSE) and
// its PULSE values V1, V2, TD, TR, TF, PW, PER.
struct PulseSourceValues {
  int functionKind = 0;
  double values[7] = {0, 0, 0, 0, 0, 0, 0};
};

// Every PULSE source with TR or TF equal to 0 gets 0.001 x PER (1e-9 for a zero period)
// instead.
void DefaultSourcePulseEdges(std::span<PulseSourceValues> sources);

}  // namespace qv
