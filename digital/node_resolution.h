#pragma once
// Drive strengths of primitive outputs and the resolution of the outputs that drive one
// node into that node's state; the initial node states of a run.
#include "core/message_id.h"
#include "digital/digital_state.h"
#include "digital/digital_store.h"

namespace qv {

// The strengths of every primitive from its I/O model (DRVH, DRVL); raises DIGDRVZ and
// DIGDRVF to 0.001 when they are smaller.
void ComputeDriveStrengths();
// The strength of a resistance between DIGDRVF (strongest) and DIGDRVZ (0).
int StrengthOfResistance(double resistance, double drvf, double drvz);

// The strength with which driver slot `slot` (primitive p) drives node n at `level`.
int DriverStrength(int level, int slot, int p, int n);

// Records a new output value of p on node n with the given strengths, resolves n against
// all its drivers, writes the resolved state back to `value` and updates the node's state.
// Returns 0, or 15002 when a log cannot grow.
MessageId ResolveNodeState(int n, int low, int high, int p, int& value, int tick);

// The value to schedule for an output whose new level is an edge: a rise onto a node
// projected 'F', '1' or 'X', or a fall onto one projected '0', 'R' or 'X', gives 'X'.
inline int CheckTransitionHazard(int value, int n) {
  const int level = LevelOf(value);
  if (level == kLevelRise || level == kLevelFall) {
    const int projected = LevelOf(Digital().projectedStates[n]);
    if (level == kLevelRise && (projected == kLevelFall || projected == kLevel1 || projected == kLevelX))
      return kLevelX;
    if (level == kLevelFall && (projected == kLevel0 || projected == kLevelRise || projected == kLevelX))
      return kLevelX;
  }
  return value & (kLevelBits | kStrengthBits);
}

// Every node's drivers' tree is built again when next used: stored output values or
// strengths changed other than by a node's resolution.
void MarkDriverTreesStale();

// The initial states of a run: pull-ups, pull-downs and programmable arrays with outputs,
// the level nodes $D_HI, $D_LO and $D_X; the warning count back to 0.
void InitDigitalNodeStates(bool withOutputs);

}  // namespace qv
